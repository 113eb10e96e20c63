#pragma once
// The simulated Dock. It sees every event after the taps and follows horizontal Dock-swipe
// gestures on the display in focus: a swipe never leaves its display.

#include <cstdint>
#include <optional>

#include "platform/DockSwitcher.h"
#include "platform/sim/Desktop.h"

namespace sim {

class SimDock : public platform::DockSwitcher {
public:
    explicit SimDock(Desktop& desktop) : DockSwitcher(desktop.queue()), desktop_(desktop) {}

protected:
    std::uint64_t currentDesktop() const override { return desktop_.activeSpace(); }
    std::optional<std::uint64_t> neighbour(std::uint64_t from, bool towardsNext) const override;
    void moveTo(std::uint64_t desktop) override { desktop_.makeCurrent(desktop); }

private:
    Desktop& desktop_;
};

}  // namespace sim
