// SPDX-License-Identifier: GPL-3.0-or-later
// The dropdown used from the keyboard, as a real desktop's popup gets its keys: each press goes
// to the popup's focused widget, else to the popup. Up, Down, Home and End move the highlight
// over the desktop rows and the items; Return performs the highlighted one; F2 renames a
// highlighted desktop; Escape closes, also once a rename has ended; the shortcuts read
// "Ctrl+," and "Ctrl+Q" and work while the menu is open.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <vector>

#include "MenuBarController.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "SpaceRowView.h"
#include "platform/TextInput.h"
#include "platform/qt/QtMenuPresenter.h"

namespace {

using platform::qt::QtMenuPresenter;
using zonelet::MenuBarController;
using zonelet::SpaceManager;
using zonelet::SpaceRowView;

// The dropdown of three desktops: rows 0 to 2, a separator, Preferences (4), a separator, Quit (6).
constexpr std::size_t kPreferences = 4, kQuit = 6;

struct Press {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text = {};
};

class MenuKeyboardTest : public testing_support::SimTest {
protected:
    void SetUp() override {
        addDisplay(3);
        context();
        SpaceManager::shared().reload();
        controller = std::make_unique<MenuBarController>();
        auto presenter = std::make_unique<QtMenuPresenter>(
            world->appearance, QtMenuPresenter::Options{QtMenuPresenter::WindowKind::plain,
                                                        QtMenuPresenter::KeyText::words, {}});
        this->presenter = presenter.get();
        world->statusBar.setPresenter(std::move(presenter));
    }
    void TearDown() override { controller.reset(); }

    platform::Menu& menu() { return *controller->statusItem().menu(); }
    void open() {
        world->statusBar.click(controller->statusItem());
        ASSERT_TRUE(menu().isTracking());
        ASSERT_EQ(menu().numberOfItems(), 7u);
    }
    // Where a popup's key press goes: its focused widget, else the popup itself.
    void press(const Press& p) {
        QWidget* window = presenter->window(menu());
        ASSERT_NE(window, nullptr) << "the menu is closed";
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent down(QEvent::KeyPress, p.key, p.modifiers, p.text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, p.key, p.modifiers, p.text);
        QApplication::sendEvent(target, &up);
    }
    void pressAll(const std::vector<Press>& presses) {
        for (auto& p : presses) press(p);
    }
    void type(const QString& text) {
        for (QChar c : text) press({c.toUpper().unicode(), Qt::NoModifier, QString(c)});
    }
    SpaceRowView* row(std::size_t i) { return dynamic_cast<SpaceRowView*>(menu().itemAt(i)->view()); }
    // The desktop in front on the simulated screen.
    std::optional<std::size_t> activeDesktop() {
        auto desktops = world->desktop.ordinaryDesktops();
        for (std::size_t i = 0; i < desktops.size(); ++i)
            if (desktops[i].id == world->desktop.displays().front().currentSpace) return i;
        return std::nullopt;
    }

    std::unique_ptr<MenuBarController> controller;
    QtMenuPresenter* presenter = nullptr;
};

TEST_F(MenuKeyboardTest, ArrowsHomeAndEndMoveOneHighlightOverRowsAndItems) {
    const Press down{Qt::Key_Down}, up{Qt::Key_Up}, home{Qt::Key_Home}, end{Qt::Key_End};
    struct Case {
        const char* name;
        std::vector<Press> keys;
        std::optional<std::size_t> highlighted;
    };
    const Case cases[] = {
        {"nothing at first", {}, std::nullopt},
        {"down: the first row", {down}, 0},
        {"down twice: the second row", {down, down}, 1},
        {"past the rows, over the separator, to Preferences", {down, down, down, down}, kPreferences},
        {"on to Quit", {down, down, down, down, down}, kQuit},
        {"past the end: back to the first row", {down, down, down, down, down, down}, 0},
        {"up from nothing: the last item", {up}, kQuit},
        {"up twice: Preferences", {up, up}, kPreferences},
        {"up from Preferences: the last row", {up, up, up}, 2},
        {"up from the first row: Quit", {down, up}, kQuit},
        {"end", {down, end}, kQuit},
        {"home", {end, home}, 0},
        {"end, then up", {end, up}, kPreferences},
        {"a letter moves nothing", {down, {Qt::Key_X, Qt::NoModifier, "x"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        pressAll(c.keys);
        ASSERT_TRUE(menu().isTracking());
        EXPECT_EQ(presenter->highlightedItem(menu()), c.highlighted);
        // The rows show it: the highlighted one alone has the highlight.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(row(i)->isHighlighted(), c.highlighted == i) << "row " << i;
        menu().cancelTracking();
        for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(row(i)->isHighlighted()) << "after closing, row " << i;
    }
}

TEST_F(MenuKeyboardTest, ReturnPerformsTheHighlightedItemAndEscapeCloses) {
    const Press down{Qt::Key_Down}, up{Qt::Key_Up}, ret{Qt::Key_Return}, enter{Qt::Key_Enter};
    enum class Outcome { switched, preferences, quit, closed, stillOpen };
    struct Case {
        const char* name;
        std::vector<Press> keys;
        Outcome outcome;
        std::size_t desktop = 0;  // the desktop switched to
    };
    const Case cases[] = {
        {"return on the third row switches there", {down, down, down, ret}, Outcome::switched, 2},
        {"keypad enter on the second row", {down, down, enter}, Outcome::switched, 1},
        {"return on Preferences", {up, up, ret}, Outcome::preferences},
        {"return on Quit", {up, ret}, Outcome::quit},
        {"return with nothing highlighted does nothing", {ret}, Outcome::stillOpen},
        {"escape", {down, {Qt::Key_Escape}}, Outcome::closed},
        {"Ctrl+, opens the preferences", {down, {Qt::Key_Comma, Qt::ControlModifier}}, Outcome::preferences},
        {"Ctrl+Q quits", {{Qt::Key_Q, Qt::ControlModifier}}, Outcome::quit},
        {"Q alone does nothing", {{Qt::Key_Q, Qt::NoModifier, "q"}}, Outcome::stillOpen},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!std::exchange(first, false)) {
            // A fresh desktop and program: the last case may have quit or switched.
            TearDown();
            resetContext();
            world = std::make_unique<sim::World>();
            SetUp();
        }
        open();
        pressAll(c.keys);
        world->runFor(5);
        auto& prefs = zonelet::PreferencesWindowController::shared();
        EXPECT_EQ(menu().isTracking(), c.outcome == Outcome::stillOpen);
        EXPECT_EQ(prefs.isOpen(), c.outcome == Outcome::preferences);
        EXPECT_EQ(world->application.isTerminated(), c.outcome == Outcome::quit);
        EXPECT_EQ(activeDesktop(), c.outcome == Outcome::switched ? c.desktop : 0u);
    }
}

TEST_F(MenuKeyboardTest, F2RenamesTheHighlightedDesktopAndEscapeStillClosesAfterwards) {
    struct Case {
        const char* name;
        int endKey;  // the key that ends the rename
        const char* name2;  // the desktop's name afterwards
    };
    for (auto c : {Case{"committed with Return", Qt::Key_Return, "Mail"},
                   Case{"cancelled with Escape", Qt::Key_Escape, "Desktop 2"}}) {
        SCOPED_TRACE(c.name);
        open();
        pressAll({{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_F2}});
        ASSERT_TRUE(row(1)->isEditing());
        EXPECT_FALSE(row(0)->isEditing());
        type("Mail");
        // Arrows belong to the field while it edits: the highlight stays.
        press(Press{Qt::Key_Up});
        EXPECT_EQ(presenter->highlightedItem(menu()), 1u);
        press(Press{c.endKey});
        EXPECT_FALSE(row(1)->isEditing());
        ASSERT_TRUE(menu().isTracking()) << "ending the rename closed the menu";
        EXPECT_EQ(SpaceManager::shared().displayName(SpaceManager::shared().ordinarySpaces()[1]), c.name2);
        // The keyboard is the menu's again.
        press(Press{Qt::Key_Down});
        EXPECT_EQ(presenter->highlightedItem(menu()), 2u);
        press(Press{Qt::Key_Escape});
        EXPECT_FALSE(menu().isTracking()) << "Escape after the rename did not close the menu";
        SpaceManager::shared().setName("", SpaceManager::shared().ordinarySpaces()[1]);
    }
    // F2 on a plain item renames nothing.
    open();
    pressAll({{Qt::Key_End}, {Qt::Key_F2}});
    EXPECT_TRUE(menu().isTracking());
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(row(i)->isEditing());
}

TEST(MenuKeyText, ShortcutsReadAsTheDesktopWritesThem) {
    struct FixedAppearance : platform::Appearance {
        bool isDark() const override { return false; }
        QColor systemColor(platform::SystemColor c, bool d) const override { return platform::standardSystemColor(c, d); }
    } appearance;
    QtMenuPresenter words(appearance, QtMenuPresenter::Options{QtMenuPresenter::WindowKind::plain,
                                                              QtMenuPresenter::KeyText::words, {}});
    QtMenuPresenter symbols(appearance);
    struct Case {
        const char* key;
        std::uint64_t modifiers;
        const char* asWords;
        const char* asSymbols;
    };
    using namespace platform::nsevent;
    const Case cases[] = {
        {",", modifierCommand, "Ctrl+,", "\u2318,"},
        {"q", modifierCommand, "Ctrl+Q", "\u2318Q"},
        {"n", modifierCommand | modifierShift, "Shift+Ctrl+N", "\u21E7\u2318N"},
        {"w", modifierControl | modifierCommand, "Ctrl+W", "\u2303\u2318W"},
        {"", modifierCommand, "", ""},
    };
    for (const auto& c : cases) {
        platform::MenuItem item("Item", [] {}, c.key);
        item.setKeyEquivalentModifierMask(c.modifiers);
        EXPECT_EQ(words.keyEquivalentText(item).toStdString(), c.asWords) << c.asWords;
        EXPECT_EQ(symbols.keyEquivalentText(item).toStdString(), c.asSymbols) << c.asSymbols;
    }
}

// A real desktop's key press read as the program reads keys: the editing keys by their virtual
// codes (so a rename's Escape, Backspace and arrows work), Ctrl as the shortcut key.
TEST(MenuKeyText, ToolkitKeysReadAsTheProgramsKeyCodes) {
    using namespace platform::keycode;
    const std::pair<int, std::uint16_t> keys[] = {
        {Qt::Key_Return, returnKey}, {Qt::Key_Enter, keypadEnter}, {Qt::Key_Escape, escape},
        {Qt::Key_Backspace, deleteBackward}, {Qt::Key_Delete, deleteForward}, {Qt::Key_Left, leftArrow},
        {Qt::Key_Right, rightArrow}, {Qt::Key_Home, home}, {Qt::Key_End, end}, {Qt::Key_Tab, tab},
        {Qt::Key_A, 0}, {Qt::Key_Comma, 0},
    };
    for (auto [qt, code] : keys) EXPECT_EQ(platform::virtualKeyCode(qt), code) << qt;
    using namespace platform::nsevent;
    EXPECT_EQ(platform::modifierFlags(Qt::ControlModifier), modifierCommand);
    EXPECT_EQ(platform::modifierFlags(Qt::MetaModifier), modifierControl);
    EXPECT_EQ(platform::modifierFlags(Qt::ShiftModifier | Qt::AltModifier), modifierShift | modifierOption);
}

}  // namespace
