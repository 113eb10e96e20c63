#pragma once
// Mission Control on the simulated desktop. While it is open the Dock shows one window covering
// the main screen, on screen whatever Space is in front, as the real Dock does; nothing else
// announces it.

#include <optional>

#include "platform/sim/Desktop.h"

namespace sim {

class MissionControl {
public:
    static constexpr int windowLayer = 20;  // the Dock's level

    explicit MissionControl(Desktop& desktop) : desktop_(desktop) {}

    void open();
    void close();
    bool isOpen() const { return window_.has_value(); }
    // The Dock's window, while open.
    const Window* window() const;
    // Keeps the window covering the main screen after the screens changed.
    void screensChanged();

private:
    platform::Rect mainScreen() const;

    Desktop& desktop_;
    std::optional<int> window_;
};

}  // namespace sim
