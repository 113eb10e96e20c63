// Real child processes: one pipe for both streams, arguments passed verbatim, readable start
// failures.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/qt/PosixProcessLauncher.h"

namespace {

using platform::Termination;

struct Outcome {
    std::string output;
    Termination termination;
};

// Starts the program, drains its output, then asks how it ended. A failed start is recorded as a
// test failure with the launcher's own reason and gives back a value-initialized Outcome, so the
// caller's expectations still run, on empty output.
Outcome run(const std::string& executable, const std::vector<std::string>& arguments) {
    platform::qt::PosixProcessLauncher launcher;
    auto started = launcher.start(executable, arguments);
    EXPECT_TRUE(started) << started.errorDescription;
    if (!started) return {};
    // Reading comes before waiting: a child that writes more than the pipe holds blocks until
    // someone reads, and a wait for its exit would then never return.
    auto output = started.process->readToEnd();
    return {output, started.process->waitUntilExit()};
}

TEST(PosixProcessLauncher, BothStreamsShareThePipeAndTheExitStatusIsKept) {
    auto outcome = run("/bin/sh", {"-c", "echo to stdout; echo >&2 to stderr; exit 3"});
    EXPECT_EQ(outcome.output, "to stdout\nto stderr\n");
    EXPECT_EQ(outcome.termination.reason, Termination::Reason::exit);
    EXPECT_EQ(outcome.termination.status, 3);
}

TEST(PosixProcessLauncher, ArgumentsArriveExactlyAsGiven) {
    // After sh -c the first word following the script becomes $0, so the four after "sh" are "$@".
    // printf repeats its format for each, and the brackets show where one argument ends and the
    // next begins.
    auto outcome = run("/bin/sh", {"-c", "printf '<%s>' \"$@\"", "sh", "process == \"Zonelet\"", "$HOME", "a;b", ""});
    EXPECT_EQ(outcome.output, "<process == \"Zonelet\"><$HOME><a;b><>");
    EXPECT_EQ(outcome.termination.status, 0);
}

TEST(PosixProcessLauncher, ADeathBySignalIsReportedAsSuch) {
    // $$ is the shell's own process id, so the launched process itself dies. The status is then
    // the bare signal number, 15 for SIGTERM, not the 143 a shell would show.
    auto outcome = run("/bin/sh", {"-c", "kill -TERM $$"});
    EXPECT_EQ(outcome.termination.reason, Termination::Reason::uncaughtSignal);
    EXPECT_EQ(outcome.termination.status, 15);
}

TEST(PosixProcessLauncher, LargeOutputIsReadToTheEnd) {
    // The lines come to 208,890 bytes, more than the 64 KiB a Linux pipe holds by default, so the
    // output has to be read while the child is still writing.
    auto outcome = run("/bin/sh", {"-c", "i=0; while [ $i -lt 20000 ]; do echo line $i; i=$((i+1)); done"});
    EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 20000);
    EXPECT_TRUE(outcome.output.ends_with("line 19999\n"));
}

TEST(PosixProcessLauncher, AMissingExecutableFailsToStartWithAReadableReason) {
    platform::qt::PosixProcessLauncher launcher;
    auto started = launcher.start("/nonexistent/zonelet-tool", {"show"});
    EXPECT_FALSE(started);
    EXPECT_EQ(started.errorDescription,
              "The program \"/nonexistent/zonelet-tool\" could not be started: No such file or directory.");
}

TEST(PosixProcessLauncher, NoSearchOfThePath) {
    platform::qt::PosixProcessLauncher launcher;
    // The name has no slash, and a shell would find it in PATH.
    auto started = launcher.start("sh", {"-c", "true"});
    EXPECT_FALSE(started);
    EXPECT_NE(started.errorDescription.find("No such file or directory"), std::string::npos);
}

TEST(PosixProcessLauncher, ANonExecutableFileFailsToStart) {
    // The process id keeps test runs going on side by side from sharing the file.
    auto path = std::filesystem::temp_directory_path() / ("zonelet-not-executable-" + std::to_string(::getpid()));
    std::ofstream(path) << "echo never\n";
    // No execute bit is set for anyone, so the start is refused even when the tests run as root.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    platform::qt::PosixProcessLauncher launcher;
    auto started = launcher.start(path.string(), {});
    std::filesystem::remove(path);
    EXPECT_FALSE(started);
    EXPECT_EQ(started.errorDescription,
              "The program \"" + path.string() + "\" could not be started: Permission denied.");
}

}  // namespace
