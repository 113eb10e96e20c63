// The log file: its line format read back, messages of several lines, the bound that drops the
// older half, and the log reader answering the recent-log query from it.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "platform/LogReader.h"
#include "platform/qt/LogFile.h"

namespace {

using platform::qt::LogFile;
using platform::qt::LogFileReader;

// Runs LogFile on real files in a temporary directory and checks both the bytes on disk and the
// entries linesSince gives back. Times are built from this fixed UTC noon, so expected text and
// cut-offs are exact and the wall clock plays no part. The last two tests put a LogFileReader in
// front of the log, with a launcher that records and refuses, to see which requests are answered
// from the file and which are passed on. Several tests change process-wide state, such as the
// environment, the umask or the file size limit, and put it back for the tests after them.
const QDateTime kNoon(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc());

// Opens the file afresh on each call, so it sees what is on disk and not what a LogFile may hold.
QByteArray contents(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The launcher LogFileReader falls back to. It notes the executable, ignores the arguments and
// returns a null process with an error text, so a start that succeeds in the reader tests was
// answered by the reader itself.
class FixedLauncher : public platform::ProcessLauncher {
public:
    Started start(const std::string& executable, const std::vector<std::string>&) override {
        started.push_back(executable);
        return {nullptr, "not here"};
    }
    std::vector<std::string> started;
};

// Element 4 is the time span; the fallback test changes just that one to see the query passed on.
const std::vector<std::string> kQuery{"show", "--predicate", "process == \"Zonelet\"", "--last", "10m", "--style",
                                      "compact"};

class LogFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Neither folder below the temporary directory exists at first, so writing the log has to make
    // both.
    std::string path() const { return (dir.path() + "/state/zonelet/zonelet.log").toStdString(); }
};

TEST_F(LogFileTest, LinesAreWrittenWithTheirUtcTimeAndReadBackInOrder) {
    LogFile log(path());
    // Before the first append this is false: it tells of a success that happened, not of the lack
    // of a failure.
    EXPECT_FALSE(log.lastAppendSucceeded());
    ASSERT_TRUE(log.append(kNoon, "Zonelet", "[Zonelet] first"));
    // Only the colon after the process name splits the line; a later one stays in the message. The
    // 1500 ms show up as 01.500 in the stamp.
    ASSERT_TRUE(log.append(kNoon.addMSecs(1500), "Zonelet", "[Zonelet] second: with a colon"));
    EXPECT_TRUE(log.lastAppendSucceeded());
    EXPECT_EQ(contents(path()),
              "2026-12-18T12:00:00.000Z Zonelet: [Zonelet] first\n"
              "2026-12-18T12:00:01.500Z Zonelet: [Zonelet] second: with a colon\n");
    // The limit is inclusive: the first line is stamped exactly kNoon and counts.
    auto lines = log.linesSince(kNoon);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].time, kNoon.addMSecs(1500));
    EXPECT_EQ(lines[1].process, "Zonelet");
    EXPECT_EQ(lines[1].message, "[Zonelet] second: with a colon");
}

TEST_F(LogFileTest, AMessageOfSeveralLinesStaysOneEntry) {
    LogFile log(path());
    // The last line of this message looks like a log line of its own. It must come back as message
    // text and not as a third entry, and the \r\n comes back as a plain \n.
    log.append(kNoon, "Zonelet", "[Zonelet] failed:\r\nline two\n2026-01-01T00:00:00.000Z Fake: injected");
    log.append(kNoon.addSecs(1), "Zonelet", "[Zonelet] after");
    auto lines = log.linesSince(kNoon.addSecs(-1));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "[Zonelet] failed:\nline two\n2026-01-01T00:00:00.000Z Fake: injected");
    EXPECT_EQ(lines[1].message, "[Zonelet] after");
}

TEST_F(LogFileTest, OnlyLinesSinceTheGivenTimeAreReturnedAndForeignLinesAreSkipped) {
    LogFile log(path());
    // 700 s before noon is outside the 600 s asked for below, and the continued line must go with
    // its entry.
    log.append(kNoon.addSecs(-700), "Zonelet", "old\nold continued");
    log.append(kNoon.addSecs(-500), "Zonelet", "recent");
    QFile file(QString::fromStdString(path()));
    // Written straight to the file between two appends, so the reading has to cope with lines
    // LogFile did not write.
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Continued lines of a line that does not parse, and of one older than asked for that
    // follows a newer one, belong to neither.
    file.write("not a log line\n\tits continuation\n\n");
    // 11:40 is 1200 s before noon, yet it follows "recent" at 11:51:40. Each line is judged by its
    // own time; taking everything after the first recent line would let this one in.
    file.write("2026-12-18T11:40:00.000Z Zonelet: older, out of order\n\tolder continued\n");
    file.close();
    log.append(kNoon, "Zonelet", "now");
    auto lines = log.linesSince(kNoon.addSecs(-600));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "recent");
    EXPECT_EQ(lines[1].message, "now");
    // A file that does not exist reads as no entries.
    EXPECT_TRUE(LogFile(path() + ".missing").linesSince(kNoon).empty());
}

TEST_F(LogFileTest, TheFileStaysBoundedByDroppingItsOlderHalf) {
    // A line with a three-digit number takes 84 bytes: 24 of time, 10 of " Zonelet: ", 49 of
    // message and the line break. So 48 lines fit in 4096 bytes and about 24 in half of that,
    // which is why more than 20 are expected below.
    constexpr std::int64_t bound = 4096;
    LogFile log(path(), bound);
    const std::string padding(40, 'x');
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(log.append(kNoon.addSecs(i), "Zonelet", "line " + std::to_string(i) + " " + padding));
        // Checked after each append, since a file that outgrew the bound for a while could be back
        // under it at the end.
        ASSERT_LE(QFileInfo(QString::fromStdString(path())).size(), bound);
    }
    auto lines = log.linesSince(kNoon);
    ASSERT_FALSE(lines.empty());
    // The newest lines are all there, whole and in order; only older ones went.
    EXPECT_GT(lines.size(), 20u);
    EXPECT_EQ(lines.back().message, "line 999 " + padding);
    // Lines were written one second apart, so a step of exactly one second between neighbours
    // shows that none is missing in between.
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].time, lines[i - 1].time.addSecs(1));
    EXPECT_TRUE(contents(path()).startsWith("2026-12-18T"));
}

TEST_F(LogFileTest, AFileThatCannotBeWrittenIsReportedAndNothingElseBreaks) {
    QFile blocker(dir.path() + "/state");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the directory should be
    blocker.close();
    LogFile log(path());
    // The folder cannot be made while a plain file has its name; append answers with false and
    // reading finds nothing.
    EXPECT_FALSE(log.append(kNoon, "Zonelet", "lost"));
    EXPECT_FALSE(log.lastAppendSucceeded());
    EXPECT_TRUE(log.linesSince(kNoon).empty());
}

// A file that takes no more (here: past the process's file size limit, as on a full disk) is
// reported, and a line cut short is not left to run into the next one.
TEST_F(LogFileTest, ALineTheFileCannotTakeIsReportedAndLeavesNoPartBehind) {
    LogFile log(path());
    ASSERT_TRUE(log.append(kNoon, "Zonelet", "[Zonelet] first"));
    const QByteArray before = contents(path());
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, and append can report it.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const std::string longer(200, 'x');
    // With 0 bytes of room nothing of the line fits. With 10 its first 10 bytes can still be
    // written, which is the case where a piece has to be taken out again.
    for (auto room : {0, 10}) {
        rlimit limited = saved;
        // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it
        // back without privileges.
        limited.rlim_cur = static_cast<rlim_t>(before.size() + room);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool appended = log.append(kNoon.addSecs(1), "Zonelet", "[Zonelet] " + longer);
        // Put back before the checks, because the limit holds for every file the process writes, a
        // test report included.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_FALSE(appended) << room << " bytes of room";
        EXPECT_FALSE(log.lastAppendSucceeded()) << room << " bytes of room";
        EXPECT_EQ(contents(path()), before) << room << " bytes of room";
    }
    std::signal(SIGXFSZ, oldHandler);
    // The same LogFile writes again once there is room: a failed append does not end its use.
    ASSERT_TRUE(log.append(kNoon.addSecs(2), "Zonelet", "[Zonelet] later"));
    auto lines = log.linesSince(kNoon);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].message, "[Zonelet] later");
}

TEST_F(LogFileTest, StandardPathFollowsXdgStateHome) {
    const auto savedHome = qgetenv("HOME");
    const auto savedState = qgetenv("XDG_STATE_HOME");
    qputenv("HOME", "/home/someone");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(LogFile::standardPath(), "/somewhere/state/zonelet/zonelet.log");
    // The XDG rules have a relative path ignored, so the default below HOME applies as if the
    // variable were unset.
    qputenv("XDG_STATE_HOME", "relative/is/ignored");
    EXPECT_EQ(LogFile::standardPath(), "/home/someone/.local/state/zonelet/zonelet.log");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(LogFile::standardPath(), "/home/someone/.local/state/zonelet/zonelet.log");
    // Without HOME (or with a relative one) the home is the one the password database gives.
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // Copied into a string at once, as getpwuid returns storage that a later call may overwrite.
    const std::string databaseHome = std::string(entry->pw_dir) + "/.local/state/zonelet/zonelet.log";
    qunsetenv("HOME");
    EXPECT_EQ(LogFile::standardPath(), databaseHome);
    qputenv("HOME", "relative/home");
    EXPECT_EQ(LogFile::standardPath(), databaseHome);
    qputenv("HOME", savedHome);
    // qgetenv gives a null value for a variable that was not set. Putting that back would leave
    // the variable set but empty, so it is unset instead.
    if (savedState.isNull()) qunsetenv("XDG_STATE_HOME");
    else qputenv("XDG_STATE_HOME", savedState);
}

// The log says what the user does: the user's alone, as the settings are, whatever the umask.
TEST_F(LogFileTest, TheFileIsTheUsersAloneAndSoAreTheFoldersMadeForIt) {
    // With 022 files and folders made with the usual modes are open for others to read, so the
    // strict modes expected below must come from the log and not from the umask of whoever runs
    // the tests.
    auto oldMask = ::umask(022);
    LogFile log(path());
    ASSERT_TRUE(log.append(kNoon, "Zonelet", "[Zonelet] first"));
    ::umask(oldMask);
    // The mask drops the file type from st_mode and keeps the permission, setuid, setgid and
    // sticky bits.
    auto mode = [](const QString& p) {
        struct stat info {};
        EXPECT_EQ(::stat(p.toLocal8Bit().constData(), &info), 0) << p.toStdString();
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode(QString::fromStdString(path())), 0600u);
    EXPECT_EQ(mode(dir.path() + "/state/zonelet"), 0700u);
    EXPECT_EQ(mode(dir.path() + "/state"), 0700u);

    // One an earlier version left readable to everyone is closed to the others.
    ASSERT_EQ(::chmod(path().c_str(), 0644), 0);
    // The file exists already, so a mode given at creation has no effect here; the append has to
    // tighten it.
    ASSERT_TRUE(log.append(kNoon, "Zonelet", "[Zonelet] second"));
    EXPECT_EQ(mode(QString::fromStdString(path())), 0600u);

    // Dropping the older half keeps the file the user's alone.
    LogFile small(path(), 256);
    // At 51 or 52 bytes a line these 20 lines come to about 1 KB, four times the bound, so the
    // file is cut more than once.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(small.append(kNoon.addSecs(i), "Zonelet", "[Zonelet] line " + std::to_string(i)));
    EXPECT_LE(QFileInfo(QString::fromStdString(path())).size(), 256);
    EXPECT_EQ(mode(QString::fromStdString(path())), 0600u);
}

// A link in the log's place (made by someone to have the program write, or read, a file of
// their choosing) is neither written through nor read.
TEST_F(LogFileTest, ALinkInTheFilesPlaceIsNeitherWrittenThroughNorRead) {
    // Made by hand, as the link must be in place before the first append.
    QDir().mkpath(dir.path() + "/state/zonelet");
    const QString elsewhere = dir.path() + "/elsewhere.log";
    {
        QFile other(elsewhere);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // In the log's own format and within the time asked for below, so an empty answer cannot
        // come from a line that did not parse or was too old.
        other.write("2026-12-18T12:00:00.000Z Zonelet: [Zonelet] planted\n");
    }
    ASSERT_TRUE(QFile::link(elsewhere, QString::fromStdString(path())));
    LogFile log(path());
    EXPECT_FALSE(log.append(kNoon, "Zonelet", "[Zonelet] secret"));
    EXPECT_EQ(contents(elsewhere.toStdString()), "2026-12-18T12:00:00.000Z Zonelet: [Zonelet] planted\n");
    EXPECT_TRUE(log.linesSince(kNoon.addSecs(-1)).empty()) << "the planted line was read through the link";
}

// The cut that keeps the file bounded lands between messages, never inside one of several lines.
TEST_F(LogFileTest, DroppingTheOlderHalfKeepsEveryMessageOfSeveralLinesWhole) {
    // A message with a three-digit number takes 188 bytes: 56 for its first line and 22 for each
    // of six continued ones, their leading tab included. About ten fit, and six of every seven
    // line breaks lie inside a message, so a cut at just any line break would soon show.
    constexpr std::int64_t bound = 2048;
    LogFile log(path(), bound);
    for (int i = 0; i < 300; ++i) {
        std::string message = "[Zonelet] message " + std::to_string(i);
        for (int line = 1; line <= 6; ++line) message += "\n  continued " + std::to_string(line) + " of " + std::to_string(i);
        ASSERT_TRUE(log.append(kNoon.addSecs(i), "Zonelet", message));
        auto file = contents(path());
        // A leading tab marks a continued line. Looked at after each append, since the next cut
        // could remove the evidence.
        ASSERT_FALSE(file.startsWith('\t')) << "the file starts inside a message after " << i;
    }
    auto lines = log.linesSince(kNoon);
    ASSERT_FALSE(lines.empty());
    for (auto& line : lines) EXPECT_EQ(std::count(line.message.begin(), line.message.end(), '\n'), 6) << line.message;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(lines.back().message.rfind("[Zonelet] message 299\n", 0), 0u);
}

TEST_F(LogFileTest, TheReaderAnswersTheQueryWithTheLastTenMinutesOfThisProgram) {
    LogFile log(path());
    // One second past the ten minutes; the next entry, at exactly 600 s, still belongs to them.
    log.append(kNoon.addSecs(-601), "Zonelet", "[Zonelet] too old");
    log.append(kNoon.addSecs(-600), "Zonelet", "[Zonelet] earlier run");
    // Recent enough, so only its process name can keep it out.
    log.append(kNoon.addSecs(-5), "Other", "[Other] not ours");
    log.append(kNoon.addMSecs(-250), "Zonelet", "[Zonelet] this run");
    FixedLauncher others;
    LogFileReader reader(log, "Zonelet", others);
    // The file holds UTC but the reader shows local time. Converting the expected stamps the same
    // way lets the test pass in any time zone.
    auto stamp = [](const QDateTime& t) { return t.toLocalTime().toString("HH:mm:ss.zzz").toStdString(); };
    EXPECT_EQ(reader.show(kNoon), stamp(kNoon.addSecs(-600)) + " Df Zonelet [Zonelet] earlier run\n" +
                                      stamp(kNoon.addMSecs(-250)) + " Df Zonelet [Zonelet] this run\n");

    auto started = reader.start(platform::logreader::kToolPath, kQuery);
    ASSERT_TRUE(started);
    EXPECT_TRUE(others.started.empty());
    EXPECT_EQ(started.process->waitUntilExit().status, 0);
}

TEST_F(LogFileTest, OtherProgramsAndQueriesAndAnUnwrittenFileGoToTheFallback) {
    LogFile log(path());
    FixedLauncher others;
    LogFileReader reader(log, "Zonelet", others);
    EXPECT_FALSE(reader.start(platform::logreader::kToolPath, kQuery));  // nothing written yet
    // The reader was made before this append, so it has to look at the log's state at each request
    // and not once when constructed.
    log.append(kNoon, "Zonelet", "[Zonelet] written");
    auto otherQuery = kQuery;
    otherQuery[4] = "1h";
    EXPECT_FALSE(reader.start(platform::logreader::kToolPath, otherQuery));
    EXPECT_FALSE(reader.start("/bin/true", {}));
    EXPECT_TRUE(reader.start(platform::logreader::kToolPath, kQuery));
    // The three requests passed on, in order. The fourth is absent because the reader answered it.
    EXPECT_EQ(others.started, (std::vector<std::string>{"/usr/bin/log", "/usr/bin/log", "/bin/true"}));
}

}  // namespace
