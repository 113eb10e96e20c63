/*
 * Keeps the open state as the number of a desktop window and looks that window up when needed, so
 * one destroyed elsewhere yields null and not a stale pointer.
 */
#include "platform/sim/MissionControl.h"

namespace sim {

platform::Rect MissionControl::mainScreen() const {
    auto& displays = desktop_.displays();
    return displays.empty() ? platform::Rect{} : displays.front().frame;
}

void MissionControl::open() {
    if (isOpen()) return;
    auto& w = desktop_.createWindow("Dock", mainScreen(), windowLayer);
    w.onScreen = true;
    w.allSpaces = true;
    window_ = w.number;
    if (desktop_.onChange) desktop_.onChange();
}

void MissionControl::close() {
    if (!window_) return;
    auto number = *window_;
    // Cleared first because destroyWindow() calls onChange, and a listener must already find
    // Mission Control closed.
    window_.reset();
    desktop_.destroyWindow(number);
}

const Window* MissionControl::window() const {
    if (!window_) return nullptr;
    auto& windows = desktop_.windows();
    auto it = windows.find(*window_);
    return it == windows.end() ? nullptr : &it->second;
}

void MissionControl::screensChanged() {
    if (!window_) return;
    if (auto* w = desktop_.findWindow(*window_)) w->bounds = mainScreen();
}

}  // namespace sim
