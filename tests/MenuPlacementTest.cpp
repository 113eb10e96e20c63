// SPDX-License-Identifier: GPL-3.0-or-later
// Where the menu opens from its icon: inside the work area of the icon's monitor, under an icon
// in a top panel, above one in a bottom panel, beside one in a side panel; on one monitor and on
// two, whichever of them holds the panel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MenuPlacement.h"

namespace {

using platform::MenuSide;
using platform::MonitorArea;
using platform::Rect;
using platform::Size;

constexpr double kPanel = 24;  // a panel's thickness
constexpr double kIcon = 22;

enum class Edge { top, bottom, left, right };

const char* name(Edge e) {
    switch (e) {
        case Edge::top: return "top";
        case Edge::bottom: return "bottom";
        case Edge::left: return "left";
        default: return "right";
    }
}

// The monitor's work area with a panel along that edge (global coordinates: y grows upwards).
Rect lessPanel(Rect f, Edge e) {
    switch (e) {
        case Edge::top: return {f.x, f.y, f.width, f.height - kPanel};
        case Edge::bottom: return {f.x, f.y + kPanel, f.width, f.height - kPanel};
        case Edge::left: return {f.x + kPanel, f.y, f.width - kPanel, f.height};
        default: return {f.x, f.y, f.width - kPanel, f.height};
    }
}

// A tray icon in the panel, at the panel's far end (the right, or the top of a side panel) or
// at its near end, where trays are put.
Rect iconIn(Rect f, Edge e, bool farEnd) {
    double inset = (kPanel - kIcon) / 2;
    double along = farEnd ? 2 : 400;
    switch (e) {
        case Edge::top: return {f.maxX() - along - kIcon, f.maxY() - inset - kIcon, kIcon, kIcon};
        case Edge::bottom: return {f.maxX() - along - kIcon, f.y + inset, kIcon, kIcon};
        case Edge::left: return {f.x + inset, f.maxY() - along - kIcon, kIcon, kIcon};
        default: return {f.maxX() - inset - kIcon, f.maxY() - along - kIcon, kIcon, kIcon};
    }
}

MenuSide expectedSide(Edge e) {
    switch (e) {
        case Edge::top: return MenuSide::below;
        case Edge::bottom: return MenuSide::above;
        case Edge::left: return MenuSide::right;
        default: return MenuSide::left;
    }
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

std::string describe(const Rect& r) {
    return "{" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) +
           "x" + std::to_string(int(r.height)) + "}";
}

struct Layout {
    const char* name;
    std::vector<Rect> monitors;  // the first is the primary, at the origin
};

TEST(MenuPlacement, AtEachPanelEdgeOfEachMonitorTheMenuOpensAwayFromThePanelInsideItsWorkArea) {
    const Layout layouts[] = {
        {"one monitor", {{0, 0, 1920, 1080}}},
        // A smaller second monitor to the right, tops level (Qt's y 0 for both).
        {"two side by side", {{0, 0, 1920, 1080}, {1920, 56, 1280, 1024}}},
        // A second monitor above the first.
        {"two stacked", {{0, 0, 1920, 1080}, {320, 1080, 1280, 800}}},
        // A second monitor to the left of the primary, lower.
        {"two, second left", {{0, 0, 1920, 1080}, {-1600, -300, 1600, 900}}},
    };
    const Size small{240, 180};
    const Size tall{260, 5000};  // more items than any screen holds: cut to the room, scrolling
    for (const auto& layout : layouts) {
        for (std::size_t m = 0; m < layout.monitors.size(); ++m) {
            for (Edge edge : {Edge::top, Edge::bottom, Edge::left, Edge::right}) {
                for (bool farEnd : {true, false}) {
                    for (Size content : {small, tall}) {
                        // The panel is on monitor m only; the other monitors' work areas are whole.
                        std::vector<MonitorArea> monitors;
                        for (std::size_t k = 0; k < layout.monitors.size(); ++k)
                            monitors.push_back({layout.monitors[k], k == m ? lessPanel(layout.monitors[k], edge)
                                                                            : layout.monitors[k]});
                        const Rect work = monitors[m].workArea;
                        const Rect anchor = iconIn(layout.monitors[m], edge, farEnd);
                        SCOPED_TRACE(std::string(layout.name) + ", monitor " + std::to_string(m + 1) + ", " +
                                     name(edge) + " panel, icon " + describe(anchor) + ", menu " +
                                     std::to_string(int(content.height)) + " high");

                        Rect area = platform::workAreaFor(anchor, monitors, Rect{});
                        ASSERT_EQ(area, work) << "the work area of another monitor: " << describe(area);
                        auto placed = platform::placeMenu(anchor, content, area);
                        const Rect& f = placed.frame;
                        EXPECT_EQ(placed.side, expectedSide(edge)) << describe(f);
                        EXPECT_TRUE(inside(f, work)) << describe(f) << " not inside " << describe(work);
                        EXPECT_EQ(f.width, content.width);
                        if (content.height < work.height - 20) EXPECT_EQ(f.height, content.height);
                        else EXPECT_LT(f.height, content.height);
                        EXPECT_GT(f.height, 100);
                        switch (edge) {
                            // Against the panel: hanging from it, standing on it, beside it.
                            case Edge::top: EXPECT_EQ(f.maxY(), work.maxY()); break;
                            case Edge::bottom: EXPECT_EQ(f.minY(), work.minY()); break;
                            case Edge::left: EXPECT_EQ(f.minX(), work.minX()); break;
                            case Edge::right: EXPECT_EQ(f.maxX(), work.maxX()); break;
                        }
                        // Level with the icon where the monitor leaves room: the icon's end of
                        // the menu meets it.
                        if (edge == Edge::top || edge == Edge::bottom) {
                            EXPECT_TRUE(f.minX() == anchor.minX() || f.maxX() == work.maxX() - 5) << describe(f);
                        } else if (content.height == small.height) {
                            EXPECT_EQ(f.maxY(), std::min(anchor.maxY(), work.maxY() - 5)) << describe(f);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
