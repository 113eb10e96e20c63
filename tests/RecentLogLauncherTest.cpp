// The log reader of a real desktop without one: the program's own recent lines, stamped with
// the time of day, for the Diagnostics tab's copy.

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

#include "DiagnosticLog.h"
#include "platform/MainQueue.h"
#include "platform/qt/RecentLogLauncher.h"

namespace {

class Elsewhere : public platform::ProcessLauncher {
public:
    Started start(const std::string& executable, const std::vector<std::string>&) override {
        started.push_back(executable);
        return {nullptr, "not here"};
    }
    std::vector<std::string> started;
};

// "HH:MM:SS.mmm" as seconds of the day.
std::optional<double> secondsOfDay(const std::string& stamp) {
    if (stamp.size() != 12 || stamp[2] != ':' || stamp[5] != ':' || stamp[8] != '.') return std::nullopt;
    for (std::size_t i : {0, 1, 3, 4, 6, 7, 9, 10, 11})
        if (!std::isdigit(static_cast<unsigned char>(stamp[i]))) return std::nullopt;
    return std::stoi(stamp.substr(0, 2)) * 3600 + std::stoi(stamp.substr(3, 2)) * 60 + std::stoi(stamp.substr(6, 2)) +
           std::stoi(stamp.substr(9, 3)) / 1000.0;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

TEST(RecentLogLauncherTest, TheLogReaderAnswersWithTheLastTenMinutesStampedWithTheTimeOfDay) {
    platform::VirtualClock clock;
    platform::SystemLog log(clock, "Zonelet", false);
    log.log("[Zonelet] early");
    clock.set(100);
    log.log("[Zonelet] kept");
    clock.set(600.25);  // "early" is now older than ten minutes
    log.log("[Zonelet] latest");
    // The reader starts now: log time now is the wall clock's now.
    Elsewhere others;
    platform::qt::RecentLogLauncher launcher(log, others);

    auto text = zonelet::DiagnosticLog::gatherDiagnosticLog(launcher);
    auto got = lines(text);
    ASSERT_EQ(got.size(), 2u) << text;
    EXPECT_EQ(got[0].substr(12), " Df Zonelet [Zonelet] kept");
    EXPECT_EQ(got[1].substr(12), " Df Zonelet [Zonelet] latest");
    auto kept = secondsOfDay(got[0].substr(0, 12));
    auto latest = secondsOfDay(got[1].substr(0, 12));
    ASSERT_TRUE(kept && latest) << text;
    // 500.25 s apart, across midnight too.
    EXPECT_NEAR(std::fmod(*latest - *kept + 86400, 86400), 500.25, 1e-6);
    // The latest line was written "now": its stamp is the wall clock's time of day.
    auto now = QTime::currentTime();
    double wall = now.msecsSinceStartOfDay() / 1000.0;
    EXPECT_LT(std::fabs(std::fmod(wall - *latest + 86400 + 43200, 86400) - 43200), 5.0);
    EXPECT_TRUE(others.started.empty());
}

TEST(RecentLogLauncherTest, OtherProgramsStartForRealAndAWrongQueryIsAUsageError) {
    platform::VirtualClock clock;
    platform::SystemLog log(clock, "Zonelet", false);
    Elsewhere others;
    platform::qt::RecentLogLauncher launcher(log, others);
    auto other = launcher.start("/usr/bin/true", {});
    EXPECT_FALSE(other);
    EXPECT_EQ(others.started, (std::vector<std::string>{"/usr/bin/true"}));

    auto wrong = launcher.start("/usr/bin/log", {"show"});
    ASSERT_TRUE(wrong);
    auto text = wrong.process->readToEnd();
    EXPECT_NE(text.find("log: unsupported query: show"), std::string::npos) << text;
    EXPECT_EQ(wrong.process->waitUntilExit().status, 64);
}

}  // namespace
