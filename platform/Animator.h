#pragma once
// Animation groups: a group of a duration animates window opacity on the main queue in frame
// ticks and runs its completion when the duration is over. A newer animation of a window's
// opacity, or a direct assignment of it, supersedes a running one; the superseded one stops
// moving that window, but its group's completion still runs. Where none of a group's windows
// blends (Window::blendsAlpha), only the frames that can be seen run: the first one, when it
// shows a window that was not shown, and the last; the opacity keeps its earlier value between.

#include <functional>
#include <memory>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/Window.h"

namespace platform {

class AnimationContext {
public:
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // Kept for the callers that switch it off around a zero-length group; a zero-length group
    // assigns its values at once either way.
    void setAllowsImplicitAnimation(bool on) { implicit_ = on; }
    bool allowsImplicitAnimation() const { return implicit_; }

    // The animator proxy's opacity setter: fades `window` to `alpha` over the group's duration.
    // The group holds the window weakly; a window not owned by a shared_ptr gets its value at once.
    void animateAlpha(Window& window, double alpha);

private:
    friend class Animator;
    struct Target {
        std::weak_ptr<Window> window;
        std::uint64_t generation;
        double from;
        double to;
    };
    double duration_ = 0.25;
    bool implicit_ = true;
    std::vector<Target> targets_;
};

class Animator {
public:
    static constexpr double frameInterval = 1.0 / 60.0;

    // Cheap to make where needed: running groups only hold on to the queue.
    explicit Animator(MainQueue& queue) : queue_(queue) {}

    // Runs `changes` in a new group; its animations start now, and the completion runs on the
    // main queue when the duration is over (on the next turn for a zero-length group).
    void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                           std::function<void()> completion = {});

private:
    struct Group {
        double start;
        double duration;
        int frames;
        std::vector<AnimationContext::Target> targets;
        std::function<void()> completion;
    };
    static void tick(MainQueue& queue, const std::shared_ptr<Group>& group, int frame);
    // The frame after `frame` that changes what can be seen.
    static int nextFrame(const Group& group, int frame);
    MainQueue& queue_;
};

}  // namespace platform
