#include "platform/Animator.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kEarly = 1e-9;
}  // namespace

void AnimationContext::animateAlpha(Window& window, double alpha) {
    auto generation = window.beginAlphaAnimation();
    auto weak = window.weak_from_this();
    if (duration_ <= 0 || weak.expired()) {
        window.setAnimatedAlpha(generation, alpha);
        return;
    }
    targets_.push_back({std::move(weak), generation, window.alphaValue(), alpha});
}

void Animator::runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                 std::function<void()> completion) {
    AnimationContext context;
    changes(context);
    auto group = std::make_shared<Group>();
    group->start = queue_.now();
    group->duration = std::max(0.0, context.duration_);
    group->frames = std::max(1, static_cast<int>(std::ceil(group->duration / frameInterval - 1e-9)));
    group->targets = std::move(context.targets_);
    group->completion = std::move(completion);
    if (group->duration <= 0) {
        queue_.async([group] {
            if (group->completion) group->completion();
        });
        return;
    }
    tick(queue_, group, 0);
}

void Animator::tick(MainQueue& queue, const std::shared_ptr<Group>& group, int frame) {
    bool last = frame >= group->frames;
    if (frame > 0) {
        double progress = last ? 1.0 : static_cast<double>(frame) / group->frames;
        for (auto& t : group->targets)
            if (auto w = t.window.lock())
                w->setAnimatedAlpha(t.generation, last ? t.to : t.from + (t.to - t.from) * progress);
    }
    if (last) {
        if (group->completion) group->completion();
        return;
    }
    // Due times come from the start, so the last frame lands at start + duration whatever the
    // steps of the clock were; a hair early, so that waiting exactly the duration in steps whose
    // sum rounds below it still sees the end.
    int next = nextFrame(*group, frame);
    double due = next >= group->frames ? group->start + group->duration
                                       : group->start + group->duration * next / group->frames;
    due -= kEarly;
    queue.asyncAt(due, [&queue, group, next] { tick(queue, group, next); });
}

int Animator::nextFrame(const Group& group, int frame) {
    // Without blending a window is either hidden (opacity 0) or shown opaque: between the first
    // frame (which shows a window fading in from 0) and the last nothing changes on screen.
    bool anyBlends = false, appears = false;
    for (auto& t : group.targets) {
        auto w = t.window.lock();
        if (!w || !w->isCurrentAlphaAnimation(t.generation)) continue;
        anyBlends |= w->blendsAlpha();
        appears |= t.from <= 0 && t.to > 0;
    }
    if (anyBlends || (frame == 0 && appears)) return frame + 1;
    return group.frames;
}

}  // namespace platform
