#pragma once
// The user's trackpad: a horizontal three-finger swipe becomes a Dock-swipe gesture, a began
// event, changed events as the fingers travel and an ended (or cancelled) event, delivered as
// hardware input (field 41 is 0) at the pace of a real trackpad.

#include <cstdint>

#include "platform/sim/SimEvents.h"

namespace sim {

struct TrackpadSwipe {
    bool towardsNext = true;  // to the right: the next desktop
    bool cancel = false;      // the fingers come back: the gesture is cancelled
    double velocity = 6.0;    // horizontal speed once the fingers are moving
    double progress = 1.0;    // how far the gesture got, 1 being a whole desktop
};

class SimTrackpad {
public:
    static constexpr double frameSeconds = 0.016;  // the trackpad reports about 60 times a second
    static constexpr int changedEvents = 8;
    // From the began event to the last one.
    static constexpr double gestureSeconds = (changedEvents + 1) * frameSeconds;

    SimTrackpad(Desktop& desktop, SimEvents& events) : desktop_(desktop), events_(events) {}

    // Starts the gesture now; its events follow on the main queue.
    void swipe(const TrackpadSwipe& swipe);
    int gesturesMade() const { return gestures_; }

    // The event of step `k` (0 began, 1..changedEvents changed, then the end).
    static platform::CGEvent gestureEvent(const TrackpadSwipe& swipe, int k);

private:
    Desktop& desktop_;
    SimEvents& events_;
    int gestures_ = 0;
};

}  // namespace sim
