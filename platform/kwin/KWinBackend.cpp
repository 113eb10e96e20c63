// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinBackend.h"

#include <QDBusConnection>
#include <QSaveFile>
#include <QString>
#include <cstdlib>

#include "platform/kwin/KWinNames.h"
#include "platform/qt/QtMenuPresenter.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/X11Geometry.h"

namespace platform::kwin {

namespace {
// Builds the KWin backend and wires its ports together. probeDesktop() decides whether it can
// serve; start() then opens the X connection, chooses the settings files, constructs KWinBackend
// and runs the one-time carry-over of names and colours. The constructor ties the ports to each
// other by reference and callback, which makes member order matter at both construction and
// destruction. fill() finally hands the ports over, with the layer-shell ones put in place where
// they exist.
bool onWayland() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display;
}

std::unique_ptr<wayland::WaylandConnection> openWayland() {
    // Null is an ordinary result: the constructor then builds no layer shell and the labels stay
    // X11 windows.
    if (!onWayland()) return nullptr;
    return wayland::WaylandConnection::open();
}
}  // namespace

ProbeAnswer probeDesktop(const ProbeAnswer& x11) {
    // An X11 refusal goes back with its own reason before the bus is asked, since that call can
    // wait up to two seconds.
    if (!x11.serves) return x11;
    if (!KWinDesktops::available(QDBusConnection::sessionBus()))
        return {false, "KWin's desktops do not answer on the session bus (org.kde.KWin)"};
    return {true, ""};
}

std::unique_ptr<DesktopBackend> start(Runtime& runtime, const ProgramKeys& keys) {
    auto found = x11::probe(0);
    if (!found.connection) return nullptr;
    BackendOptions options;
    options.queue = &runtime.queue;
    options.defaultCenter = &runtime.defaultCenter;
    options.distributedCenter = &runtime.distributedCenter;
    // Without a settings directory both paths stay unset, and carryOverNamesOnce() returns at
    // once.
    if (auto settings = runtime.defaultsDirectory) {
        options.slotsFile = *settings / "x11-desktops.json";
        options.carriedOverFile = *settings / "kwin-desktops.json";
    }
    auto kwin = std::make_unique<KWinBackend>(std::move(found.connection), options);
    // Needs the finished backend: constructing its KWinDesktops has already waited for KWin's
    // first list.
    if (kwin->carryOverNamesOnce(*runtime.defaults, keys.namesKey, keys.coloursKey))
        runtime.log.log("Desktop names and colours given before carried over to KWin's desktops");
    return kwin;
}

// Members are initialised in the header's declaration order, whatever the order here; each one
// handed to another, such as windowServer to dock, must be declared before it. The queue and both
// centers are dereferenced, so they must be set although BackendOptions defaults them to null.
KWinBackend::KWinBackend(std::unique_ptr<x11::X11Connection> c, const BackendOptions& options)
    : connection(std::move(c)),
      wayland(openWayland()),
      desktops(QDBusConnection::sessionBus()),
      x11Windows(*connection, *options.queue, x11DesktopCenter, options.slotsFile),
      windowServer(desktops, *options.queue, workspace.notificationCenter(), &x11Windows),
      dock(*options.queue, windowServer),
      events(*connection, [this] { return application.isActive(); }, dock),
      screens(*options.defaultCenter),
      appearance(*options.distributedCenter),
      windows({[this] { return windowServer.currentSpace(); }, [this] { return connection->compositorRunning(); }}),
      statusBar(appearance,
                std::make_unique<qt::QtMenuPresenter>(
                    appearance, qt::QtMenuPresenter::Options{qt::QtMenuPresenter::desktopWindowKind(),
                                                             qt::QtMenuPresenter::KeyText::words,
                                                             [](const Rect& frame) { return x11::toQt(frame); }}),
                connection.get()),
      features(*connection, desktops, [this](const std::string& id) { return windowServer.spaceID(id); }),
      words(DesktopWords::trayDesktop(options.logFile)),
      carriedOverFile_(options.carriedOverFile) {
    // Declared after the windows, events and screens it refers to, so it is also destroyed before
    // them.
    if (wayland)
        layerShell = std::make_unique<wayland::LayerShellPorts>(*wayland, windows, events, screens,
                                                                [this] { return windowServer.currentSpace(); });
    if (qt::QtMenuPresenter::desktopWindowKind() == qt::QtMenuPresenter::WindowKind::focused)
        popups = std::make_unique<x11::PopupsOffTaskbar>(*connection);
    // The label windows are mapped by desktop, so their Spaces are kept with them.
    windowServer.setWindowSpaces(layerShell ? static_cast<x11::WindowSpaces*>(&layerShell->windows) : &windows);
    windowServer.onCurrentChanged = [this] {
        windows.currentDesktopChanged();
        if (layerShell) layerShell->windows.currentDesktopChanged();
    };
}

KWinBackend::~KWinBackend() {
    // Members go in reverse order, so layerShell and windows are destroyed before windowServer; it
    // must let go of both first.
    windowServer.onCurrentChanged = nullptr;
    windowServer.setWindowSpaces(nullptr);
}

void KWinBackend::fill(Services& s) {
    // Filled by position, so the order must match DesktopPorts.
    DesktopPorts ports{&windowServer, &screens, &accessibility, &events, &appearance,
                       &workspace,    &application, &windows, &statusBar, &features, &words};
    // Has to come before platform::fill(), which passes on whatever ports then holds.
    if (layerShell) layerShell->replace(ports);
    platform::fill(s, ports);
}

bool KWinBackend::carryOverNamesOnce(Defaults& defaults, std::string_view namesKey, std::string_view coloursKey) {
    // The marker's existence alone counts; its contents are not read.
    if (!carriedOverFile_ || std::filesystem::exists(*carriedOverFile_)) return false;
    bool changed = carryOverSettings(defaults, {namesKey, coloursKey}, x11Windows.desktopSlots(), desktops.desktops());
    // Written once KWin's desktops were seen: a start without them tries again next time.
    if (!desktops.desktops().empty()) {
        // If the marker cannot be written, the next start carries over again, and desktops that
        // have a name by then keep it.
        std::error_code ec;
        std::filesystem::create_directories(carriedOverFile_->parent_path(), ec);
        QSaveFile file(QString::fromStdString(carriedOverFile_->string()));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("{\"namesCarriedOver\": true}\n");
            file.commit();
        }
    }
    return changed;
}

}  // namespace platform::kwin
