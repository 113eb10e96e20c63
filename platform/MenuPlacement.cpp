// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MenuPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// How far a point lies outside a rectangle (0 inside it).
double distance(Point p, const Rect& r) {
    double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
    double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
    return std::hypot(dx, dy);
}

// `value` moved into [low, high]; `low` wins when the range is empty.
double keepWithin(double value, double low, double high) { return std::max(low, std::min(value, high)); }

// The edge of the area the anchor sits at, told by how far its centre lies in from each edge
// (negative outside, in a panel). Top and bottom win a tie: a tray in a corner is in a
// horizontal panel more often than in a side one.
MenuSide sideAwayFromEdge(Rect anchor, Rect area) {
    double fromTop = area.maxY() - anchor.midY(), fromBottom = anchor.midY() - area.minY();
    double fromLeft = anchor.midX() - area.minX(), fromRight = area.maxX() - anchor.midX();
    double vertical = std::min(fromTop, fromBottom), horizontal = std::min(fromLeft, fromRight);
    if (horizontal < vertical) return fromLeft <= fromRight ? MenuSide::right : MenuSide::left;
    return fromTop <= fromBottom ? MenuSide::below : MenuSide::above;
}

}  // namespace

Rect workAreaFor(Rect anchor, const std::vector<MonitorArea>& monitors, Rect fallback) {
    Point centre{anchor.midX(), anchor.midY()};
    const MonitorArea* best = nullptr;
    double nearest = std::numeric_limits<double>::infinity();
    for (auto& monitor : monitors) {
        double d = distance(centre, monitor.frame);
        if (d < nearest) {
            nearest = d;
            best = &monitor;
        }
    }
    if (!best) return fallback;
    // A work area that misses its monitor (a window manager's stale one) is no help.
    const Rect& work = best->workArea;
    bool usable = work.width > 0 && work.height > 0 && work.minX() >= best->frame.minX() &&
                  work.maxX() <= best->frame.maxX() && work.minY() >= best->frame.minY() &&
                  work.maxY() <= best->frame.maxY();
    return usable ? work : best->frame;
}

MenuPlacement placeMenu(Rect anchor, Size content, Rect area, const MenuLayout& layout) {
    const double m = layout.margin;
    const double width = content.width;
    MenuSide side = sideAwayFromEdge(anchor, area);
    MenuPlacement placed{{}, side};

    if (side == MenuSide::below || side == MenuSide::above) {
        // Hanging from the anchor's lower edge, or standing on its upper one, kept inside.
        double top = std::min(anchor.minY(), area.maxY());
        double bottom = std::max(anchor.maxY(), area.minY());
        double roomBelow = std::floor(top - (area.minY() + m));
        double roomAbove = std::floor(area.maxY() - m - bottom);
        double wanted = std::min(content.height, layout.minimumHeight);
        if (side == MenuSide::below && roomBelow < wanted && roomAbove > roomBelow) side = MenuSide::above;
        else if (side == MenuSide::above && roomAbove < wanted && roomBelow > roomAbove) side = MenuSide::below;
        double room = std::max(0.0, side == MenuSide::below ? roomBelow : roomAbove);
        double height = std::min(content.height, room);
        double x = keepWithin(anchor.minX(), area.minX() + m, area.maxX() - m - width);
        double y = side == MenuSide::below ? top - height : bottom;
        placed.frame = Rect{x, y, width, height};
        placed.side = side;
        return placed;
    }

    // Beside a side panel (against it, as a menu under a top panel is): level with the anchor's
    // top, moved up or down to stay inside.
    double x = side == MenuSide::right ? std::max(anchor.maxX(), area.minX())
                                       : std::min(anchor.minX(), area.maxX()) - width;
    x = keepWithin(x, area.minX(), area.maxX() - width);
    double height = std::min(content.height, std::max(0.0, std::floor(area.height - 2 * m)));
    double y = keepWithin(anchor.maxY() - height, area.minY() + m, area.maxY() - m - height);
    placed.frame = Rect{x, y, width, height};
    return placed;
}

}  // namespace platform
