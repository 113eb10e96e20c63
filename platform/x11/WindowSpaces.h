#pragma once
// The keeper of the Spaces of the program's own windows (the window host, which maps each
// window on its desktops). The window server answers the add, remove and copy calls for those
// windows through it.

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::x11 {

class WindowSpaces {
public:
    virtual ~WindowSpaces() = default;
    // Each returns false (nullopt) for a window this keeper does not know.
    virtual bool addToSpaces(int window, const std::vector<std::uint64_t>& spaces) = 0;
    virtual bool removeFromSpaces(int window, const std::vector<std::uint64_t>& spaces) = 0;
    virtual std::optional<std::vector<std::uint64_t>> spacesOf(int window) const = 0;
};

}  // namespace platform::x11
