/*
 * Turns the window server's dictionaries into plain records in the list's order; a field that does
 * not read as its expected kind stays absent without dropping the window.
 */
#include "platform/WindowServer.h"

namespace platform {

namespace {

WindowInfo windowInfoFrom(const Value& info) {
    WindowInfo out;
    out.number = info["kCGWindowNumber"].asInt64();
    if (auto* owner = info["kCGWindowOwnerName"].asString()) out.ownerName = *owner;
    out.layer = info["kCGWindowLayer"].asInt64();
    out.alpha = info["kCGWindowAlpha"].asDouble();
    auto& bounds = info["kCGWindowBounds"];
    auto width = bounds["Width"].asDouble();
    auto height = bounds["Height"].asDouble();
    // Tests presence, not size: a width of 0 still gives bounds, while a missing height leaves
    // them out.
    if (width && height)
        out.bounds = Rect{bounds["X"].asDouble().value_or(0), bounds["Y"].asDouble().value_or(0), *width, *height};
    return out;
}

}  // namespace

std::optional<WindowList> windowListFrom(const Value& list) {
    if (!list.isArrayOfDictionaries()) return std::nullopt;
    WindowList out;
    out.reserve(list.asArray()->size());
    for (auto& info : *list.asArray()) out.push_back(windowInfoFrom(info));
    return out;
}

}  // namespace platform
