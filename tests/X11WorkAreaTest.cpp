// SPDX-License-Identifier: GPL-3.0-or-later
// The work area the menu and the bar keep to on X11: the desktop's _NET_WORKAREA as another
// client wrote it (any bytes at all), and each monitor's part of it. With several monitors Qt's
// available geometry is the whole monitor, panels included.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/x11/X11Geometry.h"

namespace {

using platform::x11::desktopWorkArea;
using platform::x11::monitorWorkArea;

// The property's bytes for these CARDINALs, as the server hands them over.
std::vector<std::uint8_t> cardinals(std::vector<std::uint32_t> values, std::size_t extraBytes = 0) {
    std::vector<std::uint8_t> bytes(values.size() * 4 + extraBytes, 0);
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), values.size() * 4);
    return bytes;
}

TEST(X11WorkArea, TheCurrentDesktopsEntryIsReadAndAnythingElseCountsAsNone) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> property;
        std::uint32_t desktop;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {"no bytes", {}, 0, std::nullopt},
        {"less than one entry", cardinals({0, 24, 1280}, 3), 0, std::nullopt},
        {"the first desktop", cardinals({0, 24, 1280, 776, 0, 0, 1280, 800}), 0, QRect(0, 24, 1280, 776)},
        {"the second desktop", cardinals({0, 24, 1280, 776, 0, 0, 1280, 800}), 1, QRect(0, 0, 1280, 800)},
        {"a desktop without an entry: the first's", cardinals({0, 24, 1280, 776, 0, 0, 1280, 800}), 5,
         QRect(0, 24, 1280, 776)},
        {"half an entry more: the whole ones", cardinals({0, 24, 1280, 776, 7, 7}), 1, QRect(0, 24, 1280, 776)},
        {"an empty width", cardinals({0, 0, 0, 800}), 0, std::nullopt},
        {"an empty height", cardinals({0, 0, 1280, 0}), 0, std::nullopt},
        {"a negative x as a CARDINAL", cardinals({0xFFFFFFF0u, 0, 1280, 800}), 0, std::nullopt},
        {"a width past X's range", cardinals({0, 0, 0x80000000u, 800}), 0, std::nullopt},
        {"the largest X rectangle", cardinals({0, 0, 32767, 32767}), 0, QRect(0, 0, 32767, 32767)},
    };
    for (const auto& c : cases) EXPECT_EQ(desktopWorkArea(c.property, c.desktop), c.expected) << c.what;
}

TEST(X11WorkArea, EachMonitorKeepsItsPartOfTheDesktopsWorkArea) {
    const QRect left(0, 0, 1280, 800), right(1280, 0, 1280, 800);
    struct Case {
        const char* what;
        QRect available;  // Qt's
        std::optional<QRect> desktop;
        double scale;
        QRect expected;
    };
    const Case cases[] = {
        {"no work area: Qt's", right, std::nullopt, 1, right},
        {"a bottom panel, the right monitor", right, QRect(0, 0, 2560, 776), 1, QRect(1280, 0, 1280, 776)},
        {"a bottom panel, the left monitor", left, QRect(0, 0, 2560, 776), 1, QRect(0, 0, 1280, 776)},
        {"a top panel", right, QRect(0, 24, 2560, 776), 1, QRect(1280, 24, 1280, 776)},
        {"a left panel leaves the right monitor whole", right, QRect(24, 0, 2536, 800), 1, right},
        {"a left panel, the left monitor", left, QRect(24, 0, 2536, 800), 1, QRect(24, 0, 1256, 800)},
        {"a right panel, the right monitor", right, QRect(0, 0, 2536, 800), 1, QRect(1280, 0, 1256, 800)},
        {"Qt's own already less than it", QRect(0, 30, 1280, 770), QRect(0, 0, 1280, 776), 1, QRect(0, 30, 1280, 746)},
        {"a work area that misses the monitor: Qt's", QRect(2560, 0, 1280, 800), QRect(0, 0, 2560, 776), 1,
         QRect(2560, 0, 1280, 800)},
        {"device pixels at twice the logical ones", QRect(0, 0, 640, 400), QRect(0, 48, 1280, 752), 2,
         QRect(0, 24, 640, 376)},
    };
    for (const auto& c : cases) EXPECT_EQ(monitorWorkArea(c.available, c.desktop, c.scale), c.expected) << c.what;
}

// i3 and sway say which part of each output their bars leave (the shown workspace's rectangle).
TEST(X11WorkArea, AMonitorTakesTheUsableRectangleThatOverlapsItMost) {
    const QRect left(0, 0, 1280, 800), right(1280, 0, 1280, 800);
    const std::vector<QRect> barOnTheLeftOne{QRect(0, 30, 1280, 770), QRect(1280, 0, 1280, 800)};
    struct Case {
        const char* what;
        QRect available;
        std::vector<QRect> usable;
        double scale;
        QRect expected;
    };
    const Case cases[] = {
        {"none given: Qt's", left, {}, 1, left},
        {"a bar at the top of the left monitor", left, barOnTheLeftOne, 1, QRect(0, 30, 1280, 770)},
        {"the right monitor has no bar", right, barOnTheLeftOne, 1, right},
        {"the order given does not matter", left, {QRect(1280, 0, 1280, 800), QRect(0, 30, 1280, 770)}, 1,
         QRect(0, 30, 1280, 770)},
        {"a bar at the bottom", left, {QRect(0, 0, 1280, 776)}, 1, QRect(0, 0, 1280, 776)},
        {"one that misses it: Qt's", right, {QRect(0, 30, 1280, 770)}, 1, right},
        {"device pixels at twice the logical ones", QRect(0, 0, 640, 400), {QRect(0, 60, 1280, 740)}, 2,
         QRect(0, 30, 640, 370)},
    };
    for (const auto& c : cases) EXPECT_EQ(monitorWorkArea(c.available, c.usable, c.scale), c.expected) << c.what;
}

}  // namespace
