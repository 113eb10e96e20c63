#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

// The screens in the platform's order, in global coordinates. The main screen is the one with
// the menu bar; its frame has its origin at (0, 0).
// One display as the window server names it, with the frame of its screen.
struct DisplayScreen {
    std::string identifier;  // the window server's "Display Identifier"
    std::string name;        // what the user calls it
    Rect frame;
};

class Screens {
public:
    virtual ~Screens() = default;
    virtual std::vector<Rect> screenFrames() const = 0;
    virtual std::optional<Rect> mainScreenFrame() const = 0;
    // Height of the menu bar at the top of the main screen.
    virtual double menuBarHeight() const { return 24; }
    // Every display with its identifier and screen; empty where the platform cannot tell which
    // screen shows which display.
    virtual std::vector<DisplayScreen> displays() const { return {}; }
    std::optional<DisplayScreen> display(std::string_view identifier) const {
        for (auto& d : displays())
            if (d.identifier == identifier) return d;
        return std::nullopt;
    }
};

}  // namespace platform
