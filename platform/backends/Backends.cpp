// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backends/Backends.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

#include "platform/Fonts.h"
#include "platform/i3/I3Backend.h"
#include "platform/kwin/KWinBackend.h"
#include "platform/qt/QtMenuPresenter.h"
#include "platform/sim/SimBackend.h"
#include "platform/wayland/XwaylandDesktop.h"
#include "platform/x11/X11Backend.h"

namespace platform::backends {

namespace {

// The simulated desktop as the process runs it: one 1440x900 display with four desktops, its
// menu as a real popup window. It has no font of its own; Inter stands in for a desktop's when
// installed.
std::unique_ptr<DesktopBackend> startSimulated(Runtime& runtime, const ProgramKeys&) {
    setSystemFontFamily("Inter");
    auto desktop = std::make_unique<sim::SimBackend>(runtime);
    desktop->desktop.addDisplay("Built-in Display", 1440, 900);
    for (int i = 0; i < 4; ++i) desktop->desktop.addSpace(0);
    desktop->statusBar.setPresenter(std::make_unique<qt::QtMenuPresenter>(desktop->appearance));
    desktop->application.onTerminate = [](int status) { QCoreApplication::exit(status); };
    return desktop;
}

// Asked once: KWin's probe asks it too, and a missing window manager costs the whole wait.
ProbeAnswer probeX11() {
    static const auto answer = x11::probeDesktop(kWindowManagerWaitSeconds);
    return answer;
}

ProbeAnswer probeKWin() { return kwin::probeDesktop(probeX11()); }

std::unique_ptr<DesktopBackend> startX11(Runtime& runtime, const ProgramKeys&) {
    return wayland::withXwaylandCorner(x11::start(runtime));
}

struct Entry {
    std::string_view name;
    ProbeAnswer (*probe)();  // null: serves wherever it is asked for
    std::unique_ptr<DesktopBackend> (*start)(Runtime&, const ProgramKeys&);
};

const Entry kEntries[] = {
    {"x11", probeX11, startX11},
    {"kwin", probeKWin, kwin::start},
    {"i3", i3::probeDesktop, i3::start},
    {"sim", nullptr, startSimulated},
};

const Entry* entry(std::string_view name) {
    auto it = std::find_if(std::begin(kEntries), std::end(kEntries), [name](auto& e) { return e.name == name; });
    return it == std::end(kEntries) ? nullptr : &*it;
}

}  // namespace

BackendEnvironment environmentOfProcess(std::string option) {
    auto found = BackendEnvironment::fromProcess(std::move(option));
    found.displayUnreachable = !found.display.empty() && !x11::X11Connection::displayAnswers(found.display);
    return found;
}

bool has(std::string_view name) { return entry(name) != nullptr; }

ProbeAnswer probe(std::string_view name) {
    auto* backend = entry(name);
    if (!backend) return {false, "there is no backend named " + std::string(name)};
    return backend->probe ? backend->probe() : ProbeAnswer{true, ""};
}

std::unique_ptr<DesktopBackend> start(std::string_view name, Runtime& runtime, const ProgramKeys& keys) {
    auto* backend = entry(name);
    return backend ? backend->start(runtime, keys) : nullptr;
}

}  // namespace platform::backends
