#pragma once
// The simulated Dock's desktop switching. It sees every event after the taps and follows
// horizontal Dock-swipe gestures: when one ends past half way it slides to the neighbouring
// ordinary desktop of the display in focus, and a fast fling moves there at once. A swipe
// never leaves its display, never goes past the first or last desktop, and a cancelled
// gesture leaves everything where it was.

#include <cstdint>
#include <optional>

#include "platform/Events.h"
#include "platform/sim/Desktop.h"

namespace sim {

class SimDock {
public:
    // A gesture ending at this speed or faster is a fling.
    static constexpr double flingVelocity = 50.0;
    // How long the rest of the slide takes after a gesture ends past half way.
    static constexpr double slideSeconds = 0.2;

    explicit SimDock(Desktop& desktop) : desktop_(desktop) {}

    void receive(const platform::CGEvent& event);

    // The next `count` gestures are ignored (a busy Dock), to exercise retries.
    void ignoreGestures(int count) { ignoreCount_ = count > 0 ? count : 0; }
    int ignoredGesturesPending() const { return ignoreCount_; }
    // Where the slide under way is going, if one is.
    std::optional<std::uint64_t> slidingTo() const { return slidingTo_; }
    int movesMade() const { return moves_; }

private:
    struct Gesture {
        bool ignored = false;
    };
    void finish(double progress, double velocity);
    // The ordinary desktop next to `from` on its display in that direction, if any.
    std::optional<std::uint64_t> neighbour(std::uint64_t from, bool towardsNext) const;

    Desktop& desktop_;
    std::optional<Gesture> gesture_;
    std::optional<std::uint64_t> slidingTo_;
    std::uint64_t slideGeneration_ = 0;
    int ignoreCount_ = 0;
    int moves_ = 0;
};

}  // namespace sim
