// The simulated Dock following the trackpad's gestures and posted swipes.

#include <algorithm>
#include <limits>

#include "SimFixture.h"
#include "platform/Events.h"
#include "platform/sim/SimDock.h"
#include "platform/sim/SimTrackpad.h"

namespace {

using sim::SimDock;
using sim::SimTrackpad;
using sim::TrackpadSwipe;

// Swipes are queued through the trackpad and play out as the tests advance the virtual clock, so a
// test swipes, runs for a chosen time and then reads the active Space.
class SimDockTest : public testing_support::SimTest {
protected:
    // The index runs over the ordinary desktops of all displays in order and leaves full-screen
    // Spaces out, so the second display's first desktop follows the first display's last one.
    std::uint64_t desktop(std::size_t i) const { return world->desktop.ordinaryDesktops().at(i).id; }
    void activate(std::size_t i) { world->desktop.makeCurrent(desktop(i), false); }
    // Counts since the world was made, not since the last swipe. activate() must add nothing here,
    // or the tests that expect zero after choosing a start desktop would fail.
    std::size_t notifications() const {
        return std::count(world->workspaceCenter.postedNames().begin(), world->workspaceCenter.postedNames().end(),
                          "NSWorkspaceActiveSpaceDidChangeNotification");
    }
    // Velocity and progress are given as magnitudes; the direction comes from `right` alone. The
    // defaults describe a full-length swipe that moves by distance, not by speed.
    void swipe(bool right, double velocity = 6.0, double progress = 1.0, bool cancel = false) {
        TrackpadSwipe s;
        s.towardsNext = right;
        s.velocity = velocity;
        s.progress = progress;
        s.cancel = cancel;
        world->trackpad.swipe(s);
    }
};

// Ten frames make one gesture: field 132 is 1 on frame 0, 2 on frames 1 to 8 and 4 on frame 9.
// Other tests build on these values when they make a gesture from single events.
TEST_F(SimDockTest, TheTrackpadDeliversARealisticGesture) {
    // Declared before the tap, whose callback holds it by reference, so it is destroyed after the
    // tap. Each entry pairs the virtual arrival time with a copy of the event.
    std::vector<std::pair<double, platform::CGEvent>> seen;
    // A tap sees the hardware's events as they come.
    auto tap = world->events.tapCreate(1, 0, 1, platform::cgevent::maskAllEvents,
                                       [&](std::uint32_t, const platform::CGEvent& e) { seen.push_back({world->now(), e}); });
    world->events.tapEnable(*tap, true);
    swipe(false, 5.0, 0.8);
    world->runFor(1);
    ASSERT_EQ(seen.size(), 10u);
    for (std::size_t k = 0; k < seen.size(); ++k) {
        auto& [t, e] = seen[k];
        // The clock starts at zero and the first frame comes without delay, so frame k arrives at
        // k frame lengths.
        EXPECT_DOUBLE_EQ(t, double(k) * SimTrackpad::frameSeconds);
        EXPECT_EQ(e.integerValueField(41), 0);
        EXPECT_EQ(e.integerValueField(55), 30);
        EXPECT_EQ(e.integerValueField(110), 23);
        EXPECT_EQ(e.integerValueField(123), 1);
        EXPECT_EQ(e.integerValueField(132), k == 0 ? 1 : k < 9 ? 2 : 4);
        EXPECT_LT(e.doubleValueField(124), 0) << "leftwards";
        EXPECT_LT(e.doubleValueField(129), 0);
        EXPECT_EQ(e.doubleValueField(129), e.doubleValueField(130));
        // Leftward values are negative, so growing progress means a falling number; equal
        // neighbours are allowed.
        if (k > 0) {
            EXPECT_LE(e.doubleValueField(124), seen[k - 1].second.doubleValueField(124)) << "progress grows";
        }
    }
    // The last frame carries the whole swipe with the sign of its direction: 0.8 and 5.0 leftwards
    // become -0.8 and -5.0.
    EXPECT_DOUBLE_EQ(seen.back().second.doubleValueField(124), -0.8);
    EXPECT_DOUBLE_EQ(seen.back().second.doubleValueField(129), -5.0);
}

TEST_F(SimDockTest, AGesturePastHalfSlidesToTheNextDesktop) {
    addDisplay(3);
    swipe(true);
    // Stops a microsecond before the slide ends. The active Space changes only at the end of the
    // slide, not when the gesture ends, and the next microsecond brings the change.
    world->runFor(SimTrackpad::gestureSeconds + SimDock::slideSeconds - 1e-6);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(0)) << "still sliding";
    world->runFor(1e-6);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(1));
    // Runs whatever is still queued before counting, so a late or doubled notification would be
    // seen.
    world->queue.runUntilIdle();
    EXPECT_EQ(notifications(), 1u);
}

// A fling needs no slide time: the Space has changed by the end of the gesture. The threshold
// itself counts as a fling, and distance does not matter, as progress 0.1 and even 0.0 are enough.
TEST_F(SimDockTest, AFlingMovesAtOnce) {
    addDisplay(3);
    swipe(true, SimDock::flingVelocity, 0.1);
    world->runFor(SimTrackpad::gestureSeconds);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(1));
    activate(1);
    swipe(false, 400, 0.0);
    world->runFor(SimTrackpad::gestureSeconds);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(0));
}

TEST_F(SimDockTest, GesturesThatGoNowhere) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::size_t start;
        bool right;
        double velocity, progress;
        bool cancel;
    };
    // Exactly 0.5 is not past half, so that bound is exclusive. Cancelling wins over both distance
    // and speed, and at either end there is no wrapping round. NaN makes every ordered comparison
    // false, so it must count as neither far enough nor fast enough.
    for (auto c : {Case{"not past half", 1, true, 6, 0.5, false}, Case{"cancelled", 1, true, 6, 1, true},
                   Case{"cancelled fling", 1, true, 400, 1, true}, Case{"past the first", 0, false, 6, 1, false},
                   Case{"past the last", 2, true, 400, 0, false}, Case{"no speed, no distance", 1, true, nan, nan, false}}) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, because desktops and posted notifications would otherwise
        // add up from one case to the next.
        world = std::make_unique<sim::World>();
        addDisplay(3);
        activate(c.start);
        swipe(c.right, c.velocity, c.progress, c.cancel);
        world->runFor(2);
        EXPECT_EQ(world->desktop.activeSpace(), desktop(c.start));
        EXPECT_EQ(notifications(), 0u);
    }
}

TEST_F(SimDockTest, ASwipeNeverLeavesItsDisplayAndSkipsFullScreenSpaces) {
    // Ordinary desktops 0 and 1 are on this display, 2 and 3 on the second; the full-screen Space
    // between 2 and 3 takes no index.
    addDisplay(2);
    world->desktop.addDisplay("Second", 1920, 1080);
    world->desktop.addSpace(1);
    world->desktop.addSpace(1, 4);  // a full-screen Space between two desktops
    world->desktop.addSpace(1);
    activate(1);  // the last desktop of the first display
    swipe(true);
    world->runFor(1);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(1));
    activate(2);
    swipe(true);
    world->runFor(1);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(3));
    swipe(false);
    world->runFor(1);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(2));
}

// Of three swipes the first two are swallowed and the third moves from desktop 0 to 1. With four
// desktops, a wrong count would end on another one: none ignored would reach desktop 3.
TEST_F(SimDockTest, IgnoredGesturesAreCountedAtTheirStart) {
    addDisplay(4);
    world->dock.ignoreGestures(2);
    for (int i = 0; i < 3; ++i) {
        swipe(true);
        world->runFor(1);
    }
    EXPECT_EQ(world->desktop.activeSpace(), desktop(1));
    EXPECT_EQ(world->dock.ignoredGesturesPending(), 0);
}

// The first swipe heads from 0 to 1. The fling starts from that destination and ends on 2; counted
// from the still active desktop 0 it would end on 1.
TEST_F(SimDockTest, ASwipeDuringASlideContinuesFromItsDestination) {
    addDisplay(4);
    swipe(true);
    world->runFor(SimTrackpad::gestureSeconds + 0.01);  // the first one is sliding
    // Without a slide in progress here, the test would only show two separate swipes in a row.
    ASSERT_TRUE(world->dock.slidingTo());
    swipe(true, 400, 0.1);  // a fling while it slides
    world->runFor(2);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(2));
}

TEST_F(SimDockTest, OnlyHorizontalDockSwipesCount) {
    addDisplay(3);
    // Speed 400 would be a fling, so only the changed field can keep the desktop still. Frame 0 is
    // sent first as the start and then, with field 132 set to 4, as the end of the same gesture.
    auto vertical = SimTrackpad::gestureEvent({true, false, 400, 1}, 0);
    vertical.setIntegerValueField(123, 2);
    world->events.deliverHardwareEvent(vertical);
    vertical.setIntegerValueField(132, 4);
    world->events.deliverHardwareEvent(vertical);
    auto other = SimTrackpad::gestureEvent({true, false, 400, 1}, 0);
    other.setIntegerValueField(110, 22);
    world->events.deliverHardwareEvent(other);
    other.setIntegerValueField(132, 4);
    world->events.deliverHardwareEvent(other);
    world->runFor(1);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(0));
}

TEST_F(SimDockTest, PostedSwipesMoveOnlyForATrustedProcess) {
    addDisplay(3);
    // Posts a single frame; 0 and 9 are the first and last of a gesture, and the pair is enough
    // for a fling. The change shows without advancing the clock.
    auto post = [&](int k) {
        world->events.post(SimTrackpad::gestureEvent({true, false, 400, 1}, k), platform::cgevent::tapLocationSession);
    };
    world->desktop.trusted = false;
    post(0);
    post(9);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(0));
    // The same two events now succeed, so trust is what decides, and the refused pair has left
    // nothing behind that blocks them.
    world->desktop.trusted = true;
    post(0);
    post(9);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(1));
}

}  // namespace
