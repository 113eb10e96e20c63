#pragma once
// The window server's Spaces functions and its on-screen window list. The Spaces answers are
// Values, so that every caller checks their shapes; the window list, asked for several times a
// second, comes as plain records whose fields are absent where the server left them out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Value.h"

namespace platform {

// One window of the window list. A field the window server left out, or gave as another kind,
// is absent.
struct WindowInfo {
    std::optional<std::int64_t> number;
    std::optional<std::string> ownerName;
    std::optional<std::int64_t> layer;
    std::optional<double> alpha;
    // Present when the server gave a numeric width and height (a missing origin reads as 0).
    std::optional<Rect> bounds;
};

// The windows front to back.
using WindowList = std::vector<WindowInfo>;

// The window list from its dictionary form: an array of dictionaries with "kCGWindowNumber",
// "kCGWindowOwnerName", "kCGWindowLayer", "kCGWindowAlpha" and "kCGWindowBounds" ({"X", "Y",
// "Width", "Height"}). Anything but an array of dictionaries is unreadable as a whole: nothing.
std::optional<WindowList> windowListFrom(const Value& list);

class WindowServer {
public:
    virtual ~WindowServer() = default;

    virtual int mainConnectionID() = 0;
    // One dictionary per display: "Display Identifier" (text), "Spaces" (array of dictionaries
    // with "ManagedSpaceID" or "id64", "uuid" and "type").
    virtual Value copyManagedDisplaySpaces(int connection) = 0;
    virtual std::uint64_t getActiveSpace(int connection) = 0;
    virtual void managedDisplaySetCurrentSpace(int connection, const std::string& display,
                                               std::uint64_t space) = 0;
    // Window lists hold window numbers, Space lists Space identifiers.
    virtual void addWindowsToSpaces(int connection, const Value& windows, const Value& spaces) = 0;
    virtual void removeWindowsFromSpaces(int connection, const Value& windows,
                                         const Value& spaces) = 0;
    virtual Value copySpacesForWindows(int connection, int selectorMask, const Value& windows) = 0;

    // The window list; nothing when the server's answer was unreadable.
    virtual std::optional<WindowList> copyWindowListInfo(std::uint32_t options,
                                                         std::uint32_t relativeToWindow) = 0;
};

// The window numbers and Space identifiers in a list argument; entries of another kind are skipped.
inline std::vector<int> windowNumbersIn(const Value& list) {
    std::vector<int> out;
    if (auto* a = list.asArray())
        for (auto& v : *a)
            if (auto n = v.asInt64()) out.push_back(static_cast<int>(*n));
    return out;
}

inline std::vector<std::uint64_t> spaceIDsIn(const Value& list) {
    std::vector<std::uint64_t> out;
    if (auto* a = list.asArray())
        for (auto& v : *a)
            if (auto n = v.asUInt64()) out.push_back(*n);
    return out;
}

namespace windowlist {
inline constexpr std::uint32_t optionOnScreenOnly = 1;
inline constexpr std::uint32_t excludeDesktopElements = 16;
}  // namespace windowlist

}  // namespace platform
