#pragma once
// Shows an open menu as a popup window beside its anchor, inside the area it is given (under an
// anchor at the top, above one at the bottom, beside one at a side): item views stacked in
// order, plain items with their title and key equivalent, separators as hairlines; drawn in the
// menu's appearance (or the system's). Keys that reach its window move a highlight over the
// items (Up, Down, Home, End), perform the highlighted one (Return), edit it (F2), close the
// menu (Escape) or perform a key equivalent.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Appearance.h"
#include "platform/Menu.h"

namespace platform::qt {

class MenuFace;

class QtMenuPresenter : public MenuPresenter {
public:
    // How the menu's window meets the window system: a plain frameless window, or a popup that
    // takes the pointer and keyboard and closes at a click anywhere else (a real desktop's).
    // popup: a grabbing popup (X11). focused: a window the window manager manages and gives the
    // keyboard, that closes when it loses it (a click elsewhere) - for a compositor that gives an
    // X popup no keyboard while one of its own windows has it (KWin and mutter through Xwayland).
    enum class WindowKind { plain, popup, focused };
    // The kind for a real desktop: focused where Qt's X display is a Wayland compositor's
    // Xwayland (WAYLAND_DISPLAY set), a popup on X11.
    static WindowKind desktopWindowKind();
    // How key equivalents read: as symbols ("\u2318,") or as words ("Ctrl+,"), the shortcut key
    // being Ctrl on a desktop that writes them so.
    enum class KeyText { symbols, words };

    struct Options {
        WindowKind kind = WindowKind::plain;
        KeyText keyText = KeyText::symbols;
        // Where a frame in global coordinates lies for Qt. None: relative to the top-left corner
        // of the area the menu opens in.
        std::function<QRect(const Rect&)> toQt;
        // Whether the pointer is followed through the menu window's own mouse events (a real
        // desktop's popup sees every movement while it is open): read from the window system
        // once an opening, not once a row.
        bool followsPointer = false;
    };

    explicit QtMenuPresenter(const Appearance& appearance, WindowKind kind = WindowKind::plain);
    QtMenuPresenter(const Appearance& appearance, Options options);
    ~QtMenuPresenter() override;

    void present(Menu& menu, Rect anchor, Rect screen) override;
    void dismiss(Menu& menu) override;
    std::optional<Rect> frame(const Menu& menu) const override;
    std::optional<Rect> frameOfItem(const Menu& menu, std::size_t index) const override;
    QWidget* window(const Menu& menu) const override;
    bool isDark(const Menu& menu) const override;
    void simulateClick(Menu& menu, Point location) override;
    void simulateScroll(Menu& menu, Point location, int steps) override;
    bool isItemVisible(const Menu& menu, std::size_t index) const override;
    std::optional<Point> pointerLocation(const Menu& menu) const override;
    // How far a scrolling menu has scrolled, in points from its top (0 when it fits).
    double scrollOffset(const Menu& menu) const;
    // The item the highlight is on, if any.
    std::optional<std::size_t> highlightedItem(const Menu& menu) const;
    // A key equivalent as this presenter writes it ("" for none).
    QString keyEquivalentText(const MenuItem& item) const;

    // Layout of the popup, in points.
    static constexpr double verticalPadding = 5;
    static constexpr double plainItemHeight = 22;
    static constexpr double separatorHeight = 11;
    static constexpr double sectionHeaderHeight = 20;
    static constexpr int sectionHeaderFontSize = 11;
    static constexpr double minimumWidth = 220;
    static constexpr double cornerRadius = 7;
    // A menu taller than its screen: it ends this far above the screen's bottom, shows arrows of
    // this height where more items lie, and a wheel step or an arrow click moves this far.
    static constexpr double screenMargin = 5;
    static constexpr double scrollArrowHeight = 18;
    static constexpr int scrollStep = 24;

private:
    struct Shown {
        std::unique_ptr<QWidget> window;
        Rect frame;
        std::vector<QWidget*> rows;          // one widget per item, in item order
        std::vector<QPointer<QWidget>> views;  // the items' own views, handed back on dismissal
        std::optional<std::size_t> highlighted;
    };

    bool handleKey(Menu& menu, int key, Qt::KeyboardModifiers modifiers);
    // Shows the item views in the scrolled part that can be seen and hides the others: a long
    // menu has only a screenful of rows shown (and tracking the pointer) at a time.
    void revealRowsInView(const Menu& menu);
    void highlight(Menu& menu, std::optional<std::size_t> index);
    void pointerEntered(Menu& menu, std::size_t index, bool entered);
    // The next item the highlight can stand on, from `from` in `step` (+1 or -1); none for none.
    std::optional<std::size_t> nextSelectable(const Menu& menu, std::optional<std::size_t> from, int step) const;

    const Appearance& appearance_;
    Options options_;
    // Declared before the windows, so that it outlives them: they paint with it.
    std::unique_ptr<MenuFace> face_;
    std::map<const Menu*, Shown> shown_;
    // Windows of dismissed menus; an item's click may still be on the stack when its menu closes.
    std::vector<std::unique_ptr<QWidget>> retired_;
};

}  // namespace platform::qt
