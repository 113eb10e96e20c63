// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/CornerBarriers.h"

#include <algorithm>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

namespace platform::x11 {

namespace {

// The primary screen is skipped by its geometry, so another screen with the very same rectangle, a
// mirror, does not count either.
bool anotherScreenTouches(const QRect& strip, const QRect& primary, const std::vector<QRect>& screens) {
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QRect& s) { return s != primary && s.intersects(strip); });
}

}  // namespace

// For a primary screen of 1920 by 1080 at (0, 0) and a length of 5, the lines are (0, 0) to (0,
// 5), passing towards positive x, and (0, 0) to (5, 0), passing towards positive y. A second
// screen on the left, 1280 wide at (-1280, 0), covers the strip at x = -1, and the vertical line
// is left out.
std::vector<BarrierLine> cornerBarrierLines(const QRect& primary, const std::vector<QRect>& screens, int length) {
    std::vector<BarrierLine> out;
    if (primary.isEmpty() || length <= 0) return out;
    auto x = static_cast<std::int16_t>(primary.x());
    auto y = static_cast<std::int16_t>(primary.y());
    // No longer than the screen's shorter side, so neither line runs past the screen.
    auto along = static_cast<std::int16_t>(std::min({length, primary.width(), primary.height()}));
    // The pixels just outside each edge, next to the corner: a screen there continues the desktop.
    if (!anotherScreenTouches(QRect(x - 1, y, 1, along), primary, screens))
        out.push_back({x, y, x, static_cast<std::int16_t>(y + along), XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_X});
    if (!anotherScreenTouches(QRect(x, y - 1, along, 1), primary, screens))
        out.push_back({x, y, static_cast<std::int16_t>(x + along), y, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_Y});
    return out;
}

// Each early return leaves available_ false, which makes place() and handle() refuse from then on.
CornerBarriers::CornerBarriers(X11Connection& x) : x_(x) {
    auto* c = x_.connection();
    auto* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    auto* input = xcb_get_extension_data(c, &xcb_input_id);
    if (!fixes || !fixes->present || !input || !input->present) return;
    // Xwayland keeps barriers but its pointer is the compositor's, which no barrier stops: there
    // the corner is found by following the pointer.
    Reply<xcb_query_extension_reply_t> xwayland(
        xcb_query_extension_reply(c, xcb_query_extension(c, 8, "XWAYLAND"), nullptr));
    if (xwayland && xwayland->present) return;
    Reply<xcb_xfixes_query_version_reply_t> fv(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    // Barrier events are sent to a client that announced XInput 2.3 or later.
    Reply<xcb_input_xi_query_version_reply_t> iv(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 3), nullptr));
    // Barriers came with XFixes 5. The replies hold the version both sides agree on, which may be
    // lower than the one asked for.
    if (!fv || fv->major_version < 5 || !iv) return;
    if (iv->major_version < 2 || (iv->major_version == 2 && iv->minor_version < 3)) return;
    // Generic events carry the extension's major opcode, which the server assigns at run time;
    // handle() compares against it.
    xiOpcode_ = input->major_opcode;
    available_ = true;
}

CornerBarriers::~CornerBarriers() { remove(); }

std::uint32_t CornerBarriers::eventMask() {
    return XCB_INPUT_XI_EVENT_MASK_BARRIER_HIT | XCB_INPUT_XI_EVENT_MASK_BARRIER_LEAVE;
}

bool CornerBarriers::place(const QRect& primary, const std::vector<QRect>& screens) {
    // The old barriers go first, even when no new ones follow: an empty primary rectangle yields
    // no lines, which leaves the corner bare.
    remove();
    if (!available_) return false;
    auto* c = x_.connection();
    bool ok = true;
    for (auto& line : cornerBarrierLines(primary, screens, kLength)) {
        auto id = xcb_generate_id(c);
        // The checked form and the request check wait for the server's verdict on each barrier. A
        // refused one makes the result false, but the other is still placed and kept.
        auto cookie = xcb_xfixes_create_pointer_barrier_checked(c, id, x_.root(), line.x1, line.y1, line.x2, line.y2,
                                                                line.passes, 0, nullptr);
        if (auto* error = xcb_request_check(c, cookie)) {
            std::free(error);
            ok = false;
            continue;
        }
        barriers_.push_back(id);
    }
    xcb_flush(c);
    return ok;
}

void CornerBarriers::remove() {
    auto* c = x_.connection();
    for (auto id : barriers_) xcb_xfixes_delete_pointer_barrier(c, id);
    if (!barriers_.empty()) xcb_flush(c);
    barriers_.clear();
    // Forgotten without calling onLeft: a caller that acted on onReached hears nothing of the
    // corner when the barriers are taken away or moved.
    atCorner_ = false;
}

bool CornerBarriers::handle(const xcb_generic_event_t& event) {
    // The mask drops the top bit, which marks events sent by another client. The type must be
    // known before the casts below, since only generic events have that layout.
    if (!available_ || (event.response_type & 0x7f) != XCB_GE_GENERIC) return false;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (ge.extension != xiOpcode_) return false;
    if (ge.event_type != XCB_INPUT_BARRIER_HIT && ge.event_type != XCB_INPUT_BARRIER_LEAVE) return false;
    // Hit and leave events share one layout.
    const auto& b = reinterpret_cast<const xcb_input_barrier_hit_event_t&>(event);
    // An event already under way when its barrier was removed still comes here. It is reported as
    // handled, but changes nothing.
    if (std::find(barriers_.begin(), barriers_.end(), b.barrier) == barriers_.end()) return true;
    if (ge.event_type == XCB_INPUT_BARRIER_HIT) {
        // A push while a button holds the pointer (a drag, a menu's grab) is no visit to the corner.
        if (atCorner_ || (b.flags & XCB_INPUT_BARRIER_FLAGS_DEVICE_IS_GRABBED)) return true;
        // The server repeats the hit while the pointer keeps pushing, and both barriers may report
        // it. The flag turns all that into one onReached until a leave event.
        atCorner_ = true;
        if (onReached) onReached();
    } else if (atCorner_) {
        // A leave counts only after a counted hit, so a push made during a grab ends without
        // onLeft.
        atCorner_ = false;
        if (onLeft) onLeft();
    }
    return true;
}

}  // namespace platform::x11
