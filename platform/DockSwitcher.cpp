#include "platform/DockSwitcher.h"

#include <cmath>

namespace platform {

namespace dk = dockswipe;

void DockSwitcher::receive(const CGEvent& event) {
    if (event.integerValueField(dk::fieldEventClass) != dk::dockControlClass ||
        event.integerValueField(dk::fieldGestureKind) != dk::swipeKind ||
        event.integerValueField(dk::fieldAxis) != dk::horizontalAxis)
        return;
    auto phase = event.integerValueField(dk::fieldPhase);
    if (phase == dk::phaseBegan || (phase == dk::phaseChanged && !gesture_)) {
        // A gesture whose began event was missed starts with its first changed event.
        Gesture g;
        if (ignoreCount_ > 0) {
            --ignoreCount_;
            g.ignored = true;
        }
        gesture_ = g;
        return;
    }
    if (phase != dk::phaseEnded && phase != dk::phaseCancelled) return;
    if (!gesture_) return;  // an end without a gesture
    auto gesture = *gesture_;
    gesture_.reset();
    if (gesture.ignored || phase == dk::phaseCancelled) return;
    finish(event.doubleValueField(dk::fieldProgress), event.doubleValueField(dk::fieldVelocityX));
}

void DockSwitcher::finish(double progress, double velocity) {
    bool fling = std::fabs(velocity) >= flingVelocity;  // false for NaN
    bool pastHalf = std::fabs(progress) > 0.5;
    if (!fling && !pastHalf) return;  // springs back
    bool towardsNext = fling ? velocity > 0 : progress > 0;
    // A swipe made while the previous one still slides continues from where that one goes.
    auto from = slidingTo_ ? *slidingTo_ : currentDesktop();
    auto target = neighbour(from, towardsNext);
    if (!target) return;
    if (fling) {
        slidingTo_.reset();
        ++slideGeneration_;
        ++moves_;
        moveTo(*target);
        return;
    }
    slidingTo_ = *target;
    auto generation = ++slideGeneration_;
    queue_.asyncAfter(slideSeconds, [this, generation, id = *target] {
        if (generation != slideGeneration_) return;  // overtaken by a fling
        slidingTo_.reset();
        ++moves_;
        moveTo(id);
    });
}

}  // namespace platform
