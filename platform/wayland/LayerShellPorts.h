// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a desktop on a compositor with a layer shell puts in place of two X11 ports: the labels
// drawn as layer surfaces (the X11 host keeps every other window and all Spaces), and the
// events with a corner sensor's pointer news added, for the hot corner over Wayland windows.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/DesktopPorts.h"
#include "platform/Screens.h"
#include "platform/wayland/CornerSensor.h"
#include "platform/wayland/LayerShellWindowHost.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/x11/X11WindowHost.h"

namespace platform::wayland {

class LayerShellPorts {
public:
    // `currentSpace` is the desktop shown now; the corner is that of `screens`' main screen.
    LayerShellPorts(WaylandConnection& connection, x11::X11WindowHost& x11Windows, Events& x11Events,
                    const Screens& screens, std::function<std::optional<std::uint64_t>()> currentSpace);
    LayerShellPorts(const LayerShellPorts&) = delete;
    LayerShellPorts& operator=(const LayerShellPorts&) = delete;

    // Puts the layer-shell windows and the sensed events in place of the X11 ones.
    void replace(DesktopPorts& ports) {
        ports.windows = &windows;
        ports.events = &events;
    }

    LayerShellWindowHost windows;
    SensedEvents events;
    // Last, so that it goes first: its callbacks speak to the events.
    LayerCornerSensor corner;
};

}  // namespace platform::wayland
