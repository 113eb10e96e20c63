// SPDX-License-Identifier: GPL-3.0-or-later
// Which of the user's languages the program's texts are shown in, and the texts a real desktop
// shows in German once the translation is installed (tests otherwise run without one).

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <set>

#include "MenuBarController.h"
#include "OverviewView.h"
#include "OverviewWindowController.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "SpaceRowView.h"
#include "Translations.h"
#include "platform/BackendChoice.h"
#include "platform/BundleInfo.h"
#include "platform/DesktopWords.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/qt/QtMenuPresenter.h"
#include "platform/x11/X11StatusBar.h"
#include "preferences/Settings.h"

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
    // A build that knows neither its version nor its date: the About tab says so.
    world->bundle = platform::StaticBundleInfo({});
    auto english = preferencesTexts();
    Translations translations({"de-DE", "de"});
    auto german = preferencesTexts();
    ASSERT_GE(german.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(german.begin(), german.begin() + 6),
              (std::vector<std::string>{"Beschriftung", "Farben", "Tray-Symbol", "Thema", "Diagnose", "\u00dcber"}));
    for (const char* text : {"Arbeitsfl\u00e4che 2:", "Zonelet bei der Anmeldung starten", "Protokolldatei \u00f6ffnen",
                             "Diagnoseprotokoll in die Zwischenablage kopieren", "Entwicklungsversion",
                             "Build ohne Paketangaben"})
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

// The palettes' pop-ups name them in German; what a choice stores is the name as written, which
// every language reads back.
TEST_F(GermanDesktopTest, PalettesAreNamedInGermanAndStoredAsWritten) {
    addDisplay(2);
    context();
    zonelet::SpaceManager::shared().reload();
    zonelet::PreferencesStore::shared().setText(zonelet::settings::heatPaletteName, "Violet");
    Translations translations({"de"});
    auto items = zonelet::PreferencesWindowController::shared().tabItems();
    QComboBox* heat = nullptr;
    QComboBox* palette = nullptr;
    for (auto& item : items) {
        if (auto* found = item.view->findChild<QComboBox*>("HeatPaletteName")) heat = found;
        if (auto* found = item.view->findChild<QComboBox*>("Palette")) palette = found;
    }
    auto titles = [](QComboBox* popUp) {
        std::vector<std::string> out;
        for (int i = 0; i < popUp->count(); ++i) out.push_back(popUp->itemText(i).toStdString());
        return out;
    };
    ASSERT_TRUE(heat && palette);
    EXPECT_EQ(titles(heat), (std::vector<std::string>{"Glut", "Eis", "Violett", "Mono"}));
    EXPECT_EQ(heat->currentText().toStdString(), "Violett");
    EXPECT_EQ(titles(palette), (std::vector<std::string>{"S/W", "Kr\u00e4ftig", "Pastell", "Erde", "Neon"}));
    EXPECT_EQ(palette->currentText().toStdString(), "Pastell");
    heat->setCurrentIndex(1);
    emit heat->activated(1);
    EXPECT_EQ(zonelet::PreferencesStore::shared().text(zonelet::settings::heatPaletteName), "Ice");
    EXPECT_EQ(zonelet::PreferencesStore::shared().heatPalette().name, "Ice");
    for (auto& item : items) delete item.view;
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

// The panel's own words (its title, the keys in its header, a desktop without windows) are
// drawn in the user's language: the German panel differs from the English one there, and only
// there.
TEST_F(GermanDesktopTest, TheOverviewPanelIsDrawnInGerman) {
    zonelet::OverviewTile empty;
    empty.number = 1;
    empty.name = "Mail";
    empty.band = QColor(40, 90, 230);
    empty.bandText = Qt::white;
    empty.fill = QColor(240, 240, 240);
    empty.fillText = Qt::black;
    zonelet::OverviewView view;
    view.setContent({empty}, false);
    view.fitTo(QSize(1440, 900));
    const QImage english = view.grab().toImage();
    QImage german;
    {
        Translations translations({"de"});
        german = view.grab().toImage();
    }
    ASSERT_EQ(english.size(), german.size());
    const int margin = zonelet::OverviewView::margin;
    const QRect header(margin, 8, english.width() - 2 * margin, zonelet::OverviewView::headerHeight);
    // The title starts at the left; the keys end at the right (cut at their start when long).
    const QRect title(header.topLeft(), QSize(60, header.height()));
    const QRect keys(header.topRight() - QPoint(59, 0), QSize(60, header.height()));
    const QRect tile = view.tileRect(0);
    const QRect band(tile.topLeft(), QSize(tile.width(), zonelet::OverviewView::bandHeight));
    const QRect body = tile.adjusted(0, zonelet::OverviewView::bandHeight, 0, 0);
    EXPECT_NE(english.copy(title), german.copy(title)) << "the title is drawn in English";
    EXPECT_NE(english.copy(keys), german.copy(keys)) << "the keys are drawn in English";
    EXPECT_NE(english.copy(body), german.copy(body)) << "\"No windows\" is drawn in English";
    EXPECT_EQ(english.copy(band), german.copy(band)) << "the desktop's own name changed";
}

// The fallback bar (no tray) is a window of its own: its title reads in German too.
TEST_F(GermanDesktopTest, TheTraysFallbackBarIsTitledInGerman) {
    Translations translations({"de"});
    platform::x11::X11StatusBar bar{world->appearance, std::make_unique<platform::qt::QtMenuPresenter>(world->appearance),
                                    nullptr, std::nullopt};
    auto& item = bar.statusItem(platform::StatusItem::variableLength);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(bar.placeOf(item), platform::x11::X11StatusBar::Place::bar);
    EXPECT_EQ(bar.barWindow(item)->windowTitle().toStdString(), "Statussymbol");
}

// A value put into a text is taken as it is, a % in it too, in English and in German.
TEST(PhraseTest, ArgumentsAreFilledInOncePercentSignsAndAll) {
    const platform::Phrase phrase{"%1: %2", "Backends", {{"--backend %2"}, {"cannot open display %1", "Backends", {{":1"}}}}};
    EXPECT_EQ(phrase.english(), "--backend %2: cannot open display :1");
    Translations translations({"de"});
    EXPECT_EQ(phrase.translated(), "--backend %2: die Anzeige :1 l\u00e4sst sich nicht \u00f6ffnen");
}

// Why the program cannot run, composed of the desktop it found and what is missing: the notice
// says it in German as one sentence, the terminal (and the log) as written. What a backend's
// probe answered is quoted as it came.
TEST(GermanRefusalTest, ARefusalReadsInGermanInTheNoticeAndInEnglishOnTheTerminal) {
    struct Case {
        const char* what;
        platform::BackendEnvironment environment;
        const char* english;
        const char* german;
    };
    auto wayland = [](const char* desktop, const char* display = "") {
        platform::BackendEnvironment e;
        e.waylandDisplay = "wayland-0";
        e.sessionType = "wayland";
        e.currentDesktop = desktop;
        e.display = display;
        return e;
    };
    auto asked = [](platform::BackendEnvironment e, const char* backend, bool unreachable = false) {
        e.option = backend;
        e.displayUnreachable = unreachable;
        return e;
    };
    platform::BackendEnvironment x11;
    x11.display = ":1";
    x11.sessionType = "x11";
    const Case cases[] = {
        {"sway without Xwayland", wayland("sway"), "sway without Xwayland: not supported yet",
         "sway ohne Xwayland: noch nicht unterst\u00fctzt"},
        {"Plasma whose Xwayland is gone", asked(wayland("KDE", ":1"), "", true),
         "KDE Plasma on Wayland without Xwayland: not supported yet",
         "KDE Plasma unter Wayland ohne Xwayland: noch nicht unterst\u00fctzt"},
        {"another Wayland desktop", wayland(""), "this Wayland desktop without Xwayland: not supported yet",
         "diese Wayland-Arbeitsumgebung ohne Xwayland: noch nicht unterst\u00fctzt"},
        {"x11 asked for where Xwayland is gone", asked(wayland("GNOME", ":3"), "x11", true),
         "--backend x11: cannot open display :3", "--backend x11: die Anzeige :3 l\u00e4sst sich nicht \u00f6ffnen"},
        {"x11 asked for without Xwayland", asked(wayland("GNOME"), "x11"), "--backend x11: no X display (DISPLAY is not set)",
         "--backend x11: keine X-Anzeige (DISPLAY ist nicht gesetzt)"},
        {"kwin asked for without a session bus", asked(wayland("KDE", ":1"), "kwin"),
         "--backend kwin: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)",
         "--backend kwin: kein Sitzungsbus (DBUS_SESSION_BUS_ADDRESS ist nicht gesetzt)"},
        {"i3 asked for, its probe's answer", asked(wayland("sway", ":1"), "i3"), "--backend i3: no i3 or sway IPC socket",
         "--backend i3: no i3 or sway IPC socket"},
        {"an X display without a window manager", x11, "X11: no window manager with EWMH desktops answers",
         "X11: kein Fenstermanager mit EWMH-Arbeitsfl\u00e4chen antwortet"},
    };
    Translations translations({"de"});
    ASSERT_EQ(translations.language().toStdString(), "de");
    for (const auto& c : cases) {
        auto decision = platform::chooseBackend(c.environment, [](std::string_view) {
            return platform::ProbeAnswer{false, "no i3 or sway IPC socket"};
        });
        ASSERT_TRUE(decision.refused()) << c.what;
        EXPECT_EQ(decision.reason.english(), c.english) << c.what;
        EXPECT_EQ(decision.reason.translated(), c.german) << c.what;
    }
}

}  // namespace
