// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/LayerShellPorts.h"

#include "platform/x11/X11Geometry.h"

namespace platform::wayland {

namespace {

LayerShellWindowHost::Options layerOptions(x11::X11WindowHost& x11Windows,
                                           std::function<std::optional<std::uint64_t>()> currentSpace) {
    LayerShellWindowHost::Options options;
    // One object fills both roles, so the numbers that attach hands out are also the ones its
    // Spaces are asked by.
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
    // The same test decides what the layer-shell host draws, so the two hosts agree on who shows a
    // window.
    x11Windows.setShownElsewhere([](const Window& w) { return drawnAsLayerSurface(w); });
    // screens is held by reference and read at each arrival, so it must outlive the sensor and a
    // changed main screen is picked up.
    corner.onEnter = [this, &screens] { events.pointerReachedCorner(screens); };
    corner.onLeave = [this, &screens] { events.pointerLeftCorner(screens); };
}

}  // namespace platform::wayland
