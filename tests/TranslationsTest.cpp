// SPDX-License-Identifier: GPL-3.0-or-later
// Which of the user's languages the program's texts are shown in, and the texts a real desktop
// shows in German once the translation is installed (tests otherwise run without one).

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <set>

#include "MenuBarController.h"
#include "OverviewView.h"
#include "OverviewWindowController.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "SpaceRowView.h"
#include "Translations.h"
#include "platform/DesktopWords.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/qt/QtMenuPresenter.h"

namespace {

using zonelet::Translations;

QString quitTitle() { return QCoreApplication::translate("Menu", "Quit Zonelet"); }

struct LanguageCase {
    QStringList languages;  // the user's, in order of preference
    const char* shown;      // the language the texts are shown in; empty: as written
};

TEST(TranslationsTest, TheFirstLanguageThatIsEnglishOrTranslatedDecides) {
    const LanguageCase cases[] = {
        {{"de-DE", "de"}, "de"},
        {{"de-AT"}, "de"},            // a region without a file of its own: the language's
        {{"de_CH.UTF-8"}, "de"},      // as a locale variable writes it
        {{"de_DE@euro"}, "de"},
        {{"fr-FR", "fr", "de"}, "de"},  // no French: the user's next choice
        {{"en-US", "de"}, ""},        // English first: the texts as written, not the next choice
        {{"en_GB.UTF-8"}, ""},
        {{"C"}, ""},
        {{"POSIX", "de"}, ""},
        {{"pt-BR", "pt"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.join(',').toStdString());
        {
            Translations translations(c.languages);
            EXPECT_EQ(translations.language().toStdString(), c.shown);
            EXPECT_EQ(quitTitle().toStdString(), *c.shown ? "Zonelet beenden" : "Quit Zonelet");
        }
        // Gone with the object: the next test sees the texts as written.
        EXPECT_EQ(quitTitle().toStdString(), "Quit Zonelet");
    }
}

class GermanDesktopTest : public testing_support::SimTest {
protected:
    // Every text of every tab, the tabs' titles first, on a desktop with a tray, in the language
    // installed at the time.
    std::vector<std::string> preferencesTexts() {
        auto words = platform::DesktopWords::trayDesktop("/home/anna/.local/state/zonelet/zonelet.log");
        auto services = world->services();
        services.words = &words;
        context_ = std::make_unique<zonelet::AppContext>(services);
        zonelet::SpaceManager::shared().reload();  // the Colors tab has a row per desktop
        std::vector<std::string> out;
        auto items = zonelet::PreferencesWindowController::shared().tabItems();
        for (auto& item : items) out.push_back(item.label);
        for (auto& item : items) {
            for (auto* label : item.view->findChildren<QLabel*>()) out.push_back(label->text().toStdString());
            for (auto* button : item.view->findChildren<QAbstractButton*>()) out.push_back(button->text().toStdString());
            for (auto* field : item.view->findChildren<QLineEdit*>()) out.push_back(field->text().toStdString());
            delete item.view;
        }
        resetContext();
        return out;
    }
};

TEST_F(GermanDesktopTest, EveryTextOfThePreferencesReadsInGerman) {
    addDisplay(2);
    auto english = preferencesTexts();
    Translations translations({"de-DE", "de"});
    auto german = preferencesTexts();
    ASSERT_GE(german.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(german.begin(), german.begin() + 6),
              (std::vector<std::string>{"Beschriftung", "Farben", "Tray-Symbol", "Thema", "Diagnose", "\u00dcber"}));
    for (const char* text : {"Arbeitsfl\u00e4che 2:", "Zonelet bei der Anmeldung starten", "Protokolldatei \u00f6ffnen",
                             "Diagnoseprotokoll in die Zwischenablage kopieren"})
        EXPECT_NE(std::find(german.begin(), german.end(), text), german.end()) << text;
    // What reads the same in both is a value (a path, a command, a version, a name) or a word
    // German shares.
    const std::set<std::string> same{"Version:", "Website:", "Palette:", "Zonelet", "",
                                     "tail -n 200 '/home/anna/.local/state/zonelet/zonelet.log'"};
    std::set<std::string> englishTexts(english.begin(), english.end());
    for (auto& text : german)
        if (englishTexts.count(text) && !same.count(text) && text.find(' ') != std::string::npos)
            ADD_FAILURE() << "not translated: \"" << text << "\"";
}

// The tray's menu as a German user on a real desktop reads it.
TEST_F(GermanDesktopTest, TheMenuReadsInGerman) {
    addDisplay(3);
    context();
    zonelet::SpaceManager::shared().reload();
    Translations translations({"de-DE", "de"});
    ASSERT_EQ(translations.language().toStdString(), "de");
    zonelet::MenuBarController controller;
    world->statusBar.click(controller.statusItem());
    auto& items = controller.statusItem().menu()->items();
    ASSERT_EQ(items.size(), 7u);
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < 3; ++i) {
        auto* row = dynamic_cast<zonelet::SpaceRowView*>(items[i]->view());
        ASSERT_TRUE(row);
        rows.push_back(row->label()->text().toStdString());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Arbeitsfl\u00e4che 1", "Arbeitsfl\u00e4che 2", "Arbeitsfl\u00e4che 3"}));
    EXPECT_EQ(items[4]->title(), "Einstellungen \u2026");
    EXPECT_EQ(items[6]->title(), "Zonelet beenden");
    // The tray shows the current desktop's name.
    EXPECT_EQ(controller.statusItem().button()->title(), " Arbeitsfl\u00e4che 1 ");
    controller.statusItem().menu()->cancelTracking();
}

// The keys of the menu's items as a German keyboard labels them.
TEST_F(GermanDesktopTest, MenuKeysReadAsAGermanKeyboardLabelsThem) {
    Translations translations({"de"});
    using platform::qt::QtMenuPresenter;
    QtMenuPresenter words(world->appearance,
                          QtMenuPresenter::Options{QtMenuPresenter::WindowKind::plain, QtMenuPresenter::KeyText::words, {}});
    using namespace platform::nsevent;
    const std::tuple<const char*, std::uint64_t, const char*> cases[] = {
        {"q", modifierCommand, "Strg+Q"},
        {"n", modifierCommand | modifierShift, "Umschalt+Strg+N"},
        {"x", modifierOption, "Alt+X"},
    };
    for (auto [key, modifiers, shown] : cases) {
        platform::MenuItem item("Item", [] {}, key);
        item.setKeyEquivalentModifierMask(modifiers);
        EXPECT_EQ(words.keyEquivalentText(item).toStdString(), shown);
    }
}

// The overview's window title and its count of windows left out, as a German user reads them.
TEST_F(GermanDesktopTest, TheOverviewReadsInGerman) {
    addDisplay(2);
    context();
    Translations translations({"de"});
    zonelet::OverviewWindowController overview;
    EXPECT_EQ(overview.view().windowTitle().toStdString(), "Arbeitsfl\u00e4chen");
    EXPECT_EQ(zonelet::OverviewView::bodyLines({"a", "b", "c", "d", "e"}, 3),
              (std::vector<std::string>{"a", "b", "+3 weitere"}));
}

}  // namespace
