// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinBackend.h"

#include <QDBusConnection>
#include <QSaveFile>
#include <QString>

#include "platform/kwin/KWinNames.h"
#include "platform/qt/QtMenuPresenter.h"

namespace platform::kwin {

KWinBackend::KWinBackend(std::unique_ptr<x11::X11Connection> c, const BackendOptions& options)
    : connection(std::move(c)),
      desktops(QDBusConnection::sessionBus()),
      x11Windows(*connection, *options.queue, x11DesktopCenter, options.slotsFile),
      windowServer(desktops, *options.queue, workspace.notificationCenter(), &x11Windows),
      dock(*options.queue, windowServer),
      events(*connection, [this] { return application.isActive(); }, dock),
      screens(*options.defaultCenter),
      appearance(*options.distributedCenter),
      windows({[this] { return windowServer.currentSpace(); }, [this] { return connection->compositorRunning(); }}),
      statusBar(appearance,
                std::make_unique<qt::QtMenuPresenter>(appearance, qt::QtMenuPresenter::WindowKind::popup),
                connection.get()),
      carriedOverFile_(options.carriedOverFile) {
    // The label windows are mapped by desktop here, so their Spaces are kept with them.
    x11Windows.setWindowSpaces(&windows);
    windowServer.onCurrentChanged = [this] { windows.currentDesktopChanged(); };
}

KWinBackend::~KWinBackend() {
    windowServer.onCurrentChanged = nullptr;
    x11Windows.setWindowSpaces(nullptr);
}

void KWinBackend::fill(Services& s) {
    s.windowServer = &windowServer;
    s.screens = &screens;
    s.accessibility = &accessibility;
    s.events = &events;
    s.appearance = &appearance;
    s.workspace = &workspace;
    s.application = &application;
    s.windows = &windows;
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
