// The simulated desktop's log tool and its missing programs.

#include "SimFixture.h"

namespace {

class SimProcessesTest : public testing_support::SimTest {
protected:
    // Calls the tool directly, which keeps standard output and standard error apart; a process
    // started through the launcher gives both in one stream.
    sim::ToolRun runLog(const std::vector<std::string>& arguments) {
        return sim::SimProcessLauncher::runLogTool(world->log, arguments);
    }
    // The arguments after the program name, in the one form the tool accepts.
    const std::vector<std::string> query{"show", "--predicate", "process == \"Zonelet\"", "--last", "10m",
                                         "--style", "compact"};
};

TEST_F(SimProcessesTest, TheLogToolPrintsOneCompactLinePerEntryOfTheLastTenMinutes) {
    world->log.log("[Zonelet] early");
    world->runFor(100);
    world->log.log("[Zonelet] kept");
    // The clock now stands at 600.25 s. "early", logged at 0, is 600.25 s old and drops out;
    // "kept", logged at 100, is 500.25 s old and stays. Times print as time since the clock's
    // start, so 100 s reads 00:01:40.000.
    world->runFor(500.25);  // "early" is now older than ten minutes
    world->log.log("[Zonelet] latest");
    auto run = runLog(query);
    EXPECT_EQ(run.standardOutput,
              "00:01:40.000 Df Zonelet [Zonelet] kept\n"
              "00:10:00.250 Df Zonelet [Zonelet] latest\n");
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(run.exitStatus, 0);
}

TEST_F(SimProcessesTest, TheLogToolRejectsAnyOtherQuery) {
    world->log.log("[Zonelet] something");
    // The third query differs from the accepted one only in its quotes, so the arguments are
    // compared as text and not by meaning. The others leave parts out or change the process, the
    // period or the command.
    const std::vector<std::vector<std::string>> others{
        {},
        {"show"},
        {"show", "--predicate", "process == 'Zonelet'", "--last", "10m", "--style", "compact"},
        {"show", "--predicate", "process == \"Other\"", "--last", "10m", "--style", "compact"},
        {"show", "--predicate", "process == \"Zonelet\"", "--last", "1h", "--style", "compact"},
        {"stream", "--predicate", "process == \"Zonelet\""},
    };
    for (auto& arguments : others) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        auto run = runLog(arguments);
        EXPECT_EQ(run.standardOutput, "");
        // Only the beginning is compared, as the message goes on with the rejected arguments.
        EXPECT_TRUE(run.standardError.starts_with("log: unsupported query: "));
        EXPECT_NE(run.exitStatus, 0);
    }
}

TEST_F(SimProcessesTest, ErrorsReachTheReaderThroughTheSharedPipe) {
    auto started = world->processes.start("/usr/bin/log", {"stream"});
    ASSERT_TRUE(started);
    // The error text arrives through the ordinary read, rejected arguments first and then the
    // usage line. Starting succeeds even for a bad query; the failure shows only in the text and
    // the exit status.
    EXPECT_EQ(started.process->readToEnd(),
              "log: unsupported query: stream\n"
              "usage: log show --predicate 'process == \"Zonelet\"' --last 10m --style compact\n");
    EXPECT_EQ(started.process->waitUntilExit().status, 64);
}

// Even a shell that real systems have is reported missing. The failure comes back in the result,
// which tests false and carries the message, and not as an exception.
TEST_F(SimProcessesTest, OtherProgramsDoNotExist) {
    auto started = world->processes.start("/bin/sh", {"-c", "true"});
    EXPECT_FALSE(started);
    EXPECT_EQ(started.errorDescription, "The program \"/bin/sh\" could not be started: No such file or directory.");
}

}  // namespace
