// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a menu opens from the icon it hangs from: inside the work area of the icon's monitor
// (its screen less the panels), away from the edge the icon sits at. Under an icon at the top,
// above one at the bottom, beside one at a side; never off screen.

#include <vector>

#include "platform/Geometry.h"

namespace platform {

// One monitor: its whole frame and the part the panels leave free, in global coordinates.
struct MonitorArea {
    Rect frame;
    Rect workArea;
};

// The work area of the monitor that holds the anchor's centre, else of the monitor nearest to
// it; `fallback` when there is no monitor at all.
Rect workAreaFor(Rect anchor, const std::vector<MonitorArea>& monitors, Rect fallback);

enum class MenuSide { below, above, right, left };

struct MenuPlacement {
    Rect frame;      // its height may be less than the content's: the menu scrolls
    MenuSide side;   // where it lies from the anchor
};

struct MenuLayout {
    double margin = 5;          // kept from the work area's edges
    double minimumHeight = 88;  // a menu cut shorter than this opens on the other side instead
};

// The frame of a menu of `content` size for the anchor, inside `area`.
MenuPlacement placeMenu(Rect anchor, Size content, Rect area, const MenuLayout& layout = {});

}  // namespace platform
