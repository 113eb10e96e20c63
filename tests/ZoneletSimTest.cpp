// The scenario runner as its users run it: a separate process, a script, an exit status.

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "SimProcess.h"
#include <nlohmann/json.hpp>

namespace {

using testing_support::runSim;

int count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

const std::string kTwoByTwo =
    "display Left 1440x900 desktops 2\n"
    "display Right 1920x1080 desktops 2\n";

TEST(ZoneletSimTest, ExitsZeroWhenEveryExpectationHolds) {
    auto run = runSim(kTwoByTwo +
                      "launch\n"
                      "expect desktops.1.name = Desktop 1\n"
                      "expect desktops.2.name = Desktop 2\n"
                      "expect desktops.3.name = Desktop 1\n"
                      "expect desktops.4.display = 2\n"
                      "expect desktops.4.name != Desktop 4\n"
                      "expect active = 1\n"
                      "expect desktops.5 != anything\n"
                      "wait 0.25\n"
                      "expect t > 0.2\n"
                      "expect t < 0.3\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST(ZoneletSimTest, StatePrintsOneJsonLineWithTheDesktops) {
    auto run = runSim(kTwoByTwo + "active 3\nlaunch\nstate\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto lines = run.outLines();
    ASSERT_FALSE(lines.empty());
    auto state = nlohmann::json::parse(lines.back());
    EXPECT_EQ(state["t"], 0.0);
    EXPECT_EQ(state["active"], 3);
    ASSERT_EQ(state["desktops"].size(), 4u);
    EXPECT_EQ(state["activeSpaceID"], state["desktops"][2]["id"]);
    for (auto& d : state["desktops"])
        for (auto* key : {"id", "uuid", "display", "type", "name"}) EXPECT_TRUE(d.contains(key)) << key;
}

struct Failing {
    const char* line;
    const char* message;
};

TEST(ZoneletSimTest, ExitsOneAtTheFirstExpectationThatFails) {
    const Failing cases[] = {
        {"expect desktops.1.name = Desktop 2", "expect desktops.1.name = Desktop 2: found \"Desktop 1\""},
        {"expect desktops.0.name = Desktop 1", "found \"(missing)\""},  // elements count from 1
        {"expect desktops.9.name = Desktop 1", "found \"(missing)\""},
        {"expect active != 1", "found 1"},
        {"expect active > 1", "found 1"},
        {"expect desktops.1.name < 3", "both sides must be numbers"},
        {"expect-log never written", "no line so far contains \"never written\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto run = runSim(kTwoByTwo + "launch\n" + c.line + "\nstate\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("line 4: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("\"desktops\""), std::string::npos) << "nothing runs after the failure";
    }
}

TEST(ZoneletSimTest, AMalformedLineIsAnErrorNamingItsLineAndExitsTwo) {
    const std::string deep(20000, '[');
    const std::string cases[] = {
        "frobnicate",
        "display Solo",
        "display Solo 10y10",
        "display Solo 1440x900 desktops -1",
        "display Solo 1440x900 desktops many",
        "wait soon",
        "wait -1",
        "active 9",
        "trusted maybe",
        "defaults ThemeName {broken",
        "expect active ~ 1",
        "expect-log \"unterminated",
        "launch now",
        "state please",
        // Numbers that are not finite or not in range: nothing may loop forever or overflow.
        "wait inf",
        "wait nan",
        "wait 1e300",
        "display Solo infxinf",
        "display Solo 1440xnan",
        "display Solo 3000000000x900",
        "screen infx900",
        "screen 1e12x900",
        "pointer inf 0",
        "pointer 0 nan",
        "space 99999999999",
        "dock ignore 99999999999",
        // Values nested past any real setting.
        "defaults SpaceNames " + deep,
        "legacy SpaceNames " + deep,
        "expect active = " + deep,
    };
    for (auto& bad : cases) {
        SCOPED_TRACE(bad.substr(0, 60));
        // Comments and blank lines count as lines.
        auto run = runSim("# two displays follow\n\n" + kTwoByTwo + bad + "\nstate\n");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("zonelet-sim: line 5: "), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "nothing runs after the error";
    }
}

TEST(ZoneletSimTest, LaunchTwiceIsMalformed) {
    auto run = runSim(kTwoByTwo + "launch\nlaunch\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("line 4: "), std::string::npos) << run.err;
}

TEST(ZoneletSimTest, BadCommandLinesExitTwo) {
    QProcess p;
    p.start(ZONELET_SIM_PATH, {"/no/such/scenario.sim"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_NE(p.readAllStandardError().toStdString().find("cannot open /no/such/scenario.sim"),
              std::string::npos);
    for (QStringList args : {QStringList{}, QStringList{"--out"}, QStringList{"--bogus", "-"},
                             QStringList{"a.sim", "b.sim"}}) {
        QProcess q;
        q.start(ZONELET_SIM_PATH, args);
        ASSERT_TRUE(q.waitForFinished(30000));
        EXPECT_EQ(q.exitCode(), 2) << args.join(' ').toStdString();
        EXPECT_NE(q.readAllStandardError().toStdString().find("usage: zonelet-sim"), std::string::npos);
    }
}

TEST(ZoneletSimTest, TheTimelineShowsEveryLogLineWithItsTime) {
    auto run = runSim(kTwoByTwo +
                      "legacy ThemeName \"Paper\"\n"
                      "legacy SignTextSize 96\n"
                      "wait 2.5\n"
                      "launch\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto lines = run.outLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "2.500 [Zonelet] migrated 2 settings from legacy domain");
    // "<seconds>.<3 decimals> <text>"
    auto timed = [](const std::string& l) {
        auto dot = l.find('.');
        auto digits = [&](std::size_t from, std::size_t to) {
            return from < to && std::all_of(l.begin() + static_cast<std::ptrdiff_t>(from),
                                             l.begin() + static_cast<std::ptrdiff_t>(to), ::isdigit);
        };
        return dot != std::string::npos && digits(0, dot) && l.size() > dot + 5 && digits(dot + 1, dot + 4) &&
               l[dot + 4] == ' ' && l[dot + 5] != ' ';
    };
    for (auto& l : lines) EXPECT_TRUE(timed(l)) << l;
}

TEST(ZoneletSimTest, NoSecondMigrationOnTheNextLaunchWithTheSameDefaults) {
    QTemporaryDir dir;
    const QStringList args{"--defaults", dir.path()};
    const std::string migrated = "[Zonelet] migrated 2 settings from legacy domain";
    // A name for the first desktop, given in the former domain under its stable uuid.
    auto probe = runSim(kTwoByTwo + "state\n");
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    auto uuid = nlohmann::json::parse(probe.outLines().back())["desktops"][0]["uuid"].get<std::string>();
    const std::string legacy = "legacy SpaceNames {\"" + uuid + "\": \"Mail\"}\nlegacy ThemeName \"Paper\"\n";

    auto first = runSim(kTwoByTwo + legacy + "launch\nexpect desktops.1.name = Mail\n", args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(count(first.out, migrated), 1) << first.out;

    std::ifstream stored(dir.filePath("app.zonelet.json").toStdString());
    ASSERT_TRUE(stored.good()) << "the program's domain is a file in the defaults directory";
    auto json = nlohmann::json::parse(stored);
    EXPECT_EQ(json["DidMigrateLegacyDefaults"], true);

    // The second launch finds the marker: nothing is read or logged, even with more legacy keys.
    auto second = runSim(kTwoByTwo + legacy + "legacy SignTextSize 96\nlaunch\n"
                         "expect desktops.1.name = Mail\n", args);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(count(second.out, "settings from legacy domain"), 0) << second.out;
}

TEST(ZoneletSimTest, WithoutADefaultsDirectoryNothingCarriesOver) {
    const std::string script = kTwoByTwo + "legacy A 1\nlegacy B 2\nlaunch\n";
    for (int i = 0; i < 2; ++i) {
        auto run = runSim(script);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(count(run.out, "[Zonelet] migrated 2 settings from legacy domain"), 1);
    }
}

}  // namespace
