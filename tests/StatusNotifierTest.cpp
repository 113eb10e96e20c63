// The status item as a StatusNotifierItem, on a private session bus (a dbus-daemon of the
// test's own, stopped by its pid) with a small StatusNotifier watcher of the test's own on a
// second connection: a watcher that comes after the item, goes and comes back; what the host
// reads of the item; the host's Activate at a point, near every edge of the screen, opening
// the item's menu inside the screen; and, in a process of its own on a private X server, one
// item only, with the watcher there at the start or coming later.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include "EventLoopWait.h"
#include "platform/Appearance.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/qt/QtMenuPresenter.h"
#include "platform/x11/StatusNotifierItem.h"
#include "platform/x11/X11Geometry.h"
#include "platform/x11/X11StatusBar.h"

using testing_support::processEventsUntil;

// The watcher's side of the interface: it takes items and has a host when told to.
class TestWatcher : public QObject {
    Q_OBJECT
public:
    QStringList items;
    bool hostRegistered = true;
    // A host that asks the item for its menu as soon as the item registers, before the
    // registration is answered.
    std::optional<QPoint> activateOnRegister;
    QString connectionName;
};

class TestWatcherAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit TestWatcherAdaptor(TestWatcher* watcher) : QDBusAbstractAdaptor(watcher), watcher_(watcher) {}
    QStringList registeredItems() const { return watcher_->items; }
    bool isHostRegistered() const { return watcher_->hostRegistered; }
    int protocolVersion() const { return 0; }
public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        watcher_->items.removeAll(service);
        watcher_->items.push_back(service);
        emit StatusNotifierItemRegistered(service);
        if (auto at = watcher_->activateOnRegister) {
            auto call = QDBusMessage::createMethodCall(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                                       "Activate");
            call << at->x() << at->y();
            QDBusConnection(watcher_->connectionName).asyncCall(call);
        }
    }
    void RegisterStatusNotifierHost(const QString&) {}
signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    TestWatcher* watcher_;
};

namespace {

using platform::StatusItem;
using platform::x11::StatusNotifierItem;
using platform::x11::X11StatusBar;

class FixedAppearance : public platform::Appearance {
public:
    bool isDark() const override { return false; }
    QColor systemColor(platform::SystemColor c, bool d) const override { return platform::standardSystemColor(c, d); }
};

class StatusNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(dir.isValid());
        daemon.setProgram("dbus-daemon");
        daemon.setArguments({"--session", "--nofork", "--print-address=1", "--address=unix:dir=" + dir.path()});
        daemon.start();
        ASSERT_TRUE(daemon.waitForStarted(5000));
        ASSERT_TRUE(processEventsUntil([&] {
            daemon.waitForReadyRead(20);
            address += QString::fromUtf8(daemon.readAllStandardOutput());
            return address.contains('\n');
        })) << "the bus did not start";
        address = address.trimmed();
        static int serial = 0;
        itemName = QStringLiteral("item-%1").arg(++serial);
        itemBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, itemName));
        ASSERT_TRUE(itemBus->isConnected());
    }
    void TearDown() override {
        stopWatcher();
        bar.reset();
        item.reset();
        if (itemBus) QDBusConnection::disconnectFromBus(itemName);
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();  // QProcess ends its own child, by its pid
            daemon.waitForFinished(5000);
        }
    }

    // A watcher on a connection of its own, under the well-known name.
    void startWatcher(bool withHost = true, std::optional<QPoint> activateOnRegister = {}) {
        static int serial = 0;
        watcherName = QStringLiteral("watcher-%1").arg(++serial);
        auto connection = QDBusConnection::connectToBus(address, watcherName);
        ASSERT_TRUE(connection.isConnected());
        watcher = std::make_unique<TestWatcher>();
        watcher->hostRegistered = withHost;
        watcher->activateOnRegister = activateOnRegister;
        watcher->connectionName = watcherName;
        new TestWatcherAdaptor(watcher.get());
        ASSERT_TRUE(connection.registerObject("/StatusNotifierWatcher", watcher.get(), QDBusConnection::ExportAdaptors));
        ASSERT_TRUE(connection.registerService(StatusNotifierItem::watcherService));
    }
    void stopWatcher() {
        if (!watcher) return;
        QDBusConnection::disconnectFromBus(watcherName);
        watcher.reset();
    }
    QDBusConnection watcherBus() const { return QDBusConnection(watcherName); }

    // A property of the item, read by the host over the bus.
    QVariant itemProperty(const QString& service, const char* name) {
        auto call = QDBusMessage::createMethodCall(service, StatusNotifierItem::itemPath,
                                                   "org.freedesktop.DBus.Properties", "Get");
        call << QString(StatusNotifierItem::itemInterface) << QString(name);
        auto pending = watcherBus().asyncCall(call);
        processEventsUntil([&] { return pending.isFinished(); });
        auto reply = pending.reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    // A request of the host to the item, answered before this returns.
    void callItem(const QString& service, const char* method, int x, int y) {
        auto call = QDBusMessage::createMethodCall(service, StatusNotifierItem::itemPath,
                                                   StatusNotifierItem::itemInterface, method);
        call << x << y;
        auto pending = watcherBus().asyncCall(call);
        ASSERT_TRUE(processEventsUntil([&] { return pending.isFinished(); }));
        ASSERT_FALSE(pending.isError()) << pending.error().message().toStdString();
    }

    static platform::Menu& addMenu(StatusItem& item) {
        auto menu = std::make_unique<platform::Menu>();
        for (const char* title : {"Mail", "Code", "Web", "Chat", "Quit Zonelet"})
            menu->addItem(std::make_unique<platform::MenuItem>(title, [] {}, ""));
        item.setMenu(std::move(menu));
        return *item.menu();
    }

    QTemporaryDir dir;
    QProcess daemon;
    QString address, itemName, watcherName;
    std::unique_ptr<QDBusConnection> itemBus;
    std::unique_ptr<TestWatcher> watcher;
    std::unique_ptr<StatusNotifierItem> item;
    FixedAppearance appearance;
    std::unique_ptr<X11StatusBar> bar;
};

TEST_F(StatusNotifierTest, AWatcherThatComesLaterOrComesBackTakesTheItem) {
    int answers = 0;
    StatusNotifierItem::Options options;
    options.id = "zonelet";
    options.shownChanged = [&](bool) { ++answers; };
    item = std::make_unique<StatusNotifierItem>(*itemBus, options);
    ASSERT_TRUE(item->isExported());
    // No watcher yet: nowhere, and not waiting.
    QCoreApplication::processEvents();
    EXPECT_FALSE(item->isShown());
    EXPECT_FALSE(item->isPending());

    startWatcher();
    ASSERT_TRUE(processEventsUntil([&] { return item->isShown(); })) << "the late watcher was not followed";
    EXPECT_EQ(watcher->items, QStringList{item->serviceName()});
    EXPECT_EQ(itemProperty(item->serviceName(), "Id").toString(), "zonelet");
    EXPECT_EQ(itemProperty(item->serviceName(), "Status").toString(), "Active");

    // The watcher goes (the panel quits): the item says so.
    stopWatcher();
    EXPECT_TRUE(processEventsUntil([&] { return !item->isShown(); })) << "the watcher left, the item still shown";
    // And comes back (the panel restarts): the item registers with the new one.
    startWatcher();
    EXPECT_TRUE(processEventsUntil([&] { return item->isShown(); })) << "the returning watcher was not followed";
    EXPECT_EQ(watcher->items, QStringList{item->serviceName()});

    // A watcher without a host shows nothing: the item is not shown there.
    stopWatcher();
    ASSERT_TRUE(processEventsUntil([&] { return !item->isShown(); }));
    int before = answers;
    startWatcher(false);
    ASSERT_TRUE(processEventsUntil([&] { return answers > before && !item->isPending(); }));
    EXPECT_FALSE(item->isShown());
    EXPECT_EQ(watcher->items, QStringList{item->serviceName()});
}

TEST_F(StatusNotifierTest, TheHostReadsTheIconPicturesAndTheToolTip) {
    startWatcher();
    item = std::make_unique<StatusNotifierItem>(*itemBus, StatusNotifierItem::Options{"zonelet", "Zonelet", {}, {}});
    QImage red(22, 22, QImage::Format_ARGB32);
    red.fill(QColor(200, 20, 30));
    item->setIcon(QIcon(QPixmap::fromImage(red)));
    item->setToolTip("Desktop 3");
    ASSERT_TRUE(processEventsUntil([&] { return item->isShown(); }));

    // Read through a const argument: its other begin/end calls are the writing ones.
    const auto pixmaps = itemProperty(item->serviceName(), "IconPixmap").value<QDBusArgument>();
    bool found = false;
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int w = 0, h = 0;
        QByteArray bytes;
        pixmaps.beginStructure();
        pixmaps >> w >> h >> bytes;
        pixmaps.endStructure();
        ASSERT_EQ(bytes.size(), w * h * 4) << w << "x" << h;
        if (w != 22) continue;
        found = true;
        // ARGB, most significant byte first.
        auto first = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()));
        EXPECT_EQ(first, 0xffc8141eu);
    }
    pixmaps.endArray();
    EXPECT_TRUE(found) << "no 22-pixel picture";

    const auto tip = itemProperty(item->serviceName(), "ToolTip").value<QDBusArgument>();
    QString iconName, title, text;
    tip.beginStructure();
    tip >> iconName;
    tip.beginArray();
    while (!tip.atEnd()) {
        int w, h;
        QByteArray b;
        tip.beginStructure();
        tip >> w >> h >> b;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    EXPECT_EQ(title, "Desktop 3");
}

// The bar's item on a desktop with a watcher: a StatusNotifierItem, neither the fallback bar nor
// Qt's tray icon; the host's requests at a point near each edge and corner of the screen open
// the menu there, inside the screen; a second request closes it. When the watcher goes the
// fallback bar comes back, and goes again when a watcher returns.
TEST_F(StatusNotifierTest, ActivateAtAPointOpensTheMenuThereInsideTheScreen) {
    bar = std::make_unique<X11StatusBar>(appearance, std::make_unique<platform::qt::QtMenuPresenter>(appearance),
                                         nullptr, *itemBus);
    auto& statusItem = bar->statusItem(StatusItem::variableLength);
    statusItem.button()->setTitle("Desktop 1");
    auto& menu = addMenu(statusItem);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(bar->placeOf(statusItem), X11StatusBar::Place::bar);
    EXPECT_TRUE(bar->barWindow(statusItem)->isVisible());

    startWatcher();
    auto* notifier = bar->notifierItem(statusItem);
    ASSERT_NE(notifier, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return bar->placeOf(statusItem) == X11StatusBar::Place::notifier; }))
        << "the watcher that came was not used";
    ASSERT_TRUE(processEventsUntil([&] { return !bar->barWindow(statusItem)->isVisible(); }))
        << "the fallback bar stayed";
    auto* qtIcon = bar->trayIcon(statusItem);
    EXPECT_TRUE(!qtIcon || !qtIcon->isVisible());
    EXPECT_EQ(watcher->items, QStringList{notifier->serviceName()});

    QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint points[] = {
        {screen.left() + 2, screen.top() + 2},     {screen.center().x(), screen.top() + 1},
        {screen.right() - 2, screen.top() + 2},    {screen.right() - 1, screen.center().y()},
        {screen.right() - 2, screen.bottom() - 2}, {screen.center().x(), screen.bottom() - 1},
        {screen.left() + 2, screen.bottom() - 2},  {screen.left() + 1, screen.center().y()},
        screen.center(),
    };
    for (const char* method : {"Activate", "ContextMenu", "SecondaryActivate"}) {
        for (QPoint at : points) {
            SCOPED_TRACE(std::string(method) + " at " + std::to_string(at.x()) + "," + std::to_string(at.y()));
            callItem(notifier->serviceName(), method, at.x(), at.y());
            ASSERT_TRUE(menu.isTracking()) << "no menu opened";
            auto frame = bar->presenter()->frame(menu);
            ASSERT_TRUE(frame);
            QRect placed = platform::x11::toQt(*frame);
            EXPECT_TRUE(screen.contains(placed)) << "menu at " << placed.x() << "," << placed.y() << " "
                                                 << placed.width() << "x" << placed.height();
            // At the point: one of the menu's corners is next to it.
            int dx = std::min(std::abs(placed.left() - at.x()), std::abs(placed.right() - at.x()));
            int dy = std::min(std::abs(placed.top() - at.y()), std::abs(placed.bottom() - at.y()));
            EXPECT_LE(dx, 12);
            EXPECT_LE(dy, 12);
            // The same request again closes it, as a second click on an icon does.
            callItem(notifier->serviceName(), method, at.x(), at.y());
            EXPECT_FALSE(menu.isTracking());
        }
    }

    stopWatcher();
    EXPECT_TRUE(processEventsUntil([&] { return bar->placeOf(statusItem) == X11StatusBar::Place::bar; }));
    EXPECT_TRUE(processEventsUntil([&] { return bar->barWindow(statusItem)->isVisible(); }))
        << "the watcher went, the fallback bar did not come back";
    startWatcher();
    EXPECT_TRUE(processEventsUntil([&] { return !bar->barWindow(statusItem)->isVisible(); }))
        << "the watcher came back, the fallback bar stayed";
    EXPECT_EQ(bar->placeOf(statusItem), X11StatusBar::Place::notifier);
}

// A private X server, ended by its pid.
class PrivateXServer {
public:
    PrivateXServer() {
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        if (!server.waitForStarted(5000)) return;
        QString number;
        processEventsUntil([&] {
            server.waitForReadyRead(20);
            number += QString::fromUtf8(server.readAllStandardOutput());
            return number.contains('\n');
        });
        if (!number.trimmed().isEmpty()) display = ":" + number.trimmed();
    }
    // Whether an XEmbed tray has the screen's tray selection.
    bool hasTray() const {
        xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
        bool owned = false;
        if (!xcb_connection_has_error(c)) {
            auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 19, "_NET_SYSTEM_TRAY_S0"), nullptr);
            if (atom) {
                auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
                owned = owner && owner->owner != XCB_NONE;
                std::free(owner);
            }
            std::free(atom);
        }
        xcb_disconnect(c);
        return owned;
    }
    ~PrivateXServer() {
        server.terminate();
        if (!server.waitForFinished(5000)) server.kill(), server.waitForFinished(5000);
    }
    QString display;

private:
    QProcess server;
};

// A host may ask for the menu as soon as it has the item, before the program heard that the
// watcher took it: the menu opens at the point and stays open while the fallback bar goes.
TEST_F(StatusNotifierTest, AMenuAskedForAsSoonAsTheHostHasTheItemStaysOpen) {
    bar = std::make_unique<X11StatusBar>(appearance, std::make_unique<platform::qt::QtMenuPresenter>(appearance),
                                         nullptr, *itemBus);
    auto& statusItem = bar->statusItem(StatusItem::variableLength);
    statusItem.button()->setTitle("Desktop 1");
    auto& menu = addMenu(statusItem);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(bar->barWindow(statusItem)->isVisible());
    startWatcher(true, QPoint(400, 300));
    ASSERT_TRUE(processEventsUntil([&] { return !bar->barWindow(statusItem)->isVisible(); }))
        << "the fallback bar stayed";
    ASSERT_EQ(bar->placeOf(statusItem), X11StatusBar::Place::notifier);
    EXPECT_TRUE(menu.isTracking()) << "the menu closed with the fallback bar";
}

// The status item in a process of its own, on the test's bus as its session bus, on an X
// server: how Qt's tray icons reach a tray is decided once per process, at its first tray icon,
// and on a window system's platform only (offscreen has no trays), so a watcher that was there
// at the start is seen only by a fresh process on X.
class StatusItemProgram {
public:
    StatusItemProgram(const QString& busAddress, const QString& display) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
        // Qt's plain theme, whatever desktop the tests run on.
        env.remove("XDG_CURRENT_DESKTOP");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(ZONELET_STATUS_ITEM_PROGRAM, QStringList{});
    }
    ~StatusItemProgram() {
        process.terminate();  // QProcess ends its own child, by its pid
        if (!process.waitForFinished(5000)) process.kill(), process.waitForFinished(5000);
    }
    qint64 pid() const { return process.processId(); }
    // Waits for the next line that starts with `prefix`, skipping others; the line or empty.
    std::string next(const QString& prefix) {
        QString found;
        processEventsUntil([&] {
            if (!found.isEmpty()) return true;  // asked again once it holds
            while (process.canReadLine()) {
                QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            process.waitForReadyRead(10);
            return false;
        });
        return found.toStdString();
    }

private:
    QProcess process;
};

// A desktop whose tray is a StatusNotifier host (Plasma's panel, swaybar): the watcher there when
// the program starts, or coming later, then going and coming back as a panel does when it
// restarts. Each time, the program has one item on the bus, the watcher has that one, and the
// host's Activate at a point opens the program's menu there. When the watcher goes for good
// where an XEmbed tray runs, the item is in that tray or in its own bar, never in an icon that
// no tray shows.
TEST_F(StatusNotifierTest, OneItemIsOnTheBusWhetherTheWatcherWasThereAtTheStartOrCameLater) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    PrivateXServer x;
    ASSERT_FALSE(x.display.isEmpty()) << "the X server did not start";
    // The names of the program's items on the bus.
    auto itemsOf = [&](qint64 pid) {
        QStringList names;
        auto* bus = watcherBus().interface();
        for (const QString& name : bus->registeredServiceNames().value())
            if (name.startsWith("org.kde.StatusNotifierItem") && bus->servicePid(name).value() == pid) names << name;
        return names;
    };
    auto activateAt = [&](StatusItemProgram& program, const QString& service, QPoint at) {
        callItem(service, "Activate", at.x(), at.y());
        QStringList menu = QString::fromStdString(program.next("MENU")).split(' ');
        ASSERT_EQ(menu.size(), 5) << "no menu opened at " << at.x() << "," << at.y();
        QRect placed(menu[1].toInt(), menu[2].toInt(), menu[3].toInt(), menu[4].toInt());
        int dx = std::min(std::abs(placed.left() - at.x()), std::abs(placed.right() - at.x()));
        int dy = std::min(std::abs(placed.top() - at.y()), std::abs(placed.bottom() - at.y()));
        EXPECT_LE(dx, 12) << "the menu opened at " << placed.x() << "," << placed.y() << ", not at " << at.x();
        EXPECT_LE(dy, 12) << "the menu opened at " << placed.x() << "," << placed.y() << ", not at " << at.y();
        callItem(service, "Activate", at.x(), at.y());
        EXPECT_FALSE(program.next("CLOSED").empty()) << "a second Activate did not close the menu";
    };
    // The program's one item, taken by the watcher; its name.
    auto theOneItem = [&](qint64 pid) -> QString {
        EXPECT_TRUE(processEventsUntil([&] { return !watcher->items.isEmpty(); })) << "the watcher has no item";
        // Settled: whatever else the program would put on the bus is there by now.
        QDeadlineTimer settled(200);
        while (!settled.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QStringList names = itemsOf(pid);
        EXPECT_EQ(names.size(), 1) << names.join(' ').toStdString();
        EXPECT_EQ(watcher->items, names.mid(0, 1)) << watcher->items.join(' ').toStdString();
        return names.value(0);
    };

    for (bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "a watcher at the start" : "a watcher after the start");
        if (atStart) startWatcher();
        StatusItemProgram program(address, x.display);
        ASSERT_FALSE(program.next("READY").empty()) << "the program did not start";
        if (!atStart) {
            ASSERT_EQ(program.next("PLACE"), "PLACE bar");
            startWatcher();
        }
        ASSERT_EQ(program.next("PLACE"), "PLACE notifier");
        QString service = theOneItem(program.pid());
        activateAt(program, service, QPoint(600, 300));

        // The panel restarts, twice: the fallback bar while it is away, one item again after.
        for (int restart = 0; restart < 2; ++restart) {
            stopWatcher();
            EXPECT_EQ(program.next("PLACE"), "PLACE bar");
            startWatcher();
            EXPECT_EQ(program.next("PLACE"), "PLACE notifier");
            service = theOneItem(program.pid());
        }
        activateAt(program, service, QPoint(100, 500));

        if (QStandardPaths::findExecutable("trayer").isEmpty()) {
            stopWatcher();
            continue;
        }
        QProcess tray;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", x.display);
        tray.setProcessEnvironment(env);
        tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
        ASSERT_TRUE(tray.waitForStarted(5000));
        ASSERT_TRUE(processEventsUntil([&] { return x.hasTray(); })) << "the XEmbed tray did not start";
        stopWatcher();
        std::string place = program.next("PLACE");
        if (place == "PLACE tray")
            EXPECT_FALSE(program.next("EMBEDDED").empty()) << "the item went into a tray icon that no tray shows";
        else
            EXPECT_EQ(place, "PLACE bar");
        tray.terminate();  // by its pid
        if (!tray.waitForFinished(5000)) tray.kill(), tray.waitForFinished(5000);
        // The server lets the selection go a moment after the tray is gone: the next case's
        // tray must be the one that has it.
        EXPECT_TRUE(processEventsUntil([&] { return !x.hasTray(); }));
    }
}

}  // namespace

#include "StatusNotifierTest.moc"
