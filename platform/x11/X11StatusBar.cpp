#include "platform/x11/X11StatusBar.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/MenuPlacement.h"
#include "platform/x11/X11Geometry.h"
#include "platform/x11/StatusIcon.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/StatusNotifierItem.h"

namespace platform::x11 {

namespace {

// The item's own bar while no tray runs: above every window, never focused, clickable.
class BarWidget : public QWidget {
public:
    BarWidget(const StatusItem& item, const Appearance& appearance, std::function<void()> clicked)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
          item_(item), appearance_(appearance), clicked_(std::move(clicked)) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setWindowTitle(QCoreApplication::translate("StatusBar", "status item"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        bool dark = appearance_.isDark();
        // Opaque: without a compositor a translucent bar would come out black.
        p.fillRect(rect(), dark ? QColor(30, 30, 32) : QColor(246, 246, 248));
        QRectF face = QRectF(rect()).adjusted(0, 2, 0, -2);
        paintStatusButton(p, face, item_, appearance_.systemColor(SystemColor::label, dark));
        if (item_.menu() && item_.menu()->isTracking()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30));
            p.drawRoundedRect(face, 4, 4);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) clicked_();
    }

private:
    const StatusItem& item_;
    const Appearance& appearance_;
    std::function<void()> clicked_;
};

bool watcherOnSessionBus() {
    if (!StatusNotifierItem::sessionBusKnown()) return false;
    auto* names = QDBusConnection::sessionBus().interface();
    return names && names->isServiceRegistered(QString::fromLatin1(StatusNotifierItem::watcherService));
}

}  // namespace

bool X11StatusBar::qtTrayIconsAreXEmbed() {
    // Qt's choice is made here, before the first icon, with a look at the bus on either side.
    static const bool xembed = [] {
        if (watcherOnSessionBus()) return false;
        QSystemTrayIcon::isSystemTrayAvailable();
        // A watcher that came meanwhile may have been seen: Qt's choice is not known then.
        return !watcherOnSessionBus();
    }();
    return xembed;
}

bool X11StatusBar::xembedTrayAvailable() { return qtTrayIconsAreXEmbed() && QSystemTrayIcon::isSystemTrayAvailable(); }

struct X11StatusBar::Shown {
    std::unique_ptr<StatusItem> item;
    std::unique_ptr<QSystemTrayIcon> icon;  // null where Qt's tray icons are not XEmbed icons
    std::unique_ptr<BarWidget> bar;
    std::unique_ptr<StatusNotifierItem> notifier;
    std::optional<StatusIconLook> look;  // what the tray icon shows now
    bool menuFromBar = false;            // the open menu hangs from the bar
};

std::optional<QDBusConnection> X11StatusBar::sessionNotifierBus() {
    if (!StatusNotifierItem::sessionBusKnown()) return std::nullopt;
    return QDBusConnection::sessionBus();
}

X11StatusBar::X11StatusBar(const Appearance& appearance, std::unique_ptr<MenuPresenter> presenter,
                           X11Connection* connection, std::optional<QDBusConnection> notifierBus)
    : appearance_(appearance), presenter_(std::move(presenter)), connection_(connection),
      notifierBus_(std::move(notifierBus)), context_(std::make_unique<QObject>()) {
    trayAvailable_ = xembedTrayAvailable();
    watchTray();
    if (connection_) {
        // Panels coming, going or moving change the work area. It is read again when next needed.
        const xcb_atom_t workArea = connection_->atom("_NET_WORKAREA");
        propertyListener_ = connection_->addRootPropertyListener([this, workArea](xcb_atom_t changed) {
            if (changed != workArea) return;
            workAreaStale_ = true;
            scheduleRefresh();
        });
    }
    // The bar keeps to the primary screen's work area as panels, screens and sizes change.
    auto follow = [this](QScreen* screen) {
        QObject::connect(screen, &QScreen::availableGeometryChanged, context_.get(), [this] { scheduleRefresh(); });
        QObject::connect(screen, &QScreen::geometryChanged, context_.get(), [this] { scheduleRefresh(); });
    };
    for (auto* screen : QGuiApplication::screens()) follow(screen);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::screenAdded, context_.get(), [this, follow](QScreen* screen) {
            follow(screen);
            scheduleRefresh();
        });
        QObject::connect(app, &QGuiApplication::primaryScreenChanged, context_.get(), [this] { scheduleRefresh(); });
    }
}

X11StatusBar::~X11StatusBar() {
    if (connection_ && listener_) connection_->removeListener(listener_);
    if (connection_ && propertyListener_) connection_->removeListener(propertyListener_);
    for (auto& shown : items_) {
        if (auto* menu = shown->item->menu()) {
            menu->onTrackingChanged = nullptr;
            menu->cancelTracking();
        }
        shown->item->onChange = nullptr;
    }
    context_.reset();  // no deferred call runs on a half-destroyed bar
}

StatusItem& X11StatusBar::statusItem(double length) {
    auto shown = std::make_unique<Shown>();
    shown->item = std::make_unique<StatusItem>(length);
    StatusItem* item = shown->item.get();
    if (qtTrayIconsAreXEmbed()) {
        shown->icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(shown->icon.get(), &QSystemTrayIcon::activated, context_.get(),
                         [this, item](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context ||
                                 reason == QSystemTrayIcon::MiddleClick)
                                 click(*item);
                         });
    }
    shown->bar = std::make_unique<BarWidget>(*item, appearance_, [this, item] { click(*item); });
    if (notifierBus_) {
        StatusNotifierItem::Options options;
        options.id = QStringLiteral("zonelet");
        options.title = QCoreApplication::applicationName();
        options.requested = [this, item](StatusNotifierItem::Request, QPoint at) { notifierRequested(*item, at); };
        // Deferred: the watcher's answer may come while the bar is busy with the item.
        options.shownChanged = [this](bool) { QTimer::singleShot(0, context_.get(), [this] { placeAll(); }); };
        shown->notifier = std::make_unique<StatusNotifierItem>(*notifierBus_, std::move(options));
    }
    item->onChange = [this] { scheduleRefresh(); };
    items_.push_back(std::move(shown));
    refresh(*items_.back());
    place(*items_.back());
    return *item;
}

X11StatusBar::Shown* X11StatusBar::find(const StatusItem& item) const {
    for (auto& shown : items_)
        if (shown->item.get() == &item) return shown.get();
    return nullptr;
}

X11StatusBar::Place X11StatusBar::placeOf(const StatusItem& item) const {
    auto* shown = find(item);
    // While the watcher has not answered yet the item is nowhere, rather than in two places.
    if (shown && shown->notifier && (shown->notifier->isShown() || shown->notifier->isPending()))
        return Place::notifier;
    return trayAvailable_ && shown && shown->icon ? Place::tray : Place::bar;
}

StatusNotifierItem* X11StatusBar::notifierItem(const StatusItem& item) const {
    auto* shown = find(item);
    return shown ? shown->notifier.get() : nullptr;
}

QSystemTrayIcon* X11StatusBar::trayIcon(const StatusItem& item) const {
    auto* shown = find(item);
    return shown ? shown->icon.get() : nullptr;
}

QWidget* X11StatusBar::barWindow(const StatusItem& item) const {
    auto* shown = find(item);
    return shown ? shown->bar.get() : nullptr;
}

void X11StatusBar::scheduleRefresh() {
    // The program sets a title, its colours and a width one after the other: draw them once.
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, context_.get(), [this] { refreshNow(); });
}

void X11StatusBar::refreshNow() {
    refreshPending_ = false;
    for (auto& shown : items_) refresh(*shown);
}

void X11StatusBar::refresh(Shown& shown) {
    const StatusItem& item = *shown.item;
    QColor text = appearance_.systemColor(SystemColor::label);
    auto look = statusIconLook(item, text);
    if (look != shown.look) {
        QIcon icon = statusIcon(look);
        if (shown.icon) shown.icon->setIcon(icon);
        if (shown.notifier) shown.notifier->setIcon(icon);
        shown.look = std::move(look);
    }
    QString tip = statusToolTip(item);
    if (shown.icon && tip != shown.icon->toolTip()) shown.icon->setToolTip(tip);
    if (shown.notifier) shown.notifier->setToolTip(tip);

    // The bars line up leftwards from the top right corner, the first item rightmost.
    QRect area = primaryWorkArea();
    int right = area.x() + area.width();
    for (auto& other : items_) {
        int width = static_cast<int>(std::ceil(statusItemWidth(*other->item, thickness())));
        width = std::max(width, 1);
        if (other.get() == &shown) {
            shown.bar->setGeometry(right - width, area.y(), width, static_cast<int>(thickness()));
            break;
        }
        right -= width;
    }
    shown.bar->update();
}

void X11StatusBar::place(Shown& shown) {
    auto where = placeOf(*shown.item);
    if (shown.icon) shown.icon->setVisible(where == Place::tray);
    shown.bar->setVisible(where == Place::bar);
    if (where == Place::bar) shown.bar->raise();
}

void X11StatusBar::placeAll() {
    trayAvailable_ = xembedTrayAvailable();
    for (auto& shown : items_) {
        place(*shown);
        // A menu hanging from a bar that went away closes with it; one the host opened at its
        // point stays (the host may ask as soon as it has the item, before the bar went).
        if (shown->menuFromBar && !shown->bar->isVisible())
            if (auto* menu = shown->item->menu()) menu->cancelTracking();
    }
}

void X11StatusBar::notifierRequested(StatusItem& item, QPoint at) {
    auto* menu = item.menu();
    if (!menu) return;
    // Each request opens the menu, or closes it when it is open, as a click on an icon does.
    if (menu->isTracking()) {
        menu->cancelTracking();
        return;
    }
    // A host that does not know where its icon is sends 0,0: the menu opens at the pointer.
    if (at == QPoint(0, 0)) at = QCursor::pos();
    popUpMenu(item, toGlobal(QPointF(at)));
}

void X11StatusBar::trayAvailabilityChanged() {
    bool available = xembedTrayAvailable();
    watchTray();
    if (available == trayAvailable_) return;
    trayAvailable_ = available;
    for (auto& shown : items_) {
        if (placeOf(*shown->item) == Place::notifier) continue;
        if (auto* menu = shown->item->menu()) menu->cancelTracking();
        place(*shown);
    }
}

void X11StatusBar::watchTray() {
    if (!connection_) return;
    auto* c = connection_->connection();
    xcb_atom_t selection = connection_->atom("_NET_SYSTEM_TRAY_S" + std::to_string(connection_->screenNumber()));
    xcb_atom_t manager = connection_->atom("MANAGER");
    // The tray's owner window going away ends the tray: ask to hear of it.
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    trayOwner_ = reply ? reply->owner : 0;
    std::free(reply);
    if (trayOwner_) {
        std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, trayOwner_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    if (listener_) return;
    // A new tray announces itself with MANAGER on the root (Qt selects structure events there).
    connection_->addRootEventMask(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    listener_ = connection_->addListener([this, selection, manager](const xcb_generic_event_t& event) {
        int type = event.response_type & 0x7f;
        bool trayCame = false, trayWent = false;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            trayCame = message.type == manager && message.format == 32 && message.data.data32[1] == selection;
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            trayWent = trayOwner_ && destroyed.window == trayOwner_;
        }
        // Qt updates its own view of the tray after this filter: ask once it has.
        if (trayCame || trayWent) QTimer::singleShot(0, context_.get(), [this] { trayAvailabilityChanged(); });
        return false;
    });
}

std::optional<QRect> X11StatusBar::desktopWorkArea() {
    if (!connection_) return std::nullopt;
    if (workAreaStale_) {
        workAreaStale_ = false;
        auto bytes = connection_->rootBytes(connection_->atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
        auto current = connection_->rootCardinal(connection_->atom("_NET_CURRENT_DESKTOP"));
        desktopWorkArea_ = bytes ? x11::desktopWorkArea(*bytes, current.value_or(0)) : std::nullopt;
    }
    return desktopWorkArea_;
}

QRect X11StatusBar::workAreaOf(const QScreen& screen, const std::optional<std::vector<QRect>>& usable) {
    if (usable) return monitorWorkArea(screen.availableGeometry(), *usable, screen.devicePixelRatio());
    return monitorWorkArea(screen.availableGeometry(), desktopWorkArea(), screen.devicePixelRatio());
}

std::vector<MonitorArea> X11StatusBar::monitorAreas() {
    const QRect primary = primaryScreenGeometry();
    std::optional<std::vector<QRect>> usable;
    if (usableAreas_) usable = usableAreas_();
    std::vector<MonitorArea> areas;
    for (auto* screen : QGuiApplication::screens())
        areas.push_back({toGlobal(screen->geometry(), primary), toGlobal(workAreaOf(*screen, usable), primary)});
    return areas;
}

QRect X11StatusBar::primaryWorkArea() {
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen) return QRect(0, 0, 1280, 800);
    std::optional<std::vector<QRect>> usable;
    if (usableAreas_) usable = usableAreas_();
    return workAreaOf(*screen, usable);
}

Rect X11StatusBar::anchorFor(const Shown& shown) const {
    QRect primary = primaryScreenGeometry();
    auto where = placeOf(*shown.item);
    if (where == Place::bar) return toGlobal(shown.bar->geometry(), primary);
    if (where == Place::notifier) {
        Point pointer = toGlobal(QCursor::pos(), primary);
        return Rect{pointer.x, pointer.y, 1, 1};
    }
    QRect geometry = shown.icon ? shown.icon->geometry() : QRect();
    if (geometry.isValid() && !geometry.isEmpty()) return toGlobal(geometry, primary);
    // A tray that does not tell where its icon is: the menu opens at the pointer.
    Point pointer = toGlobal(QCursor::pos(), primary);
    return Rect{pointer.x, pointer.y, 1, 1};
}

void X11StatusBar::click(StatusItem& item) {
    auto* shown = find(item);
    auto* menu = item.menu();
    if (!shown || !menu) return;
    if (menu->isTracking()) {
        menu->cancelTracking();
        return;
    }
    for (auto& other : items_)
        if (auto* open = other->item->menu(); open && open != menu) open->cancelTracking();
    Rect anchor = anchorFor(*shown);
    BarWidget* bar = shown->bar.get();
    shown->menuFromBar = placeOf(item) == Place::bar;
    menu->onTrackingChanged = [bar](bool) { bar->update(); };
    menu->popUp(anchor, workAreaFor(anchor, monitorAreas(), anchor), presenter_.get());
}

bool X11StatusBar::popUpMenu(StatusItem& item, Point location) {
    auto* shown = find(item);
    auto* menu = item.menu();
    if (!shown || !menu) return false;
    for (auto& other : items_)
        if (auto* open = other->item->menu()) open->cancelTracking();
    // Inside the work area of the pointer's monitor, on the side of the pointer with room.
    Rect anchor{location.x, location.y, 1, 1};
    BarWidget* bar = shown->bar.get();
    shown->menuFromBar = false;
    menu->onTrackingChanged = [bar](bool) { bar->update(); };
    menu->popUp(anchor, workAreaFor(anchor, monitorAreas(), anchor), presenter_.get());
    return true;
}

}  // namespace platform::x11
