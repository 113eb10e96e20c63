// Starting at login: the XDG autostart entry written and removed, its Exec line quoted for any
// program path, failures reported with the entry left as it was, and `--autostart` on the
// command line.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "LoginItem.h"

namespace {

using zonelet::CommandLine;
using zonelet::LoginItem;

// Switches a LoginItem on and off in a temporary directory, so the login entries of whoever runs
// the tests are not touched. setEnabled returns nullopt on success and an error text on failure;
// the tests then compare the file on disk with entryText and with what isEnabled reads back.
// item() builds a new LoginItem at each call, so a change seen through a later one was read from
// the file. The last tests cover the command that prints the outcome and the parsing of its
// option.
class LoginItemTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The folders do not exist at first: switching on has to make them, and the failure tests put
    // something else in their place.
    std::string entryPath() const { return (dir.path() + "/config/autostart/zonelet.desktop").toStdString(); }
    LoginItem item(const std::string& program = "/usr/bin/zonelet") const { return {entryPath(), program}; }
};

TEST_F(LoginItemTest, OnWritesTheEntryAndOffRemovesIt) {
    auto login = item();
    EXPECT_FALSE(login.isEnabled());
    EXPECT_EQ(login.setEnabled(true), std::nullopt);
    EXPECT_TRUE(login.isEnabled());
    QFile file(QString::fromStdString(entryPath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), login.entryText());
    // The line breaks on both sides make this a match of the whole line, so neither TryExec nor an
    // Exec with further arguments would pass for it.
    EXPECT_NE(login.entryText().find("\nExec=/usr/bin/zonelet\n"), std::string::npos);
    EXPECT_EQ(login.setEnabled(true), std::nullopt);  // again: still one whole entry
    EXPECT_EQ(login.setEnabled(false), std::nullopt);
    EXPECT_FALSE(login.isEnabled());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(entryPath())));
    EXPECT_EQ(login.setEnabled(false), std::nullopt);  // nothing to remove is not a failure
}

// The desktop's startup settings show the entry as the application menu shows the program: the
// same name and comment in every language the program's own entry has them.
TEST_F(LoginItemTest, TheEntryReadsAsTheProgramsOwnEntryInEveryLanguage) {
    // The macro is joined to the path as a string literal, so the entry is read from the source
    // tree and not from an installed copy.
    QFile own(ZONELET_SOURCE_DIR "/data/app.zonelet.Zonelet.desktop");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    auto entry = item().entryText();
    int compared = 0;
    for (auto& line : QString::fromUtf8(own.readAll()).split('\n')) {
        if (line.startsWith("[Desktop Action")) break;  // the actions' names are not the program's
        // The prefixes take in the translated keys, such as Comment[de], but not GenericName,
        // which begins differently.
        if (!line.startsWith("Name") && !line.startsWith("Comment")) continue;
        // Key, language and value must match as one whole line; where it stands in the entry does
        // not matter.
        EXPECT_NE(entry.find("\n" + line.toStdString() + "\n"), std::string::npos) << line.toStdString();
        ++compared;
    }
    // Without this the test would pass if the loop found no line to compare.
    EXPECT_GE(compared, 3);  // Name, Comment and Comment[de] at least
}

TEST_F(LoginItemTest, TheEntryIsSkippedOnceTheProgramIsGone) {
    EXPECT_NE(item().entryText().find("\nTryExec=/usr/bin/zonelet\n"), std::string::npos);
    // TryExec holds a plain path and not a command line: the space needs no quotes, and only the
    // backslash is doubled, so x\y is stored as x\\y.
    EXPECT_NE(item("/home/a b/x\\y").entryText().find("\nTryExec=/home/a b/x\\\\y\n"), std::string::npos);
}

// Entries the desktop's own startup settings switched off: they read as off, and switching on
// enables that same entry, keeping everything else in it.
TEST_F(LoginItemTest, AnEntrySwitchedOffByTheDesktopReadsAsOffAndIsSwitchedOnInPlace) {
    // entry is what follows the common head in the file, enabled how that reads at first, and
    // afterOn what must stand in its place once switched on.
    struct Case {
        const char* entry;
        bool enabled;
        const char* afterOn;
    };
    // The --x shows whether the Exec line is kept; an entry written anew from entryText would lose
    // it.
    const char* head = "[Desktop Entry]\nType=Application\nName=Zonelet\nExec=/usr/bin/zonelet --x\n";
    for (auto& c : std::vector<Case>{
             {"Hidden=true\n", false, "Hidden=false\n"},
             {"Hidden = true\n", false, "Hidden=false\n"},
             {"X-GNOME-Autostart-enabled=false\n", false, "X-GNOME-Autostart-enabled=true\n"},
             {"Hidden=true\nX-GNOME-Autostart-enabled=false\n", false,
              "Hidden=false\nX-GNOME-Autostart-enabled=true\n"},
             {"Hidden=false\n", true, "Hidden=false\n"},
             {"X-GNOME-Autostart-enabled=true\n", true, "X-GNOME-Autostart-enabled=true\n"},
             // Only the entry's own group counts.
             {"[Desktop Action x]\nHidden=true\n", true, "[Desktop Action x]\nHidden=true\n"},
         }) {
        QFile::remove(QString::fromStdString(entryPath()));
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/config/autostart"));
        QFile file(QString::fromStdString(entryPath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((std::string(head) + c.entry).c_str());
        file.close();
        EXPECT_EQ(item().isEnabled(), c.enabled) << c.entry;
        EXPECT_EQ(item().setEnabled(true), std::nullopt) << c.entry;
        EXPECT_TRUE(item().isEnabled()) << c.entry;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The whole file is compared, so no key may be added either: the cases that were on
        // already must come out byte for byte as they went in, and "Hidden = true" loses its
        // spaces when rewritten.
        EXPECT_EQ(file.readAll().toStdString(), std::string(head) + c.afterOn) << c.entry;
        file.close();
    }
}

TEST_F(LoginItemTest, TheEntryIsValidForTheDesktopEntryChecker) {
    auto validator = QStandardPaths::findExecutable("desktop-file-validate");
    // The checker is a separate tool that need not be there; without it the test is skipped and
    // does not fail.
    if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    // The second path brings together a space, a percent sign, double quotes, a dollar sign, a
    // backslash and backticks, which the Exec rules treat specially.
    for (std::string program : {"/usr/bin/zonelet", "/home/a b/100% \"odd\" $dir\\`x`/zonelet"}) {
        ASSERT_EQ(item(program).setEnabled(true), std::nullopt);
        QProcess check;
        check.start(validator, {QString::fromStdString(entryPath())});
        // Waits ten seconds at most, so a checker that hangs fails the test instead of stalling
        // the run.
        ASSERT_TRUE(check.waitForFinished(10000));
        EXPECT_EQ(check.exitCode(), 0) << program << ": " << check.readAll().toStdString();
    }
}

TEST_F(LoginItemTest, ExecArgumentsAreQuotedAndEscapedWhenTheyNeedIt) {
    struct Case {
        const char* program;
        const char* exec;
    };
    // Two layers add up here. Quoting puts a backslash before a double quote, dollar sign,
    // backtick or backslash; the string rules of the file then double each backslash. So $ becomes
    // \$ and then \\$, and one backslash becomes two and then four. A percent sign is doubled
    // because a single one starts a field code, and it needs no quotes by itself.
    for (auto [program, exec] : {
             Case{"/usr/bin/zonelet", "/usr/bin/zonelet"},
             Case{"/opt/100%/zonelet", "/opt/100%%/zonelet"},
             Case{"/home/a b/zonelet", "\"/home/a b/zonelet\""},
             Case{"/x/\"q\"/zonelet", "\"/x/\\\\\"q\\\\\"/zonelet\""},
             Case{"/x/$HOME/`id`/zonelet", "\"/x/\\\\$HOME/\\\\`id\\\\`/zonelet\""},
             Case{"/x/back\\slash", "\"/x/back\\\\\\\\slash\""},
         })
        EXPECT_EQ(LoginItem::execArgument(program), exec) << program;
}

TEST_F(LoginItemTest, AFailedWriteIsReportedAndLeavesNoEntry) {
    // A file where the autostart directory should be.
    QFile blocker(dir.path() + "/config");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto error = item().setEnabled(true);
    ASSERT_TRUE(error.has_value());
    // Looks for a piece of the path only, which leaves the wording of the message free.
    EXPECT_NE(error->find("config"), std::string::npos) << *error;
    EXPECT_FALSE(item().isEnabled());
}

TEST_F(LoginItemTest, AFailedRemovalIsReportedAndLeavesTheEntry) {
    // A directory at the entry's path reads as no entry and cannot be removed as one.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(entryPath())));
    // With a file in it the directory is not empty, so a plain directory removal fails too, and
    // the check at the end would notice a recursive one.
    QFile inside(QString::fromStdString(entryPath()) + "/keep");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    EXPECT_FALSE(item().isEnabled());
    EXPECT_TRUE(item().setEnabled(true).has_value());
    // Although isEnabled says off, this is not the harmless case of nothing to remove: something
    // is at the path and stays there, so an error is due.
    EXPECT_TRUE(item().setEnabled(false).has_value());
    EXPECT_TRUE(QFileInfo(inside.fileName()).exists());
}

TEST_F(LoginItemTest, StandardPathFollowsXdgConfigHome) {
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(LoginItem::standardPath(), "/somewhere/config/autostart/zonelet.desktop");
    qunsetenv("XDG_CONFIG_HOME");
    // Unset, the XDG default of .config in the home directory applies. The expected path is built
    // from QDir::homePath, so it fits whoever runs the test.
    EXPECT_EQ(LoginItem::standardPath(), (QDir::homePath() + "/.config/autostart/zonelet.desktop").toStdString());
}

TEST_F(LoginItemTest, TheCommandReportsWhatItDidAndFailsWithStatusOne) {
    // gtest allows one capture of a stream at a time, so each has to be fetched before the next
    // begins.
    testing::internal::CaptureStdout();
    EXPECT_EQ(zonelet::runAutostartCommand(item(), true), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrote " + entryPath() + "\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(zonelet::runAutostartCommand(item(), false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "removed " + entryPath() + "\n");
    QFile blocker(dir.path() + "/config");
    // The commands above left the config folder behind, and a plain file can take its name only
    // once it is gone. The QFile made before this merely holds the path until it is opened.
    ASSERT_TRUE(QDir(dir.path() + "/config").removeRecursively());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testing::internal::CaptureStderr();
    EXPECT_EQ(zonelet::runAutostartCommand(item(), true), 1);
    // A failure goes to standard error, with status 1, and just this much of its text is fixed.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("zonelet: could not"), std::string::npos);
}

TEST(AutostartOptionTest, ParsesOnAndOffAndRejectsAnythingElse) {
    // enabled is compared for refused command lines too, where it has to stay false.
    struct Case {
        std::vector<std::string> argv;
        CommandLine::Action action;
        bool enabled;
    };
    // The value may be the next argument or follow an equals sign, and another option may come
    // first. A missing value is refused just as a wrong one is.
    for (auto& c : std::vector<Case>{
             {{"zonelet", "--autostart", "on"}, CommandLine::Action::autostart, true},
             {{"zonelet", "--autostart=off"}, CommandLine::Action::autostart, false},
             {{"zonelet", "--backend", "sim", "--autostart", "on"}, CommandLine::Action::autostart, true},
             {{"zonelet", "--autostart", "yes"}, CommandLine::Action::usageError, false},
             {{"zonelet", "--autostart"}, CommandLine::Action::usageError, false},
         }) {
        auto parsed = CommandLine::parse(c.argv);
        EXPECT_EQ(parsed.action, c.action) << c.argv.back();
        EXPECT_EQ(parsed.autostartEnabled, c.enabled) << c.argv.back();
    }
    EXPECT_NE(CommandLine::usage("zonelet").find("--autostart on|off"), std::string::npos);
}

}  // namespace
