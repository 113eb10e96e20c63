// The preferences' "Start Zonelet at login" checkbox: it shows whether the autostart entry is
// there, also after a change by hand, writes and removes it, and shows a failure beside itself.

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "LoginItem.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "Theme.h"
#include "EventLoopWait.h"
#include "SimFixture.h"

namespace {

using namespace zonelet;

// Drives the real preferences window against an autostart entry in a temporary directory, so the
// entry on disk and the checkbox can be compared from both sides. The constructor points
// XDG_CONFIG_HOME at that directory before a test body runs, and the tests then change the entry
// through LoginItem, through the file itself or through a simulated click. The window controller
// is a shared object that outlives a single open(), so the helpers look the widgets up again on
// each call.
class StartAtLoginPreferenceTest : public testing_support::SimTest {
protected:
    StartAtLoginPreferenceTest() { qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit()); }
    // This body runs before dir is destroyed, so the variable stops naming the directory before
    // the directory is deleted.
    ~StartAtLoginPreferenceTest() override { qunsetenv("XDG_CONFIG_HOME"); }

    // The Menu Bar tab of a fresh build, in the given theme.
    void open(const std::string& theme = "Alpine") {
        context();
        PreferencesStore::shared().setThemeName(theme);
        auto& prefs = PreferencesWindowController::shared();
        prefs.selectedTabIndex = 2;
        prefs.showWindow();
    }
    QCheckBox* box() { return PreferencesWindowController::shared().contentView()->findChild<QCheckBox*>("StartAtLogin"); }
    QLabel* problem() {
        return PreferencesWindowController::shared().contentView()->findChild<QLabel*>("StartAtLoginProblem");
    }
    QString entry() const { return QString::fromStdString(LoginItem::standardPath()); }
    // What a user's click does.
    void click() {
        // setChecked() emits toggled() but not clicked(), so the signal is emitted by hand with
        // the state already flipped: an unchecked box becomes checked and then sends
        // clicked(true).
        box()->setChecked(!box()->isChecked());
        emit box()->clicked(box()->isChecked());
    }
    static bool waitFor(const std::function<bool()>& done) { return testing_support::processEventsUntil(done); }

    QTemporaryDir dir;
};

TEST_F(StartAtLoginPreferenceTest, TheCheckboxIsOnTheMenuBarTabAndShowsTheEntry) {
    for (auto theme : {"Stock", "Alpine"}) {
        // The Stock round leaves an entry behind, which would make the Alpine round start checked.
        // In the first round there is nothing to remove, so the result is ignored.
        QFile::remove(entry());
        open(theme);
        ASSERT_NE(box(), nullptr) << theme;
        EXPECT_EQ(box()->text(), "Start Zonelet at login");
        EXPECT_FALSE(box()->isChecked());
        ASSERT_EQ(LoginItem::standard().setEnabled(true), std::nullopt);
        open(theme);
        EXPECT_TRUE(box()->isChecked()) << theme;
    }
}

TEST_F(StartAtLoginPreferenceTest, ClickingWritesAndRemovesTheEntry) {
    open();
    click();
    EXPECT_TRUE(box()->isChecked());
    EXPECT_TRUE(QFileInfo(entry()).isFile());
    EXPECT_FALSE(problem()->isVisible());
    click();
    EXPECT_FALSE(box()->isChecked());
    EXPECT_FALSE(QFileInfo::exists(entry()));
}

TEST_F(StartAtLoginPreferenceTest, ARemovalByHandShowsInTheOpenWindowAndTheNextBuild) {
    ASSERT_EQ(LoginItem::standard().setEnabled(true), std::nullopt);
    open();
    ASSERT_TRUE(box()->isChecked());
    ASSERT_TRUE(QFile::remove(entry()));
    // Nothing is rebuilt here: the open window has to notice the change while events are
    // processed, hence the wait.
    EXPECT_TRUE(waitFor([&] { return !box()->isChecked(); }));
    // And one put back by hand.
    ASSERT_EQ(LoginItem::standard().setEnabled(true), std::nullopt);
    EXPECT_TRUE(waitFor([&] { return box()->isChecked(); }));
    ASSERT_TRUE(QFile::remove(entry()));
    open();
    // There is no wait this time, so the new build must have read the entry's absence itself.
    EXPECT_FALSE(box()->isChecked());
}

TEST_F(StartAtLoginPreferenceTest, AFailedWriteShowsBesideTheCheckboxAndLeavesItAsItWas) {
    open();
    // A file where the autostart directory should be.
    QFile blocker(dir.path() + "/autostart");
    // Opening for writing creates an empty file, and a directory of the same name can't be made
    // while it exists.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    click();
    // click() had already checked the box, so finding it unchecked means the failure turned it
    // back.
    EXPECT_FALSE(box()->isChecked());
    EXPECT_FALSE(problem()->isHidden());
    EXPECT_TRUE(problem()->text().startsWith("Could not change it: could not create")) << problem()->text().toStdString();
    EXPECT_EQ(box()->parentWidget(), problem()->parentWidget());
    bool logged = false;
    // rfind() with position 0 matches only at the start of the line, and one matching line is
    // enough.
    for (auto& line : logLines()) logged |= line.rfind("[Zonelet] start at login: could not create", 0) == 0;
    EXPECT_TRUE(logged);
    // Once it works again the failure goes.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    click();
    EXPECT_TRUE(box()->isChecked());
    EXPECT_TRUE(problem()->isHidden());
}

TEST_F(StartAtLoginPreferenceTest, TheFailureFitsBesideTheCheckboxInEveryTheme) {
    QFile blocker(dir.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Saving a picture does not create missing directories.
    QDir().mkpath(ZONELET_PICTURES_DIR);
    for (auto& theme : AppTheme::all()) {
        // The blocker stays for the whole loop, so no round can leave an entry and each click is a
        // failing attempt to switch on.
        open(theme.name);
        click();
        auto* content = PreferencesWindowController::shared().contentView();
        // Both rectangles are mapped to the content view, so they can be compared with each other
        // and with its width.
        QRect boxRect(box()->mapTo(content, QPoint(0, 0)), box()->size());
        QRect problemRect(problem()->mapTo(content, QPoint(0, 0)), problem()->size());
        EXPECT_FALSE(boxRect.intersects(problemRect)) << theme.name;
        EXPECT_GT(problemRect.left(), boxRect.left()) << theme.name;
        EXPECT_LE(problemRect.right(), content->width()) << theme.name;
        EXPECT_GT(problemRect.height(), 0) << theme.name;
        auto path = QString(ZONELET_PICTURES_DIR "/start-at-login-failure-%1.png").arg(QString::fromStdString(theme.name));
        EXPECT_TRUE(PreferencesWindowController::shared().windowPicture().save(path, "PNG")) << path.toStdString();
    }
}

}  // namespace
