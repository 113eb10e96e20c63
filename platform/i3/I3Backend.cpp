// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/i3/I3Backend.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUuid>
#include <cstdlib>

#include "platform/qt/QtMenuPresenter.h"
#include "platform/x11/X11Geometry.h"

namespace platform::i3 {

namespace {

// A variable that is set but empty counts as unset, so the caller goes on to its next source.
std::optional<std::string> environment(const char* name) {
    const char* v = std::getenv(name);
    if (v && *v) return std::string(v);
    return std::nullopt;
}

// The window manager's pixels into the platform's points (Qt's logical pixels, y up).
Rect globalRect(const PixelRect& r) {
    // The primary screen's ratio serves for all outputs: at ratio 2, x = 3840 becomes 1920 before
    // toGlobal turns the y axis. Without a screen the pixels are taken as points.
    auto* screen = QGuiApplication::primaryScreen();
    double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return x11::toGlobal(QRectF(r.x / ratio, r.y / ratio, r.width / ratio, r.height / ratio));
}

}  // namespace

// The environment wins over the root window's property, and I3SOCK over SWAYSOCK. With a null
// connection the environment is the only source.
std::optional<std::string> socketPath(x11::X11Connection* x) {
    if (auto p = environment("I3SOCK")) return p;
    if (auto p = environment("SWAYSOCK")) return p;
    if (!x) return std::nullopt;
    auto bytes = x->rootBytes(x->atom("I3_SOCKET_PATH"), x->atom("UTF8_STRING"));
    if (!bytes || bytes->empty()) return std::nullopt;
    std::string path(bytes->begin(), bytes->end());
    // The property's bytes may include a terminating NUL; a path that kept it would not match the
    // socket's name, so the text is cut at the first one.
    if (auto nul = path.find('\0'); nul != std::string::npos) path.resize(nul);
    if (path.empty()) return std::nullopt;
    return path;
}

// Steps within the display that holds `from` and does not wrap: with spaces 4, 7, 9, the next
// after 7 is 9, and after 9 there is nothing.
std::optional<std::uint64_t> I3Dock::neighbour(std::uint64_t from, bool towardsNext) const {
    auto* display = server_.layout().displayOf(from);
    if (!display) return std::nullopt;
    auto& spaces = display->spaces;
    auto at = std::find_if(spaces.begin(), spaces.end(), [&](const LayoutSpace& s) { return s.id == from; });
    if (towardsNext) {
        if (at + 1 >= spaces.end()) return std::nullopt;
        return (at + 1)->id;
    }
    if (at == spaces.begin()) return std::nullopt;
    return (at - 1)->id;
}

std::vector<DisplayScreen> I3Screens::displays() const {
    std::vector<DisplayScreen> out;
    for (auto& d : server_.layout().displays) out.push_back({d.output, d.output, globalRect(d.rect)});
    return out;
}

// The connection, the client, the queue and both notification centres are dereferenced here and
// must not be null; options.log may be. Callbacks copy the log pointer rather than refer to
// `options`, which belongs to the caller and may be gone when they run.
I3Backend::I3Backend(std::unique_ptr<x11::X11Connection> x, std::unique_ptr<I3Client> c, const BackendOptions& options)
    : connection(std::move(x)),
      client(std::move(c)),
      identities(options.identitiesFile,
                 [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); },
                 [log = options.log](const std::string& line) {
                     if (log) log->log(line);
                 }),
      windowServer(*client, *options.queue, workspace.notificationCenter(), identities, globalRect),
      dock(*options.queue, windowServer),
      events(*connection, [this] { return application.isActive(); }, dock),
      screens(*options.defaultCenter, windowServer),
      appearance(*options.distributedCenter),
      // A workspace belongs to one output: its label shows there only.
      windows({[this] { return windowServer.activeSpace(); }, [this] { return connection->compositorRunning(); },
               false}),
      statusBar(appearance,
                std::make_unique<qt::QtMenuPresenter>(
                    appearance, qt::QtMenuPresenter::Options{qt::QtMenuPresenter::WindowKind::popup,
                                                             qt::QtMenuPresenter::KeyText::words,
                                                             [](const Rect& frame) { return x11::toQt(frame); }}),
                connection.get()),
      features(windowServer),
      words(DesktopWords::trayDesktop(options.logFile)) {
    // sway is a Wayland compositor with a layer shell: the labels go there, above Wayland
    // windows as well as X ones, and never take a click.
    if (client->version() && client->version()->sway) {
        // Failing to reach Wayland does not stop the start: `wayland` stays null, no layer shell
        // is made, and the labels remain X11 windows. The reason is still empty when
        // WAYLAND_DISPLAY was unset, since open was not called.
        std::string why;
        if (std::getenv("WAYLAND_DISPLAY")) wayland = wayland::WaylandConnection::open(&why);
        if (!wayland && options.log)
            options.log->log("sway: labels as X11 windows through Xwayland (" +
                             (why.empty() ? std::string("WAYLAND_DISPLAY is not set") : why) + ")");
    }
    if (wayland)
        layerShell = std::make_unique<wayland::LayerShellPorts>(*wayland, windows, events, screens,
                                                                [this] { return windowServer.activeSpace(); });
    // The cast gives both branches of the conditional one pointer type. The server keeps a pointer
    // into this object, which the destructor takes back.
    windowServer.setWindowSpaces(layerShell ? static_cast<x11::WindowSpaces*>(&layerShell->windows) : &windows);
    // The menu and the small bar keep out of the window manager's bars (i3bar, swaybar, waybar):
    // its workspaces have the rest of each output.
    statusBar.setUsableAreas([this] {
        std::vector<QRect> out;
        for (auto& r : windowServer.usableAreas()) out.emplace_back(r.x, r.y, r.width, r.height);
        return out;
    });
    I3WindowServer::Listener listener;
    // The X11 windows are told even when a layer shell exists, because the layer shell was built
    // on top of them.
    listener.currentChanged = [this] {
        windows.currentDesktopChanged();
        if (layerShell) layerShell->windows.currentDesktopChanged();
    };
    serverListener_ = windowServer.addListener(std::move(listener));
    client->setQueue(*options.queue);
    client->setLog([log = options.log](const std::string& line) {
        if (log) log->log(line);
    });
    // The first callback refreshes the whole state, the second hands over a single event.
    client->setListener({[this] { windowServer.refresh(); }, [this](const Event& e) { windowServer.eventArrived(e); }});
    // The outputs are read again when the screens change too: sway 1.7 sends no output events.
    screensObservation_ = options.defaultCenter->addObserver(std::string(notifications::screenParametersDidChange),
                                                             [this] { windowServer.eventArrived(OutputEvent{"screens"}); });
    // Comes last, so that whatever this first reading reports finds the listeners, the queue and
    // the window spaces in place.
    windowServer.refresh();
}

// Cuts the callbacks before the members go: the client's listener and the server's listeners
// capture this object, and the window spaces pointer leads to one of its members.
I3Backend::~I3Backend() {
    client->setListener({});
    windowServer.removeListener(serverListener_);
    windowServer.removeListener(renameListener_);
    windowServer.setWindowSpaces(nullptr);
}

void I3Backend::fill(Services& s) {
    DesktopPorts ports{&windowServer, &screens, &accessibility, &events, &appearance,
                       &workspace,    &application, &windows, &statusBar, &features, &words};
    // The layer shell must swap its ports in before the services are filled from them.
    if (layerShell) layerShell->replace(ports);
    platform::fill(s, ports);
}

// Publishes the stored names at once and again on each `changed` notification. `defaults` is
// captured by reference and must outlive the observation, while the key is copied.
void I3Backend::followNames(const Defaults& defaults, std::string key, NotificationCenter& center,
                            std::string changed) {
    auto publish = [this, &defaults, key] {
        std::map<std::string, std::string, std::less<>> names;
        auto stored = defaults.object(key);
        // Entries that are not text are skipped. A stored value that is no dictionary publishes an
        // empty map, which replaces the names chosen before.
        if (auto* dict = stored.asDictionary())
            for (auto& [uuid, value] : *dict)
                if (auto* text = value.asString()) names.emplace(uuid, *text);
        windowServer.setChosenNames(std::move(names));
    };
    publish();
    namesObservation_ = center.addObserver(changed, publish);
}

// Holds one callback at a time: a second call removes the first listener before adding its own.
void I3Backend::followOutsideRenames(std::function<void(const std::string&, const std::string&)> renamed) {
    windowServer.removeListener(renameListener_);
    I3WindowServer::Listener listener;
    listener.outsideRename = std::move(renamed);
    renameListener_ = windowServer.addListener(std::move(listener));
}

namespace {
// The last probe's find, handed to the start.
Probe& lastFound() {
    // Shared by probeDesktop and start, so the connection and client that answered the probe are
    // the ones the backend runs on, with no second connect.
    static Probe found;
    return found;
}
}  // namespace

// probe can return an open X connection without a client, for instance when no socket is found; it
// is closed here, as start would refuse that find anyway. A new probe replaces the previous find.
ProbeAnswer probeDesktop() {
    auto& found = lastFound();
    found = probe();
    if (!found.client) found.connection.reset();
    return {found.client != nullptr, found.reason};
}

// Needs a successful probeDesktop first. The find is moved out, so a second start without another
// probe returns null.
std::unique_ptr<DesktopBackend> start(Runtime& runtime, const ProgramKeys& keys) {
    auto& found = lastFound();
    if (!found.client) return nullptr;
    BackendOptions options;
    options.queue = &runtime.queue;
    options.defaultCenter = &runtime.defaultCenter;
    options.distributedCenter = &runtime.distributedCenter;
    options.log = &runtime.log;
    if (runtime.defaultsDirectory) options.identitiesFile = *runtime.defaultsDirectory / "i3-workspaces.json";
    auto i3 = std::make_unique<I3Backend>(std::move(found.connection), std::move(found.client), options);
    // Follows the names after construction, when the window server that receives them exists.
    i3->followNames(*runtime.defaults, keys.namesKey, runtime.defaultCenter, keys.namesChanged);
    return i3;
}

// Goes in stages, X display, socket path, then IPC connect, and stops at the first that fails with
// its reason filled in. A set client is the mark of success; the connection alone is not.
Probe probe() {
    Probe out;
    out.connection = x11::X11Connection::open();
    if (!out.connection) {
        out.reason = "the labels need an X display (i3's, or sway's Xwayland) with Qt on xcb";
        return out;
    }
    auto* x = out.connection.get();
    if (!socketPath(x)) {
        out.reason = "no i3 or sway IPC socket (I3SOCK, SWAYSOCK and the root window's I3_SOCKET_PATH are unset)";
        return out;
    }
    I3Client::Options options;
    // The client keeps this raw pointer, so the X connection has to live as long as the client.
    // Moving the owning pointer into the backend leaves the address unchanged.
    options.socketPath = [x] { return socketPath(x); };
    auto client = std::make_unique<I3Client>(std::move(options));
    std::string error;
    if (!client->connect(error)) {
        out.reason = "the i3 or sway IPC does not answer: " + error;
        return out;
    }
    out.client = std::move(client);
    return out;
}

}  // namespace platform::i3
