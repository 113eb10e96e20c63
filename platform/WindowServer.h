#pragma once
// The window server's Spaces functions and its on-screen window list. Answers are Values, so
// that every caller checks their shapes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace platform {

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

    // The window list: an array of dictionaries with "kCGWindowNumber", "kCGWindowOwnerName",
    // "kCGWindowLayer" and "kCGWindowBounds" ({"X", "Y", "Width", "Height"}).
    virtual Value copyWindowListInfo(std::uint32_t options, std::uint32_t relativeToWindow) = 0;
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
