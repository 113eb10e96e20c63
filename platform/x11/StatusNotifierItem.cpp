/*
 * Offers one status item to the desktop's tray over D-Bus. The constructor claims a bus name,
 * exports the adaptor and registers with the watcher, now or whenever one appears; the watcher is
 * then asked whether a host is there to display the item, and the answer reaches the program
 * through setShown and its callback. Calls to the watcher are asynchronous, and a shared
 * generation counter discards answers that belong to an earlier watcher. In the other direction,
 * setIcon and setToolTip store new state and signal the change, and a host's clicks come back
 * through request.
 */
#include "platform/x11/StatusNotifierItem.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QList>
#include <QtEndian>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/x11/StatusIcon.h"

// The item's pictures and tooltip as the StatusNotifierItem interface carries them:
// a(iiay) is a list of (width, height, ARGB32 pixels in network byte order).
struct SniPixmap {
    int width = 0;
    int height = 0;
    // Holds width * height * 4 bytes, row after row without gaps.
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};
// Lets the types be stored in a QVariant, which is how the adaptor's properties are read. Sending
// them over D-Bus also needs registerTypes.
Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniPixmaps)
Q_DECLARE_METATYPE(SniToolTip)

QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& p) {
    arg.beginStructure();
    // The order of the fields is the wire format (iiay); the reading operator below has to follow
    // the same order.
    arg << p.width << p.height << p.argb;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& p) {
    arg.beginStructure();
    arg >> p.width >> p.height >> p.argb;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& t) {
    arg.beginStructure();
    // Gives the signature (sa(iiay)ss). The pictures are written through the operator for
    // SniPixmap above.
    arg << t.iconName << t.pixmaps << t.title << t.text;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& t) {
    arg.beginStructure();
    arg >> t.iconName >> t.pixmaps >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

namespace platform::x11 {

namespace {
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
}  // namespace

// What the exported properties report. The adaptor reads it afresh at each request, so a change
// here is visible to the next host that asks.
struct StatusNotifierItem::State {
    QString id, title;
    SniPixmaps pixmaps;
    QString toolTip;
};

namespace {

// The exported interface: properties, the host's requests, the change signals.
class ItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(SniPixmaps OverlayIconPixmap READ none)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(SniPixmaps AttentionIconPixmap READ none)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    explicit ItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), item_(item) {
        // The item's signals have other names than the ones on the bus, so they are connected by
        // hand below instead of being relayed by name.
        setAutoRelaySignals(false);
        connect(item, &StatusNotifierItem::iconChanged, this, &ItemAdaptor::NewIcon);
        connect(item, &StatusNotifierItem::toolTipChanged, this, &ItemAdaptor::NewToolTip);
    }
    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return item_->state().id; }
    QString title() const { return item_->state().title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    SniPixmaps iconPixmap() const { return item_->state().pixmaps; }
    SniPixmaps none() const { return {}; }
    // Only the title is filled: no icon name, no pictures and no further text.
    SniToolTip toolTip() const { return {QString(), {}, item_->state().toolTip, QString()}; }
    // The item has its own menu, opened on Activate: the host offers none of its own.
    bool itemIsMenu() const { return false; }
    // A D-Bus object path may not be empty, so having no menu is expressed by a path too.
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public slots:
    void Activate(int x, int y) { item_->request(StatusNotifierItem::Request::activate, x, y); }
    void ContextMenu(int x, int y) { item_->request(StatusNotifierItem::Request::contextMenu, x, y); }
    void SecondaryActivate(int x, int y) { item_->request(StatusNotifierItem::Request::secondaryActivate, x, y); }
    // Accepted and ignored, so that a host that scrolls over the item gets a normal reply and not
    // an unknown method error.
    void Scroll(int, const QString&) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    // Not owned: the item is this adaptor's QObject parent and deletes it.
    StatusNotifierItem* item_;
};

void registerTypes() {
    // The initializer of a static local runs once, so each further item passes through without
    // registering again.
    static bool done = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    (void)done;
}

}  // namespace

// Tells whether a session bus can be expected without connecting to one: either its address is
// set, or the runtime folder holds an entry named "bus". An unreadable folder counts as no bus,
// since the error code overload of exists does not throw.
bool StatusNotifierItem::sessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, Options options)
    : bus_(std::move(bus)), options_(std::move(options)), state_(std::make_unique<State>()) {
    // Comes before the object is exported, because Qt can only marshal property types it has been
    // told about.
    registerTypes();
    state_->id = options_.id;
    state_->title = options_.title;
    static unsigned serial = 0;
    // The process id separates programs and the serial separates items within one: the second item
    // of process 4711 ends in "-4711-2".
    service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++serial);
    // Without a bus the item still exists and accepts icons and tooltips, but it is not exported
    // and no watcher is looked for.
    if (!bus_.isConnected()) return;
    // As a child of the item the adaptor is found by ExportAdaptors below, so it has to exist by
    // then.
    new ItemAdaptor(this);
    // One object per name: every item has a name of its own, so the path can be the usual one.
    exported_ = bus_.registerService(service_) && bus_.registerObject(itemPath, this, QDBusConnection::ExportAdaptors);
    if (!exported_) return;
    serviceWatcher_ = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                              QDBusServiceWatcher::WatchForRegistration |
                                                  QDBusServiceWatcher::WatchForUnregistration,
                                              this);
    // Stays connected for the item's life, so a tray that starts later or restarts gets the item
    // as well.
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { watcherAppeared(); });
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { watcherVanished(); });
    // A host that comes or goes while the watcher stays.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus_.connect(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                     QString::fromLatin1(kWatcherInterface), QString::fromLatin1(signal), this, SLOT(hostsChanged()));
    // A watcher that is already running causes no serviceRegistered signal, so it has to be looked
    // for once here.
    if (auto* names = bus_.interface(); names && names->isServiceRegistered(QString::fromLatin1(watcherService)))
        registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    // Unless both name and object were registered, the item does not withdraw anything.
    if (!exported_) return;
    bus_.unregisterObject(itemPath);
    bus_.unregisterService(service_);
}

void StatusNotifierItem::watcherAppeared() { registerWithWatcher(); }

void StatusNotifierItem::watcherVanished() {
    // Makes answers still under way stale. Otherwise a late one could report the item as shown
    // after its watcher has gone.
    ++generation_;
    registered_ = false;
    setShown(false);
}

void StatusNotifierItem::hostsChanged() {
    // Before registration has succeeded there is no need to ask: its reply does so itself.
    if (registered_) askForHost();
}

void StatusNotifierItem::registerWithWatcher() {
    // Each registration gets a number that its reply must still match. If a call carries 5, a
    // vanishing watcher makes it 6 and the next registration 7, so the reply to 5 is dropped.
    unsigned generation = ++generation_;
    registered_ = false;
    pending_ = true;
    auto call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                                               QString::fromLatin1(kWatcherInterface),
                                               QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    // Never waited for: the watcher may be slow, or be this very process in a test.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* done) {
        // Placed before the early returns, so that the call object is released on each of them.
        done->deleteLater();
        if (generation != generation_) return;
        // registered_ stays false, so later host changes are ignored until a watcher appears
        // again.
        if (done->isError()) return setShown(false);
        registered_ = true;
        askForHost();
    });
}

void StatusNotifierItem::askForHost() {
    // Taken over, not raised: a question belongs to the registration it follows, and several may
    // be open at once without cancelling each other.
    unsigned generation = generation_;
    auto call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                                               QString::fromLatin1(kPropertiesInterface), QStringLiteral("Get"));
    call << QString::fromLatin1(kWatcherInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (generation != generation_) return;
        QDBusPendingReply<QDBusVariant> reply = *done;
        // A watcher that does not say took the item all the same.
        setShown(reply.isError() || reply.value().variant().toBool());
    });
}

// The end of each attempt, whether it succeeded or not. Both fields are set before the callback
// runs, so code called from there finds the new state. The callback is also called when the value
// is the same as before.
void StatusNotifierItem::setShown(bool shown) {
    pending_ = false;
    shown_ = shown;
    if (options_.shownChanged) options_.shownChanged(shown);
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
    SniPixmaps pixmaps;
    for (int size : statusIconSizes) {
        // The ratio of 1.0 makes the size count in real pixels. The conversion undoes the
        // premultiplied alpha the icon is painted with.
        QImage image = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        // A 22 by 22 picture takes 1936 bytes. They may start uninitialized because the loop below
        // writes each of them.
        SniPixmap p{image.width(), image.height(), QByteArray(image.width() * image.height() * 4, Qt::Uninitialized)};
        auto* out = reinterpret_cast<uchar*>(p.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // Puts alpha first on any machine: the pixel 0xFF102030 becomes the bytes FF 10 20 30.
            for (int x = 0; x < image.width(); ++x, out += 4) qToBigEndian<quint32>(line[x], out);
        }
        pixmaps.push_back(std::move(p));
    }
    // Stored before the signal goes out, since a host answers the signal by reading the property.
    // Unlike the tooltip, an icon is not compared with the last one, so each call signals.
    state_->pixmaps = std::move(pixmaps);
    emit iconChanged();
}

void StatusNotifierItem::setToolTip(const QString& text) {
    // An unchanged text sends no signal and spares the hosts another read.
    if (text == state_->toolTip) return;
    state_->toolTip = text;
    emit toolTipChanged();
}

void StatusNotifierItem::request(Request request, int x, int y) {
    // The coordinates are passed on as the host sent them.
    if (options_.requested) options_.requested(request, QPoint(x, y));
}

}  // namespace platform::x11

#include "StatusNotifierItem.moc"
