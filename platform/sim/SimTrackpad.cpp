/*
 * Turns a swipe into ten events: step 0 is delivered at once, and steps 1 to 9 wait on the
 * desktop's queue one frame apart, the last at 9 * 0.016 = 0.144 seconds. Each event is built by
 * gestureEvent from the swipe and its step number alone.
 */
#include "platform/sim/SimTrackpad.h"

#include <algorithm>

#include "platform/sim/SimDock.h"

namespace sim {

namespace dk = platform::dockswipe;

platform::CGEvent SimTrackpad::gestureEvent(const TrackpadSwipe& swipe, int k) {
    double d = swipe.towardsNext ? 1.0 : -1.0;
    std::int64_t phase = k == 0 ? dk::phaseBegan
                         : k <= changedEvents ? dk::phaseChanged
                         : swipe.cancel ? dk::phaseCancelled
                                        : dk::phaseEnded;
    // The fingers take a few frames to reach their speed; progress follows their travel.
    double speedUp = std::min(1.0, (k + 1) / 3.0);
    // Step 4 of 8 gives 0.5; the end step 9 is capped at 8 / 8 = 1. Step 0 uses a small nonzero
    // share, so its progress already shows the direction.
    double travelled = k == 0 ? 0.02 : std::min(k, changedEvents) / double(changedEvents);
    if (swipe.cancel && k > changedEvents) travelled = 0;  // back where it started
    platform::CGEvent e;
    e.setIntegerValueField(dk::fieldEventClass, dk::dockControlClass);
    e.setIntegerValueField(dk::fieldGestureKind, dk::swipeKind);
    e.setIntegerValueField(dk::fieldPhase, phase);
    e.setDoubleValueField(dk::fieldProgress, d * swipe.progress * travelled);
    e.setIntegerValueField(dk::fieldAxis, dk::horizontalAxis);
    // At the default velocity of 6, steps 0, 1 and 2 carry 2, 4 and 6, and later ones stay at 6,
    // even the last event of a cancelled swipe.
    e.setDoubleValueField(dk::fieldVelocityX, d * swipe.velocity * speedUp);
    e.setDoubleValueField(dk::fieldVelocityX2, d * swipe.velocity * speedUp);
    return e;
}

void SimTrackpad::swipe(const TrackpadSwipe& swipe) {
    ++gestures_;
    events_.deliverHardwareEvent(gestureEvent(swipe, 0));
    // The swipe is captured by value because the caller's object may be gone when the events fire;
    // the trackpad itself must outlive them.
    for (int k = 1; k <= changedEvents + 1; ++k)
        desktop_.queue().asyncAfter(k * frameSeconds, [this, swipe, k] {
            events_.deliverHardwareEvent(gestureEvent(swipe, k));
        });
}

}  // namespace sim
