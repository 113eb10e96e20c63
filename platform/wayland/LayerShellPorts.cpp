// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/LayerShellPorts.h"

#include "platform/x11/X11Geometry.h"

namespace platform::wayland {

namespace {
// Where the pointer is taken to be once it left the corner sensor: past any corner zone.
constexpr double kCornerLeftAt = 16;

LayerShellWindowHost::Options layerOptions(x11::X11WindowHost& x11Windows,
                                           std::function<std::optional<std::uint64_t>()> currentSpace) {
    LayerShellWindowHost::Options options;
    options.inner = &x11Windows;
    options.spaces = &x11Windows;
    options.currentSpace = std::move(currentSpace);
    options.qtFrame = [](const Window& w) { return x11::toQt(w.frame(), x11::primaryScreenGeometry()); };
    return options;
}
}  // namespace

LayerShellPorts::LayerShellPorts(WaylandConnection& connection, x11::X11WindowHost& x11Windows, Events& x11Events,
                                 const Screens& screens, std::function<std::optional<std::uint64_t>()> currentSpace)
    : windows(connection, layerOptions(x11Windows, std::move(currentSpace))), events(x11Events), corner(connection) {
    x11Windows.setShownElsewhere([](const Window& w) { return drawnAsLayerSurface(w); });
    corner.onEnter = [this, &screens] {
        if (auto main = screens.mainScreenFrame()) events.pointerSensedAt({main->minX(), main->maxY()});
    };
    // Past the corner's zone: the next arrival counts again.
    corner.onLeave = [this, &screens] {
        if (auto main = screens.mainScreenFrame())
            events.pointerSensedAt({main->minX() + kCornerLeftAt, main->maxY() - kCornerLeftAt});
    };
}

}  // namespace platform::wayland
