#pragma once
// The status bar on an X11 desktop. Each item is a tray icon showing the item's button as a
// small square: a StatusNotifierItem of its own while a StatusNotifier watcher with a host is
// on the session bus (it follows a watcher that comes later or comes back), else an XEmbed tray
// icon through QSystemTrayIcon (only where Qt's tray icons are XEmbed icons: never a second
// StatusNotifierItem of Qt's beside the item's own); while no tray runs it is a
// small always-on-top bar of its own at the top right of the primary screen, as wide as its
// title, so that the item is always somewhere (it follows that work area as panels and screens
// change). A tray that appears or goes later is followed. A click on the icon or the bar opens
// the item's own menu beside it, inside the work area of its monitor (at the pointer when the
// tray does not tell where its icon is); the tray's own menus are never used.

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Appearance.h"
#include "platform/MenuPlacement.h"
#include "platform/StatusBar.h"
#include "platform/x11/StatusIcon.h"

class QScreen;
class QSystemTrayIcon;
class QWidget;

namespace platform::x11 {

class X11Connection;
class StatusNotifierItem;

class X11StatusBar : public StatusBar {
public:
    // `connection` (may be null) tells when a tray comes or goes; `notifierBus` is where a
    // StatusNotifier watcher is looked for (none: the item is never a StatusNotifierItem).
    X11StatusBar(const Appearance& appearance, std::unique_ptr<MenuPresenter> presenter,
                 X11Connection* connection = nullptr,
                 std::optional<QDBusConnection> notifierBus = sessionNotifierBus());
    // The session bus, when one is known (asking for an unknown one would start a bus).
    static std::optional<QDBusConnection> sessionNotifierBus();
    ~X11StatusBar() override;
    X11StatusBar(const X11StatusBar&) = delete;
    X11StatusBar& operator=(const X11StatusBar&) = delete;

    StatusItem& statusItem(double length) override;
    double thickness() const override { return 24; }
    bool popUpMenu(StatusItem& item, Point location) override;

    enum class Place { notifier, tray, bar };
    Place placeOf(const StatusItem& item) const;
    // The item's XEmbed tray icon (null where Qt's tray icons are not XEmbed icons).
    QSystemTrayIcon* trayIcon(const StatusItem& item) const;
    QWidget* barWindow(const StatusItem& item) const;
    // The item's StatusNotifierItem (null without a bus to put it on).
    StatusNotifierItem* notifierItem(const StatusItem& item) const;
    MenuPresenter* presenter() const { return presenter_.get(); }

    // What a click on the item's icon or bar does: opens its menu, or closes it when open.
    void click(StatusItem& item);
    // Asks again whether a tray runs, and moves every item there or into its bar.
    void trayAvailabilityChanged();
    // Where the window manager says itself what part of each monitor its bars leave (i3's and
    // sway's workspaces, in device pixels), that instead of _NET_WORKAREA; asked at each use.
    void setUsableAreas(std::function<std::vector<QRect>()> usable) { usableAreas_ = std::move(usable); }

    // Redraws every item now (changes are otherwise drawn on the next turn of the event loop).
    void refreshNow();

    // Whether Qt's tray icons are XEmbed icons in this process. Qt decides once per process, at
    // its first tray icon: StatusNotifierItems of its own when a watcher with a host was on the
    // session bus then (they would stand beside this bar's own, and open the menu at the
    // pointer), else XEmbed icons. False also when a watcher came while Qt decided.
    static bool qtTrayIconsAreXEmbed();

private:
    // Whether an XEmbed tray runs, where Qt's tray icons are XEmbed icons.
    static bool xembedTrayAvailable();
    struct Shown;
    Shown* find(const StatusItem& item) const;
    void scheduleRefresh();
    void refresh(Shown& shown);
    void place(Shown& shown);
    void watchTray();
    Rect anchorFor(const Shown& shown) const;
    void notifierRequested(StatusItem& item, QPoint at);
    void placeAll();
    // Each monitor and the part of it the panels leave free.
    std::vector<MonitorArea> monitorAreas();
    // The primary screen's part of it, in Qt's coordinates.
    QRect primaryWorkArea();
    // A screen's work area: its part of the usable areas when given, else of _NET_WORKAREA.
    QRect workAreaOf(const QScreen& screen, const std::optional<std::vector<QRect>>& usable);
    // _NET_WORKAREA (the entry of the desktop current when it was read), read again after it changed.
    std::optional<QRect> desktopWorkArea();

    const Appearance& appearance_;
    std::unique_ptr<MenuPresenter> presenter_;
    X11Connection* connection_;
    std::optional<QDBusConnection> notifierBus_;
    std::unique_ptr<QObject> context_;  // owns the Qt connections and deferred calls
    std::vector<std::unique_ptr<Shown>> items_;

    bool trayAvailable_ = false;
    bool refreshPending_ = false;
    std::uint32_t trayOwner_ = 0;
    int listener_ = 0;
    int propertyListener_ = 0;
    bool workAreaStale_ = true;
    std::optional<QRect> desktopWorkArea_;
    std::function<std::vector<QRect>()> usableAreas_;
};

}  // namespace platform::x11
