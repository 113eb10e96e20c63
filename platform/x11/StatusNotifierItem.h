#pragma once
// A status item as a StatusNotifierItem on the session bus, for desktops whose tray is a
// StatusNotifier host (Plasma's panel, swaybar, waybar): the item's icon pictures and tooltip,
// and what the host asks of it (Activate, ContextMenu, SecondaryActivate at a point of the
// screen). The item follows the watcher: it registers when org.kde.StatusNotifierWatcher is on
// the bus, again whenever a watcher appears (a panel started after the program, or restarted),
// and tells when a watcher with a host has it and when that ends.

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace platform::x11 {

class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
    static constexpr const char* itemPath = "/StatusNotifierItem";

    enum class Request { activate, contextMenu, secondaryActivate };
    struct Options {
        QString id;     // the application's id, as hosts group items by it
        QString title;  // the application's name
        // A request from the host at a point of the screen (Qt's screen coordinates; hosts
        // that do not know where send 0,0).
        std::function<void(Request, QPoint)> requested;
        // The watcher answered (a host has the item, or none has), or the watcher went away:
        // called with isShown() after each answer, changed or not.
        std::function<void(bool)> shownChanged;
    };

    // Exports the item on `bus` under a name of its own; false from isExported() when the bus
    // refused it (the item then never shows).
    StatusNotifierItem(QDBusConnection bus, Options options);
    ~StatusNotifierItem() override;

    bool isExported() const { return exported_; }
    // The bus name the item is registered under.
    QString serviceName() const { return service_; }
    // Whether a watcher with a host has taken the item's registration.
    bool isShown() const { return shown_; }
    // Whether a watcher is on the bus and has not answered the registration yet.
    bool isPending() const { return pending_; }

    // The icon's pictures, at the sizes hosts ask for.
    void setIcon(const QIcon& icon);
    void setToolTip(const QString& text);

    // Whether a session bus is known, so that asking for it starts no bus of its own (libdbus
    // launches one for the X display when the address is unset, and it outlives the program).
    static bool sessionBusKnown();

    // For the bus adaptor.
    struct State;
    const State& state() const { return *state_; }
    void request(Request request, int x, int y);

signals:
    void iconChanged();
    void toolTipChanged();

private slots:
    void hostsChanged();

private:
    void watcherAppeared();
    void watcherVanished();
    void registerWithWatcher();
    void askForHost();
    void setShown(bool shown);

    QDBusConnection bus_;
    Options options_;
    std::unique_ptr<State> state_;
    QString service_;
    bool exported_ = false;
    bool shown_ = false;
    bool registered_ = false;  // the present watcher took the registration
    bool pending_ = false;
    // Tells replies to an earlier watcher's registration apart from the present one's.
    unsigned generation_ = 0;
    QDBusServiceWatcher* serviceWatcher_ = nullptr;
};

}  // namespace platform::x11
