// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The X11 backend on a Wayland compositor's Xwayland without a layer shell (mutter): Xwayland
// does not see the pointer over Wayland windows, so an X window at the hot corner takes the
// pointer there and the compositor hands it to Xwayland.

#include <memory>

#include "platform/DesktopBackend.h"

namespace platform::wayland {

// `x11` as it is where the process is not on Wayland or the compositor has a layer shell (whose
// own sensor serves instead); else `x11` with the corner window beside it.
std::unique_ptr<DesktopBackend> withXwaylandCorner(std::unique_ptr<DesktopBackend> x11);

}  // namespace platform::wayland
