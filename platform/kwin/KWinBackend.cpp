// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinBackend.h"

#include <QDBusConnection>
#include <QSaveFile>
#include <QString>
#include <cstdlib>

#include "platform/kwin/KWinNames.h"
#include "platform/qt/QtMenuPresenter.h"
#include "platform/x11/X11Geometry.h"

namespace platform::kwin {

namespace {
// Where the pointer is taken to be once it left the corner sensor: past any corner zone.
constexpr double kCornerLeftAt = 16;

bool onWayland() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display;
}

std::unique_ptr<wayland::WaylandConnection> openWayland() {
    if (!onWayland()) return nullptr;
    return wayland::WaylandConnection::open();
}
}  // namespace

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
      carriedOverFile_(options.carriedOverFile) {
    if (wayland) {
        wayland::LayerShellWindowHost::Options layerOptions;
        layerOptions.inner = &windows;
        layerOptions.spaces = &windows;
        layerOptions.currentSpace = [this] { return windowServer.currentSpace(); };
        layerOptions.qtFrame = [](const Window& w) { return x11::toQt(w.frame(), x11::primaryScreenGeometry()); };
        layerWindows = std::make_unique<wayland::LayerShellWindowHost>(*wayland, std::move(layerOptions));
        windows.setShownElsewhere([](const Window& w) { return wayland::drawnAsLayerSurface(w); });
        sensedEvents = std::make_unique<wayland::SensedEvents>(events);
        cornerSensor = std::make_unique<wayland::LayerCornerSensor>(*wayland);
        cornerSensor->onEnter = [this] {
            auto main = screens.mainScreenFrame();
            if (main) sensedEvents->pointerSensedAt({main->minX(), main->maxY()});
        };
        // Past the corner's zone: the next arrival counts again.
        cornerSensor->onLeave = [this] {
            auto main = screens.mainScreenFrame();
            if (main) sensedEvents->pointerSensedAt({main->minX() + kCornerLeftAt, main->maxY() - kCornerLeftAt});
        };
    }
    // The label windows are mapped by desktop, so their Spaces are kept with them.
    x11Windows.setWindowSpaces(layerWindows ? static_cast<x11::WindowSpaces*>(layerWindows.get()) : &windows);
    windowServer.onCurrentChanged = [this] {
        windows.currentDesktopChanged();
        if (layerWindows) layerWindows->currentDesktopChanged();
    };
}

KWinBackend::~KWinBackend() {
    windowServer.onCurrentChanged = nullptr;
    cornerSensor.reset();
    x11Windows.setWindowSpaces(nullptr);
}

void KWinBackend::fill(Services& s) {
    s.windowServer = &windowServer;
    s.screens = &screens;
    s.accessibility = &accessibility;
    s.events = sensedEvents ? static_cast<Events*>(sensedEvents.get()) : &events;
    s.appearance = &appearance;
    s.workspace = &workspace;
    s.application = &application;
    s.windows = layerWindows ? static_cast<WindowHost*>(layerWindows.get()) : &windows;
    s.statusBar = &statusBar;
}

bool KWinBackend::carryOverNamesOnce(Defaults& defaults, std::string_view namesKey) {
    if (!carriedOverFile_ || std::filesystem::exists(*carriedOverFile_)) return false;
    NamesByUUID names;
    auto stored = defaults.object(namesKey);
    if (auto* dict = stored.asDictionary())
        for (auto& [uuid, value] : *dict)
            if (auto* text = value.asString()) names.emplace(uuid, *text);
    auto carried = carryOverNames(names, x11Windows.desktopSlots(), desktops.desktops());
    bool changed = carried != names;
    if (changed) {
        Value::Dictionary out = stored.asDictionary() ? *stored.asDictionary() : Value::Dictionary{};
        for (auto& [uuid, name] : carried) out[uuid] = Value(name);
        defaults.set(namesKey, Value(std::move(out)));
    }
    // Written once KWin's desktops were seen: a start without them tries again next time.
    if (!desktops.desktops().empty()) {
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
