#pragma once
// The Dock's desktop switching, whatever the desktop underneath: it follows horizontal
// Dock-swipe gestures, and when one ends past half way it slides to the neighbouring ordinary
// desktop, while a fast fling moves there at once. A swipe never goes past the first or last
// desktop, and a cancelled gesture leaves everything where it was. A backend supplies the
// desktops (what is current, who the neighbour is) and the move itself.

#include <cstdint>
#include <optional>

#include "platform/Events.h"
#include "platform/MainQueue.h"

namespace platform {

class DockSwitcher {
public:
    // A gesture ending at this speed or faster is a fling.
    static constexpr double flingVelocity = 50.0;
    // How long the rest of the slide takes after a gesture ends past half way.
    static constexpr double slideSeconds = 0.2;

    explicit DockSwitcher(MainQueue& queue) : queue_(queue) {}
    virtual ~DockSwitcher() = default;

    void receive(const CGEvent& event);

    // The next `count` gestures are ignored (a busy Dock), to exercise retries.
    void ignoreGestures(int count) { ignoreCount_ = count > 0 ? count : 0; }
    int ignoredGesturesPending() const { return ignoreCount_; }
    // Where the slide under way is going, if one is.
    std::optional<std::uint64_t> slidingTo() const { return slidingTo_; }
    int movesMade() const { return moves_; }

protected:
    virtual std::uint64_t currentDesktop() const = 0;
    // The ordinary desktop next to `from` in that direction, if any.
    virtual std::optional<std::uint64_t> neighbour(std::uint64_t from, bool towardsNext) const = 0;
    virtual void moveTo(std::uint64_t desktop) = 0;

private:
    struct Gesture {
        bool ignored = false;
    };
    void finish(double progress, double velocity);

    MainQueue& queue_;
    std::optional<Gesture> gesture_;
    std::optional<std::uint64_t> slidingTo_;
    std::uint64_t slideGeneration_ = 0;
    int ignoreCount_ = 0;
    int moves_ = 0;
};

}  // namespace platform
