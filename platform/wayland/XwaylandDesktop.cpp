// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/XwaylandDesktop.h"

#include <cstdlib>

#include "platform/Services.h"
#include "platform/wayland/WaylandConnection.h"

namespace platform::wayland {

// The X11 backend goes first because its events are what gets wrapped; without events or screens
// the sensor stays unconnected. The callbacks hold the screens by reference, so those must outlive
// them.
void XwaylandCornerDesktop::fill(Services& services) {
    x11_->fill(services);
    if (!services.events || !services.screens) return;
    events_.emplace(*services.events);
    services.events = &*events_;
    const Screens& screens = *services.screens;
    sensor_.onEnter = [this, &screens] { events_->pointerReachedCorner(screens); };
    sensor_.onLeave = [this, &screens] { events_->pointerLeftCorner(screens); };
}

std::unique_ptr<DesktopBackend> withXwaylandCorner(std::unique_ptr<DesktopBackend> x11) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    // The connection is only a probe, closed again at once: opening it succeeds just where there
    // is a layer shell.
    if (!x11 || !display || !*display || WaylandConnection::open()) return x11;
    return std::make_unique<XwaylandCornerDesktop>(std::move(x11));
}

}  // namespace platform::wayland
