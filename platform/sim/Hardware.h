#pragma once
// The machine under the simulated desktop: displays whose size changes and waking from sleep.
// The system announces both on a later turn of the main queue: screen changes on the
// application's default centre, waking on the workspace's centre.

#include <cstddef>

#include "platform/NotificationCenter.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/MissionControl.h"

namespace sim {

class Hardware {
public:
    Hardware(Desktop& desktop, platform::NotificationCenter& defaultCenter,
             MissionControl& missionControl)
        : desktop_(desktop), defaultCenter_(defaultCenter), missionControl_(missionControl) {}

    // Gives a display a new size. Displays to its right move along so that they stay side by
    // side; the main screen keeps its origin. Returns false for a display that does not exist
    // or a size that is not positive.
    bool resizeDisplay(std::size_t index, double width, double height);
    void wake();

private:
    Desktop& desktop_;
    platform::NotificationCenter& defaultCenter_;
    MissionControl& missionControl_;
};

}  // namespace sim
