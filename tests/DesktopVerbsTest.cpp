// The scenario runner's desktop verbs, run through the real runner.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    int status;
    std::string output;  // standard output and standard error
};

Run runScript(const std::string& script) {
    auto path = std::filesystem::temp_directory_path() /
                ("desktop-verbs-" + std::to_string(::getpid()) + ".sim");
    std::ofstream(path) << script;
    std::string command = std::string("QT_QPA_PLATFORM=offscreen '") + ZONELET_SIM_PATH + "' '" +
                          path.string() + "' 2>&1";
    Run run{-1, {}};
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        int raw = ::pclose(pipe);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::filesystem::remove(path);
    return run;
}

const std::string kSetup = "display Main 1440x900 desktops 2\nlaunch\n";

TEST(DesktopVerbsTest, MalformedLinesAreErrorsNamingTheLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"mission-control sideways", "usage: mission-control open|close"},
        {"mission-control", "usage: mission-control open|close"},
        {"pointer 3", "usage: pointer X Y"},
        {"pointer 3 up", "'up' is not a number"},
        {"pointer 3 nan", "finite"},
        {"screen 1440", "screen needs a size WxH"},
        {"screen 0x900", "screen needs a size WxH"},
        {"screen 1440x900x2", "screen needs a size WxH"},
        {"screen -5x900", "screen needs a size WxH"},
        {"wake now", "usage: wake"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto run = runScript(kSetup + c.line + "\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find("line 3: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

TEST(DesktopVerbsTest, VerbsThatNeedAScreenSayWhenThereIsNone) {
    for (const char* line : {"mission-control open", "screen 800x600"}) {
        SCOPED_TRACE(line);
        auto run = runScript(std::string(line) + "\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find("needs a display first"), std::string::npos) << run.output;
    }
}

TEST(DesktopVerbsTest, StateReportsMissionControlAndTheCorner) {
    auto run = runScript(kSetup +
                         "mission-control open\nwait 0.3\n"
                         "expect missionControl.open = true\nexpect missionControl.active = true\n"
                         "pointer 0 900\nexpect hotCorner.armed = false\n"
                         "expect pointer.x = 0\nexpect pointer.y = 900\n"
                         "screen 1024x768\npointer 0 768\nexpect hotCorner.armed = false\n"
                         "pointer 6 760\nexpect hotCorner.armed = true\n"
                         "mission-control close\nwait 0.3\nexpect missionControl.active = false\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("0.300 [Zonelet] Mission Control opened"), std::string::npos);
    EXPECT_NE(run.output.find("0.600 [Zonelet] Mission Control closed"), std::string::npos);
}

TEST(DesktopVerbsTest, RemovingTheActiveDesktopReachesTheProgramAtOnce) {
    auto run = runScript("display Main 1440x900 desktops 3\nactive 2\nlaunch\n"
                         "space remove 2\nexpect activeSpaceID = 3\nexpect desktops.2.id = 7\n"
                         "space add\nspace add 4 display 1\nactive 3\nexpect active = 3\n"
                         "expect desktops.4.type = 4\nexpect desktops.3.name = Desktop 3\n");
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
