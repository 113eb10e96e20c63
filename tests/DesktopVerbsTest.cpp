// The scenario runner's desktop verbs, run through the real runner.

#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

#include "SimProcess.h"

namespace {

using testing_support::runSim;

const std::string kSetup = "display Main 1440x900 desktops 2\nlaunch\n";

TEST(DesktopVerbsTest, MalformedLinesAreErrorsNamingTheLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The messages are fragments searched for in the output. "up" is refused as not a number,
    // while "nan" gets a different message, about being finite.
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
        auto run = runSim(kSetup + c.line + "\n");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output().find("line 3: "), std::string::npos) << run.output();
        EXPECT_NE(run.output().find(c.message), std::string::npos) << run.output();
    }
}

TEST(DesktopVerbsTest, VerbsThatNeedAScreenSayWhenThereIsNone) {
    // These scripts leave out the setup, so the verb is the first line and no display exists yet.
    for (const char* line : {"mission-control open", "screen 800x600"}) {
        SCOPED_TRACE(line);
        auto run = runSim(std::string(line) + "\n");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output().find("needs a display first"), std::string::npos) << run.output();
    }
}

TEST(DesktopVerbsTest, StateReportsMissionControlAndTheCorner) {
    // The corner checked is at x 0 and y equal to the screen height, so it moves from 900 to 768
    // with the resize. It is unarmed while the pointer sits there, and armed again once the
    // pointer is at 6, 760, a few pixels away.
    auto run = runSim(kSetup +
                         "mission-control open\nwait 0.3\n"
                         "expect missionControl.open = true\nexpect missionControl.active = true\n"
                         "pointer 0 900\nexpect hotCorner.armed = false\n"
                         "expect pointer.x = 0\nexpect pointer.y = 900\n"
                         "screen 1024x768\npointer 0 768\nexpect hotCorner.armed = false\n"
                         "pointer 6 760\nexpect hotCorner.armed = true\n"
                         "mission-control close\nwait 0.3\nexpect missionControl.active = false\n");
    EXPECT_EQ(run.exitCode, 0) << run.output();
    // The log times are simulated: the first 0.3 wait ends at 0.300, and the second, after
    // closing, at 0.600.
    EXPECT_NE(run.output().find("0.300 [Zonelet] Mission Control opened"), std::string::npos);
    EXPECT_NE(run.output().find("0.600 [Zonelet] Mission Control closed"), std::string::npos);
}

TEST(DesktopVerbsTest, RemovingTheActiveDesktopReachesTheProgramAtOnce) {
    // No wait stands between the removal and the checks, so the change must show at once. The
    // third desktop moves up to position 2, and the active space is the one with ID 3. Two
    // desktops are left, so the plain add makes number 3 and the add with type 4 makes number 4.
    auto run = runSim("display Main 1440x900 desktops 3\nactive 2\nlaunch\n"
                         "space remove 2\nexpect activeSpaceID = 3\nexpect desktops.2.id = 7\n"
                         "space add\nspace add 4 display 1\nactive 3\nexpect active = 3\n"
                         "expect desktops.4.type = 4\nexpect desktops.3.name = Desktop 3\n");
    EXPECT_EQ(run.exitCode, 0) << run.output();
}

}  // namespace
