/*
 * Applies changes of the simulated machine at once and queues their notifications, so receivers
 * find the new sizes in place.
 */
#include "platform/sim/Hardware.h"

namespace sim {

bool Hardware::resizeDisplay(std::size_t index, double width, double height) {
    auto& displays = desktop_.editDisplays();
    if (index >= displays.size() || !(width > 0) || !(height > 0)) return false;
    displays[index].frame.width = width;
    displays[index].frame.height = height;
    // Left to right, since each display needs its neighbour's moved edge: widths 1200, 800, 600
    // start at 0, 1200, 2000.
    for (std::size_t i = index + 1; i < displays.size(); ++i)
        displays[i].frame.x = displays[i - 1].frame.maxX();
    missionControl_.screensChanged();
    if (desktop_.onChange) desktop_.onChange();
    desktop_.queue().async(
        [this] { defaultCenter_.post(platform::notifications::screenParametersDidChange); });
    return true;
}

void Hardware::wake() {
    desktop_.queue().async(
        [this] { desktop_.workspaceCenter().post(platform::notifications::didWake); });
}

}  // namespace sim
