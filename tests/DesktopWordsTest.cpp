// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences speak the desktop's words: a real desktop's backend gives its own (a tray
// icon, the overview, switching, the log file), and then no tab names a Mac's menu bar, Mission
// Control, swipes or Terminal, and the Diagnostics tab names the log file, shows the command that
// reads it and opens it. Without them (the simulated desktop) the specified texts stay.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "DiagnosticLog.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "platform/DesktopWords.h"
#include "platform/sim/SimProcesses.h"

namespace {

using namespace zonelet;

const char* const kLogFile = "/home/o'neill/.local/state/zonelet/zonelet.log";

class DesktopWordsTest : public testing_support::SimTest {
protected:
    // The program's context on the simulated desktop, with these words or the specified ones.
    void start(const platform::DesktopWords* words) {
        auto services = world->services();
        services.words = words;
        context_ = std::make_unique<AppContext>(services);
    }
    // Every text of every tab, and the tabs' titles, as a user reads them.
    std::vector<std::string> texts() {
        auto& prefs = PreferencesWindowController::shared();
        std::vector<std::string> out;
        for (auto& item : prefs.tabItems()) {
            out.push_back(item.label);
            for (auto* label : item.view->findChildren<QLabel*>()) out.push_back(label->text().toStdString());
            for (auto* button : item.view->findChildren<QAbstractButton*>()) out.push_back(button->text().toStdString());
            for (auto* field : item.view->findChildren<QLineEdit*>()) out.push_back(field->text().toStdString());
            delete item.view;
        }
        return out;
    }
    static bool anyContains(const std::vector<std::string>& texts, const std::string& word) {
        for (auto& t : texts)
            if (t.find(word) != std::string::npos) return true;
        return false;
    }
    template <class T>
    T* control(const char* name) {
        return PreferencesWindowController::shared().contentView()->findChild<T*>(name);
    }
};

TEST_F(DesktopWordsTest, ATrayDesktopsTabsNameNoneOfAMacsThings) {
    auto words = platform::DesktopWords::trayDesktop(kLogFile);
    start(&words);
    auto shown = texts();
    for (const char* mac : {"menu bar", "Menu Bar", "Mission Control", "swipe", "Swipe", "Swiping", "Terminal",
                            "log show", "\u2318"})
        EXPECT_FALSE(anyContains(shown, mac)) << "a tab still says \"" << mac << "\"";
    for (const char* own : {"Tray Icon", "Show desktop name on the tray icon", "Opacity While Switching:",
                            "Show desktop label while switching desktops", "the overview shows you"})
        EXPECT_TRUE(anyContains(shown, own)) << own;
}

TEST_F(DesktopWordsTest, WithoutADesktopsOwnWordsTheSpecifiedTextsStay) {
    start(nullptr);
    auto shown = texts();
    for (const char* specified : {"Menu Bar", "Menu Bar Width:", "Show desktop name in menu bar",
                                  "Instant switch (no swipe animation)", "Swipe Opacity:",
                                  "Show desktop label during swipe transitions", "so Mission Control shows you",
                                  "Manual log gathering", "Or run this in Terminal and paste the output:",
                                  "log show --predicate 'process == \"Zonelet\"' --last 10m --style compact"})
        EXPECT_TRUE(anyContains(shown, specified)) << specified;
    EXPECT_FALSE(anyContains(shown, "Open Log File"));
    EXPECT_FALSE(anyContains(shown, "Tray Icon"));
}

TEST_F(DesktopWordsTest, TheDiagnosticsTabNamesTheLogFileShowsItsCommandAndOpensIt) {
    auto words = platform::DesktopWords::trayDesktop(kLogFile);
    start(&words);
    auto& prefs = PreferencesWindowController::shared();
    prefs.selectedTabIndex = 4;
    prefs.showWindow();
    auto* path = control<QLineEdit>("logFilePath");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->text().toStdString(), kLogFile);
    auto* command = control<QLineEdit>("logCommand");
    ASSERT_TRUE(command);
    // One word for the shell, the quote in the name included.
    EXPECT_EQ(command->text().toStdString(), "tail -n 200 '/home/o'\\''neill/.local/state/zonelet/zonelet.log'");
    control<QPushButton>("copyLogCommand")->click();
    EXPECT_EQ(world->pasteboard.string(), command->text().toStdString());

    auto* open = control<QPushButton>("openLogFile");
    ASSERT_TRUE(open);
    open->click();
    ASSERT_EQ(world->workspace.openedURLs.size(), 1u);
    EXPECT_EQ(world->workspace.openedURLs[0], "file:///home/o'neill/.local/state/zonelet/zonelet.log");

    // A log that cannot be gathered points to the file's command, not to the Mac's tool.
    world->processes.uninstall(sim::SimProcessLauncher::kLogToolPath);
    EXPECT_EQ(DiagnosticLog::gatherDiagnosticLog(),
              "Failed to run log command: The program \"/usr/bin/log\" could not be started: No such file or "
              "directory.\n\nRead the log file in a terminal instead:\n" +
                  command->text().toStdString());
}

TEST(DesktopWords, ShellQuotingKeepsAnyPathOneWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"/plain/path.log", "'/plain/path.log'"},
        {"/with space/a.log", "'/with space/a.log'"},
        {"/it's/a.log", "'/it'\\''s/a.log'"},
        {"/$HOME/`x`/\"q\".log", "'/$HOME/`x`/\"q\".log'"},
        {"", "''"},
    };
    for (auto [path, quoted] : cases) EXPECT_EQ(platform::shellQuoted(path), quoted) << path;
}

}  // namespace
