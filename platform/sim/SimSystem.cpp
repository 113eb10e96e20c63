/*
 * Answers screen queries from the desktop's display list afresh on each call, the first display
 * counting as the main one, and switches the appearance.
 */
#include "platform/sim/SimSystem.h"

namespace sim {

std::vector<platform::Rect> SimScreens::screenFrames() const {
    std::vector<platform::Rect> out;
    for (auto& d : desktop_.displays()) out.push_back(d.frame);
    return out;
}

std::optional<platform::Rect> SimScreens::mainScreenFrame() const {
    if (desktop_.displays().empty()) return std::nullopt;
    return desktop_.displays().front().frame;
}

std::vector<platform::DisplayScreen> SimScreens::displays() const {
    std::vector<platform::DisplayScreen> out;
    for (auto& d : desktop_.displays()) out.push_back({d.identifier, d.name, d.frame});
    return out;
}

void SimAppearance::setDark(bool dark) {
    // Setting the current value again posts nothing. On a real change the flag is written before
    // the post, so an observer that asks isDark gets the new value.
    if (desktop_.dark == dark) return;
    desktop_.dark = dark;
    distributed_.post(platform::notifications::interfaceThemeChanged);
}

}  // namespace sim
