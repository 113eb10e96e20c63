// Heat, engagement and settings through the real scenario runner, including a second launch
// over the same defaults directory.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

#include "SimProcess.h"

namespace {

class HeatVerbsTest : public ::testing::Test {
protected:
    HeatVerbsTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("heat-verbs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::create_directories(dir_);
    }
    ~HeatVerbsTest() override { std::filesystem::remove_all(dir_); }

    // Runs a script, with the defaults kept as files in this test's directory when asked.
    testing_support::SimRun run(const std::string& script, bool keepDefaults = false) {
        QStringList arguments;
        if (keepDefaults) arguments << "--defaults" << QString::fromStdString((dir_ / "defaults").string());
        return testing_support::runSim(script, arguments);
    }

    std::filesystem::path dir_;
};

TEST_F(HeatVerbsTest, SecondLaunchStartsFromTheStoredRecency) {
    auto first = run(
        "display Main 1440x900 desktops 3\n"
        "launch\n"
        "click\n"
        "active 2\n"
        "key\n"
        "active 3\n"
        "expect heat.1 = 0.78\n"
        "expect heat.2 = 1\n",
        true);
    ASSERT_EQ(first.exitCode, 0) << first.output();

    // A fresh process on the same desktop layout, with desktop 3 in front and no engagement yet.
    auto second = run(
        "display Main 1440x900 desktops 3\n"
        "active 3\n"
        "launch\n"
        "expect heat.1 = 0.78\n"
        "expect heat.2 = 1\n"
        "expect heat.3 = 0\n"
        "click\n"
        "active 1\n"
        "expect heat.3 = 1\n"
        "expect heat.2 = 0.78\n",
        true);
    EXPECT_EQ(second.exitCode, 0) << second.output();

    // Without the directory nothing carries over.
    auto memory = run(
        "display Main 1440x900 desktops 3\n"
        "active 3\n"
        "launch\n"
        "expect heat.2 = 0\n");
    EXPECT_EQ(memory.exitCode, 0) << memory.output();
}

TEST_F(HeatVerbsTest, EngagementsInTheProgramDoNotWarm) {
    auto r = run(
        "display Main 1440x900 desktops 2\n"
        "launch\n"
        "click zonelet\n"
        "key\n"
        "active 2\n"
        "expect heat.1 = 1\n"
        "frontmost zonelet\n"
        "active 1\n"
        "expect heat.2 = 0\n");
    EXPECT_EQ(r.exitCode, 0) << r.output();
    // A press in the program counts for nothing even when another application was in front.
    auto s = run(
        "display Main 1440x900 desktops 2\n"
        "launch\n"
        "frontmost other\n"
        "key zonelet\n"
        "active 2\n"
        "expect heat.1 = 0\n");
    EXPECT_EQ(s.exitCode, 0) << s.output();
}

TEST_F(HeatVerbsTest, SettingsShowTheStoresResolution) {
    auto r = run(
        "display Main 1440x900 desktops 2\n"
        "defaults ThemeName \"alpine\"\n"
        "defaults HeatPaletteName \"Lava\"\n"
        "defaults SignTextSize \"huge\"\n"
        "defaults ColorMode \"COLORFOREGROUND\"\n"
        // a record without "alpha": the whole document is unreadable
        "defaults SpaceColors {\"data\": \"eyJVIjp7ImZvcmVncm91bmQiOnsicmVkIjowLCJncmVlbiI6MCwiYmx1ZSI6MH0sImJhY2tncm91bmQiOnsicmVkIjowLCJncmVlbiI6MCwiYmx1ZSI6MCwiYWxwaGEiOjF9fX0=\"}\n"
        "launch\n"
        "expect settings.theme = Stock\n"
        "expect settings.heatPalette = Ember\n"
        "expect settings.signTextSize = 160\n"
        "expect settings.colorMode = colorBackground\n"
        "expect settings.storedColors = 0\n"
        "expect settings.colors.1.background = #ffb5c2ff\n"
        "expect settings.colors.2.foreground = #b0d4ffff\n");
    EXPECT_EQ(r.exitCode, 0) << r.output();
}

TEST_F(HeatVerbsTest, MalformedLinesAreErrors) {
    for (const char* line : {"click other", "click zonelet now", "key 3", "frontmost", "frontmost me"}) {
        auto r = run(std::string("display Main 1440x900 desktops 2\nlaunch\n") + line + "\n");
        EXPECT_EQ(r.exitCode, 2) << line << "\n" << r.output();
        EXPECT_NE(r.output().find("line 3"), std::string::npos) << r.output();
    }
}

}  // namespace
