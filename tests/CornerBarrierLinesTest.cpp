// SPDX-License-Identifier: GPL-3.0-or-later
// Where the hot corner's pointer barriers go: along the primary screen's two outer edges at its
// top-left corner, except along an edge that another screen continues.

#include <gtest/gtest.h>

#include "platform/x11/CornerBarriers.h"

namespace {

using platform::x11::BarrierLine;
using platform::x11::cornerBarrierLines;

// The expected vertical line down the left edge carries kPassRight, and the horizontal one along
// the top edge carries kPassDown.
constexpr std::uint32_t kPassRight = 1, kPassDown = 2;

// Vector equality also checks order, so the left line must come before the top one.
TEST(CornerBarrierLines, EachOuterEdgeOfTheCornerGetsOneUnlessAnotherScreenContinuesIt) {
    const QRect primary(0, 0, 1280, 800);
    const BarrierLine left{0, 0, 0, 5, kPassRight}, top{0, 0, 5, 0, kPassDown};
    struct Case {
        const char* what;
        QRect primary;
        std::vector<QRect> others;
        std::vector<BarrierLine> lines;
    };
    // A neighbour counts only where it touches the barrier's short stretch: the left screen
    // starting at y 400 is clear of the line from y 0 to 5, so both lines stay. With the primary
    // at x 1920 beside a screen 1920 wide, only the top line from 1920 to 1925 remains. A width of
    // 3 shortens both lines from 5 to 3, even though the height is 800.
    const Case cases[] = {
        {"one screen", primary, {}, {left, top}},
        {"a screen to the left", primary, {QRect(-1920, 0, 1920, 1080)}, {top}},
        {"a screen above", primary, {QRect(0, -768, 1024, 768)}, {left}},
        {"screens to the left and above", primary, {QRect(-1920, 0, 1920, 1080), QRect(0, -768, 1024, 768)}, {}},
        {"a screen to the left, lower down", primary, {QRect(-1920, 400, 1920, 1080)}, {left, top}},
        {"a screen only diagonally above and left", primary, {QRect(-100, -100, 100, 100)}, {left, top}},
        {"a screen to the right", primary, {QRect(1280, 0, 1920, 1080)}, {left, top}},
        {"the primary right of another",
         QRect(1920, 0, 1280, 800),
         {QRect(0, 0, 1920, 1080)},
         {{1920, 0, 1925, 0, kPassDown}}},
        {"the primary below another, offset",
         QRect(100, 1080, 1280, 800),
         {QRect(0, 0, 1920, 1080)},
         {{100, 1080, 100, 1085, kPassRight}}},
        {"a primary narrower than the barrier", QRect(0, 0, 3, 800), {}, {{0, 0, 0, 3, kPassRight}, {0, 0, 3, 0, kPassDown}}},
        {"no primary screen", QRect(), {}, {}},
    };
    // The primary is in the screen list too, so it must not count as its own neighbour.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screens = c.others;
        screens.push_back(c.primary);
        EXPECT_EQ(cornerBarrierLines(c.primary, screens, 5), c.lines);
    }
}

}  // namespace
