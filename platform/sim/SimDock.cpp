#include "platform/sim/SimDock.h"

#include <cmath>

namespace sim {

namespace dk = platform::dockswipe;

void SimDock::receive(const platform::CGEvent& event) {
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

void SimDock::finish(double progress, double velocity) {
    bool fling = std::fabs(velocity) >= flingVelocity;  // false for NaN
    bool pastHalf = std::fabs(progress) > 0.5;
    if (!fling && !pastHalf) return;  // springs back
    bool towardsNext = fling ? velocity > 0 : progress > 0;
    // A swipe made while the previous one still slides continues from where that one goes.
    auto from = slidingTo_ ? *slidingTo_ : desktop_.activeSpace();
    auto target = neighbour(from, towardsNext);
    if (!target) return;
    if (fling) {
        slidingTo_.reset();
        ++slideGeneration_;
        ++moves_;
        desktop_.makeCurrent(*target);
        return;
    }
    slidingTo_ = *target;
    auto generation = ++slideGeneration_;
    desktop_.queue().asyncAfter(slideSeconds, [this, generation, id = *target] {
        if (generation != slideGeneration_) return;  // overtaken by a fling
        slidingTo_.reset();
        ++moves_;
        desktop_.makeCurrent(id);
    });
}

std::optional<std::uint64_t> SimDock::neighbour(std::uint64_t from, bool towardsNext) const {
    auto index = desktop_.displayIndexOf(from);
    if (!index) return std::nullopt;
    auto& spaces = desktop_.displays()[*index].spaces;
    std::ptrdiff_t at = 0;
    while (spaces[static_cast<std::size_t>(at)].id != from) ++at;
    std::ptrdiff_t step = towardsNext ? 1 : -1;
    for (auto i = at + step; i >= 0 && i < static_cast<std::ptrdiff_t>(spaces.size()); i += step)
        if (spaces[static_cast<std::size_t>(i)].type == 0) return spaces[static_cast<std::size_t>(i)].id;
    return std::nullopt;
}

}  // namespace sim
