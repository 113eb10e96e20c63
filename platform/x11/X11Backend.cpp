/*
 * Decides whether the running desktop can carry the program and builds the backend when it can.
 * Both probeDesktop and start go through probe, which repeats the window manager checks until they
 * pass or the time is up, and gives the reason for a refusal as text. The constructor wires the
 * ports to one another over the connection found, and fill hands out plain pointers to them, so
 * the backend has to outlive their users.
 */
#include "platform/x11/X11Backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include "platform/DesktopPorts.h"
#include "platform/qt/QtMenuPresenter.h"
#include "platform/x11/X11Geometry.h"

namespace platform::x11 {

namespace {
// Why this connection's window manager cannot carry the desktops, or nothing when it can.
std::optional<std::string> unusable(X11Connection& x) {
    if (!x.windowManagerCheck()) return "no EWMH window manager answers (_NET_SUPPORTING_WM_CHECK)";
    auto* e = x.ewmh();
    if (!x.supports({e->_NET_NUMBER_OF_DESKTOPS, e->_NET_CURRENT_DESKTOP}))
        return "the window manager does not list _NET_NUMBER_OF_DESKTOPS and _NET_CURRENT_DESKTOP in _NET_SUPPORTED";
    // A property that is absent or unreadable counts as zero desktops.
    if (x.rootCardinal(e->_NET_NUMBER_OF_DESKTOPS).value_or(0) == 0)
        return "the window manager announces no desktops (_NET_NUMBER_OF_DESKTOPS)";
    return std::nullopt;
}
}  // namespace

Probe probe(double waitSeconds) {
    if (QGuiApplication::platformName() != "xcb")
        return {nullptr, "Qt runs on the \"" + QGuiApplication::platformName().toStdString() + "\" platform, not xcb"};
    auto connection = X11Connection::open();
    if (!connection) return {nullptr, "Qt's X11 connection has no EWMH atoms"};
    QElapsedTimer waited;
    waited.start();
    // Checked before the clock is read, so a wait of 0 still gets one try. With 0.25 and quick
    // answers the tries fall at about 0, 100, 200 and 300 ms, and the last one gives up. The
    // calling thread sleeps in between.
    while (true) {
        auto why = unusable(*connection);
        if (!why) return {std::move(connection), {}};
        if (waited.elapsed() >= static_cast<qint64>(waitSeconds * 1000)) return {nullptr, *why};
        QThread::msleep(100);
    }
}

ProbeAnswer probeDesktop(double waitSeconds) {
    auto found = probe(waitSeconds);
    // The connection found here is closed over with the probe's result; start opens its own.
    return {found.connection != nullptr, found.reason};
}

std::unique_ptr<DesktopBackend> start(Runtime& runtime) {
    auto found = probe(0);
    if (!found.connection) return nullptr;
    BackendOptions options;
    options.queue = &runtime.queue;
    options.defaultCenter = &runtime.defaultCenter;
    options.distributedCenter = &runtime.distributedCenter;
    if (runtime.defaultsDirectory) options.slotsFile = *runtime.defaultsDirectory / "x11-desktops.json";
    // Holds the runtime by reference, so the runtime must outlive the backend.
    options.log = [&runtime](const std::string& line) { runtime.log.log("[Zonelet] " + line); };
    return std::make_unique<X11Backend>(std::move(found.connection), options);
}

// Members are built in the order the header declares them, whatever this list says: connection
// first, then workspace, whose notification center the window server takes, and application before
// events, whose callback asks it. Keep that order when moving a declaration.
X11Backend::X11Backend(std::unique_ptr<X11Connection> c, const BackendOptions& options)
    : connection(std::move(c)),
      windowServer(*connection, *options.queue, workspace.notificationCenter(), options.slotsFile, options.log),
      dock(*options.queue, windowServer),
      events(*connection, [this] { return application.isActive(); }, dock),
      screens(*options.defaultCenter),
      appearance(*options.distributedCenter),
      windows({[this]() -> std::optional<std::uint64_t> {
                   auto index = windowServer.currentIndex();
                   if (!index) return std::nullopt;
                   return X11WindowServer::spaceID(*index);
               },
               [this] { return connection->compositorRunning(); }}),
      statusBar(appearance,
                std::make_unique<qt::QtMenuPresenter>(
                    appearance, qt::QtMenuPresenter::Options{qt::QtMenuPresenter::desktopWindowKind(),
                                                             qt::QtMenuPresenter::KeyText::words,
                                                             [](const Rect& frame) { return toQt(frame); }, true}),
                connection.get()),
      features(*connection),
      words(DesktopWords::trayDesktop(options.logFile)) {
    // The label windows are mapped by desktop here, so their Spaces are kept with them.
    windowServer.setWindowSpaces(&windows);
    if (qt::QtMenuPresenter::desktopWindowKind() == qt::QtMenuPresenter::WindowKind::focused)
        popups = std::make_unique<PopupsOffTaskbar>(*connection);
    X11WindowServer::Listener listener;
    listener.currentChanged = [this] { windows.currentDesktopChanged(); };
    serverListener_ = windowServer.addListener(std::move(listener));
}

// Runs before any member is destroyed. The header declares windows after windowServer, so windows
// goes first; unhooking both links here keeps the server from reaching a window host that no
// longer exists.
X11Backend::~X11Backend() {
    windowServer.removeListener(serverListener_);
    windowServer.setWindowSpaces(nullptr);
}

void X11Backend::fill(Services& s) {
    platform::fill(s, {.windowServer = &windowServer, .screens = &screens, .accessibility = &accessibility,
                       .events = &events, .appearance = &appearance, .workspace = &workspace,
                       .application = &application, .windows = &windows, .statusBar = &statusBar,
                       .features = &features, .words = &words});
}

// The listener's id is not kept, so whatever the callback captures must stay valid as long as the
// window server.
void X11Backend::followOutsideRenames(std::function<void(const std::string&, const std::string&)> renamed) {
    X11WindowServer::Listener listener;
    listener.outsideRename = std::move(renamed);
    windowServer.addListener(std::move(listener));
}

void X11Backend::publishChosenNames(const std::map<std::string, std::string, std::less<>>& namesByUuid) {
    windowServer.setChosenNames(namesByUuid);
}

}  // namespace platform::x11
