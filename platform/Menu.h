#pragma once
// A menu: plain items (title, font, action, key equivalent), items shown by a custom view,
// separators; a delegate asked to fill the menu right before it opens; a forced appearance.
// A presenter shows an open menu on screen; without one the menu is tracked but not drawn.

#include <QFont>
#include <QWidget>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Geometry.h"

namespace platform {

class Menu;

class MenuItem {
public:
    // Modifier of a key equivalent (NSEventModifierFlagCommand).
    static constexpr std::uint64_t commandModifier = nsevent::modifierCommand;

    MenuItem() = default;
    MenuItem(std::string title, std::function<void()> action, std::string keyEquivalent = {});
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    static std::unique_ptr<MenuItem> separatorItem();
    bool isSeparator() const { return separator_; }
    // A small title over the items that follow it; it has no action and cannot be chosen.
    static std::unique_ptr<MenuItem> sectionHeader(std::string title);
    bool isSectionHeader() const { return sectionHeader_; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // A font attribute over the whole title; none keeps the standard menu font.
    const std::optional<QFont>& titleFont() const { return font_; }
    void setTitleFont(std::optional<QFont> font) { font_ = std::move(font); }

    const std::function<void()>& action() const { return action_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    // The action's name as the program calls it, for traces.
    const std::string& actionName() const { return actionName_; }
    void setActionName(std::string name) { actionName_ = std::move(name); }

    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
    std::uint64_t keyEquivalentModifierMask() const { return keyModifiers_; }
    void setKeyEquivalentModifierMask(std::uint64_t mask) { keyModifiers_ = mask; }

    const std::any& representedObject() const { return represented_; }
    void setRepresentedObject(std::any object) { represented_ = std::move(object); }

    // A custom view replaces the title; the item owns it.
    QWidget* view() const { return view_.get(); }
    void setView(std::unique_ptr<QWidget> view);

    // How an item shown by a custom view is used from the keyboard: the view shows the menu's
    // highlight or not, performs its action (Return), and edits itself in place (F2) when it
    // has something to edit. A custom view without `activate` is passed over by the highlight.
    struct KeyboardUse {
        std::function<void(bool)> highlight;
        std::function<void()> activate;
        std::function<void()> edit;
    };
    const KeyboardUse& keyboardUse() const { return keyboardUse_; }
    void setKeyboardUse(KeyboardUse use) { keyboardUse_ = std::move(use); }

    Menu* menu() const { return menu_; }
    // The item whose view is `view` or one of its ancestors; null for a view outside any menu.
    static MenuItem* enclosingMenuItem(const QWidget* view);

private:
    friend class Menu;
    std::string title_;
    std::optional<QFont> font_;
    std::function<void()> action_;
    std::string actionName_;
    std::string keyEquivalent_;
    std::uint64_t keyModifiers_ = commandModifier;
    std::any represented_;
    std::unique_ptr<QWidget> view_;
    KeyboardUse keyboardUse_;
    Menu* menu_ = nullptr;
    bool separator_ = false;
    bool sectionHeader_ = false;
};

class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    virtual void menuNeedsUpdate(Menu& menu) = 0;
};

// Shows an open menu. The anchor is the rectangle the menu hangs from and `screen` the area it
// stays in (the work area of the anchor's monitor), both in global coordinates.
class MenuPresenter {
public:
    virtual ~MenuPresenter() = default;
    virtual void present(Menu& menu, Rect anchor, Rect screen) = 0;
    virtual void dismiss(Menu& menu) = 0;
    // The on-screen frame of the open menu and of an item, in global coordinates.
    virtual std::optional<Rect> frame(const Menu& menu) const = 0;
    virtual std::optional<Rect> frameOfItem(const Menu& menu, std::size_t index) const = 0;
    // The top-level widget that shows the menu, for pictures of the screen.
    virtual QWidget* window(const Menu& menu) const = 0;
    // Whether the menu is drawn dark (its own appearance, else the system's).
    virtual bool isDark(const Menu& menu) const = 0;
    // The user's click at a point of the open menu (the simulated desktop's pointer).
    virtual void simulateClick(Menu& menu, Point location) = 0;
    // The user's scroll wheel over the open menu: positive steps move towards its end. A menu
    // that fits its screen does not scroll.
    virtual void simulateScroll(Menu& menu, Point location, int steps) {
        (void)menu, (void)location, (void)steps;
    }
    // Whether the item is in the part of a scrolling menu that can be seen and clicked.
    virtual bool isItemVisible(const Menu& menu, std::size_t index) const {
        (void)menu, (void)index;
        return true;
    }
    // Where the pointer is, in global coordinates, as the open menu's window follows it; none
    // when the presenter does not follow it (the system is asked instead).
    virtual std::optional<Point> pointerLocation(const Menu& menu) const {
        (void)menu;
        return std::nullopt;
    }
};

class Menu {
public:
    Menu() = default;
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    MenuDelegate* delegate() const { return delegate_; }
    void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }

    // Forced dark (true) or light (false); none follows the system.
    const std::optional<bool>& appearanceIsDark() const { return dark_; }
    void setAppearance(std::optional<bool> dark) { dark_ = dark; }

    MenuItem& addItem(std::unique_ptr<MenuItem> item);
    void removeAllItems();
    // Empties the menu and hands its items to the caller, who may add them again.
    std::vector<std::unique_ptr<MenuItem>> takeAllItems();
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
    std::size_t numberOfItems() const { return items_.size(); }
    MenuItem* itemAt(std::size_t index) const;
    std::optional<std::size_t> indexOf(const MenuItem& item) const;

    // Asks the delegate to fill the menu, then tracks it (shown by the presenter, if any).
    void popUp(Rect anchor, Rect screen, MenuPresenter* presenter);
    bool isTracking() const { return tracking_; }
    // Closes the menu if it is open.
    void cancelTracking();
    // Selecting a plain item closes the menu, then sends the item's action.
    void performActionForItem(std::size_t index);
    // A key press with the key equivalent's modifiers performs that item; true when one did.
    bool performKeyEquivalent(const InputEvent& event);

    // A global point in the coordinates of a view of this open menu (y down, as views count).
    std::optional<QPointF> convertFromScreen(Point location, const QWidget& view) const;

    // Called when tracking starts (true) and ends (false).
    std::function<void(bool)> onTrackingChanged;
    MenuPresenter* presenter() const { return presenter_; }
    // The pointer as the open menu's presenter follows it, so that every row of a long menu
    // need not ask the window system; none: ask the system.
    std::optional<Point> pointerLocation() const {
        return presenter_ ? presenter_->pointerLocation(*this) : std::nullopt;
    }

private:
    MenuDelegate* delegate_ = nullptr;
    std::optional<bool> dark_;
    std::vector<std::unique_ptr<MenuItem>> items_;
    bool tracking_ = false;
    MenuPresenter* presenter_ = nullptr;
};

}  // namespace platform
