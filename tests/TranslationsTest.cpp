// SPDX-License-Identifier: GPL-3.0-or-later
// Which of the user's languages the program's texts are shown in, and the texts a real desktop
// shows in German once the translation is installed (tests otherwise run without one).

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "MenuBarController.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "SpaceRowView.h"
#include "Translations.h"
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

class GermanDesktopTest : public testing_support::SimTest {};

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

}  // namespace
