#pragma once

#include <optional>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

// The screens in the platform's order, in global coordinates. The main screen is the one with
// the menu bar; its frame has its origin at (0, 0).
class Screens {
public:
    virtual ~Screens() = default;
    virtual std::vector<Rect> screenFrames() const = 0;
    virtual std::optional<Rect> mainScreenFrame() const = 0;
    // Height of the menu bar at the top of the main screen.
    virtual double menuBarHeight() const { return 24; }
};

}  // namespace platform
