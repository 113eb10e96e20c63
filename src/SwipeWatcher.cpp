/*
 * Turns the raw event stream into at most one queued callback per Dock swipe. start() makes
 * handle() the tap's callback; handle() drops unrelated events, then lets the gesture's phase set
 * and clear swipeFired_. The direction is worked out inside the tap's callback, but the report
 * itself runs later from the main queue.
 */
#include "SwipeWatcher.h"

#include "AppContext.h"
#include "platform/Events.h"
#include "platform/MainQueue.h"

namespace zonelet {

namespace {
constexpr int kTapHeadInsert = 0;
constexpr int kTapListenOnly = 1;
}  // namespace

void SwipeWatcher::start() {
    if (tap_) return;
    auto& events = *services().events;
    // The tap holds the watcher unretained: the watcher owns the tap, so it outlives it.
    tap_ = events.tapCreate(platform::cgevent::tapLocationSession, kTapHeadInsert, kTapListenOnly,
                            platform::cgevent::maskAllEvents,
                            [this](std::uint32_t type, const platform::CGEvent& e) { handle(e, type); });
    // tap_ stays null here, so a later start() tries again.
    if (!tap_) {
        logLine("SwipeWatcher: failed to create event tap (need Accessibility)");
        return;
    }
    events.tapEnable(*tap_, true);
}

void SwipeWatcher::handle(const platform::CGEvent& event, std::uint32_t type) {
    using namespace platform::cgevent;
    // These two types are notices that the system switched the tap off; unless it is enabled
    // again, no further swipes arrive.
    if (type == tapDisabledByTimeout || type == tapDisabledByUserInput) {
        if (tap_) services().events->tapEnable(*tap_, true);
        return;
    }
    // Posted events carry their process's identifier: only the hardware's own count.
    if (event.integerValueField(fieldSourceProcessID) != 0 ||
        event.integerValueField(platform::dockswipe::fieldEventClass) != platform::dockswipe::dockControlClass ||
        event.integerValueField(platform::dockswipe::fieldGestureKind) != platform::dockswipe::swipeKind)
        return;
    auto phase = event.integerValueField(platform::dockswipe::fieldPhase);
    if (phase == platform::dockswipe::phaseBegan || phase == platform::dockswipe::phaseChanged) {
        // Began, changed, changed, ended gives one report; a gesture first seen at "changed" still
        // gets its own.
        if (swipeFired_) return;
        swipeFired_ = true;
        double value = event.doubleValueField(platform::dockswipe::fieldVelocityX);
        // With velocity 0 the sign of the progress decides: -0.2 gives left, and 0 for both gives
        // right.
        if (value == 0) value = event.doubleValueField(platform::dockswipe::fieldProgress);
        bool isRight = value >= 0;  // false for NaN
        // The block carries a copy of the callback and not the watcher, so replacing onSwipeBegan
        // does not alter a report already queued.
        services().mainQueue->async([report = onSwipeBegan, isRight] {
            if (report) report(isRight);
        });
    } else if (phase == platform::dockswipe::phaseEnded || phase == platform::dockswipe::phaseCancelled) {
        swipeFired_ = false;
    }
}

}  // namespace zonelet
