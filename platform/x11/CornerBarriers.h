// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pointer pushed into the top-left corner of the primary screen, seen through pointer
// barriers (XFixes 5) on the corner's two outer edges and the server's XI 2.3 barrier events:
// the program hears of the corner without any pointer traffic. A barrier lets the pointer pass
// inwards and stops it going out, where the screen's edge stops it anyway; an edge with another
// screen beyond it gets no barrier, so that the pointer can cross to that screen.

#include <QRect>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/x11/X11Connection.h"

namespace platform::x11 {

// One barrier, in root-window pixels: a vertical or horizontal segment from (x1, y1) to (x2, y2)
// and the directions it lets the pointer pass (XFixes' BarrierPositiveX = 1, BarrierPositiveY = 2).
struct BarrierLine {
    std::int16_t x1, y1, x2, y2;
    std::uint32_t passes;
    bool operator==(const BarrierLine&) const = default;
};

// The barriers for the corner at `primary`'s top-left, `length` pixels along each edge, given
// every screen: none along an edge that another screen continues past the corner.
std::vector<BarrierLine> cornerBarrierLines(const QRect& primary, const std::vector<QRect>& screens, int length);

class CornerBarriers {
public:
    // Pixels along each edge from the corner.
    static constexpr int kLength = 5;

    explicit CornerBarriers(X11Connection& x);
    ~CornerBarriers();
    CornerBarriers(const CornerBarriers&) = delete;
    CornerBarriers& operator=(const CornerBarriers&) = delete;

    // Whether the server has pointer barriers and their events (XFixes 5, XInput 2.3) and they
    // stop the pointer (not on Xwayland).
    bool available() const { return available_; }
    // The XI event bits to select on the root for the barriers' events.
    static std::uint32_t eventMask();

    // Puts the barriers at the corner of the screens now (root-window pixels); an empty list of
    // screens takes them away. False when the server refused one.
    bool place(const QRect& primary, const std::vector<QRect>& screens);
    void remove();
    bool placed() const { return !barriers_.empty(); }

    // The pointer reached the corner (the first hit of a push) / left it again.
    std::function<void()> onReached;
    std::function<void()> onLeft;
    // An X event from the connection; true when it was one of the barriers' events.
    bool handle(const xcb_generic_event_t& event);

private:
    X11Connection& x_;
    bool available_ = false;
    std::uint8_t xiOpcode_ = 0;
    std::vector<std::uint32_t> barriers_;
    bool atCorner_ = false;
};

}  // namespace platform::x11
