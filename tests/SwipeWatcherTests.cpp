// The swipe watcher: one report per user gesture with its direction, never for posted events.

#include <cmath>
#include <limits>

#include "SimFixture.h"
#include "SpaceManager.h"
#include "SwipeWatcher.h"
#include "platform/Events.h"

namespace {

using zonelet::SwipeWatcher;

// Phase 1 opens a gesture and phase 2 continues it or, with no gesture open, opens one; 4 and 8
// close it. The one velocity goes into both field 129 and field 130, so these tests cannot tell
// which of the two decides the direction. Fields 55 and 110 mark the event as a swipe: changing
// either one makes the watcher ignore it.
platform::CGEvent gesture(std::int64_t phase, double velocity, double progress) {
    platform::CGEvent e;
    e.setIntegerValueField(55, 30);
    e.setIntegerValueField(110, 23);
    e.setIntegerValueField(132, phase);
    e.setDoubleValueField(124, progress);
    e.setIntegerValueField(123, 1);
    e.setDoubleValueField(129, velocity);
    e.setDoubleValueField(130, velocity);
    return e;
}

class SwipeWatcherTest : public testing_support::SimTest {
protected:
    void SetUp() override {
        addDisplay(3);
        context();
        watcher = std::make_unique<SwipeWatcher>();
        watcher->onSwipeBegan = [this](bool isRight) { reports.push_back(isRight); };
    }
    void hardware(const platform::CGEvent& e) { world->events.deliverHardwareEvent(e); }
    // Reports are queued, not made inside the event delivery, so a check of reports means nothing
    // until the queue has been drained here.
    void settle() { world->queue.runUntilIdle(); }

    std::unique_ptr<SwipeWatcher> watcher;
    std::vector<bool> reports;
};

TEST_F(SwipeWatcherTest, AUserSwipeIsReportedOnceOnTheNextTurnOfTheQueue) {
    watcher->start();
    hardware(gesture(1, 2.0, 0.02));
    EXPECT_TRUE(reports.empty()) << "reported from the main queue, after the tap returns";
    settle();
    EXPECT_EQ(reports, std::vector<bool>{true});
    // The divisor is a double on purpose: progress runs 0.2, 0.4 up to 1.0, where an integer
    // division would give 0 until the last step. None of these five events may add a report,
    // because the gesture is already open.
    for (int i = 1; i <= 5; ++i) hardware(gesture(2, 2.0, i / 5.0));
    hardware(gesture(4, 2.0, 1.0));
    settle();
    EXPECT_EQ(reports, std::vector<bool>{true});
}

TEST_F(SwipeWatcherTest, TheTrackpadsGesturesAreReportedWithTheirDirection) {
    watcher->start();
    world->trackpad.swipe({true});
    world->runFor(1);
    world->trackpad.swipe({false});
    world->runFor(1);
    // A cancelled swipe still counts, since the report is made when the gesture opens and its
    // outcome is not yet known. That is the third entry, true, in the expected list.
    world->trackpad.swipe({true, true});  // cancelled
    world->runFor(1);
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true}));
}

TEST_F(SwipeWatcherTest, DirectionComesFromVelocityThenProgress) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double velocity, progress;
        bool isRight;
    };
    // A velocity other than zero wins over progress: 3.0 with -0.5 is right. At zero velocity the
    // sign of progress decides, so 0.0 with -0.3 is left, and a tie at zero is right; -0.0
    // compares equal to 0.0 and gives the same. NaN fails every ordered comparison and ends up
    // left, and a NaN velocity does not fall back to the progress of 0.5.
    for (auto c : {Case{3.0, -0.5, true}, Case{-3.0, 0.5, false}, Case{0.0, -0.3, false},
                   Case{0.0, 0.3, true}, Case{0.0, 0.0, true}, Case{-0.0, -0.0, true},
                   Case{nan, 0.5, false}, Case{0.0, nan, false}}) {
        reports.clear();
        // Calling start() again on each pass adds no second tap. What lets the next case report is
        // the phase 4 event that closes the gesture below.
        watcher->start();
        hardware(gesture(2, c.velocity, c.progress));  // a changed event opens the gesture too
        hardware(gesture(4, c.velocity, c.progress));
        settle();
        EXPECT_EQ(reports, std::vector<bool>{c.isRight}) << c.velocity << " " << c.progress;
    }
}

TEST_F(SwipeWatcherTest, EndedAndCancelledClearTheLatchOtherPhasesDoNot) {
    watcher->start();
    hardware(gesture(1, 1, 0));
    hardware(gesture(8, 1, 0));  // cancelled
    hardware(gesture(1, -1, 0));
    hardware(gesture(3, -1, 0));  // no phase the watcher knows
    hardware(gesture(0, -1, 0));
    // Phases 3 and 0 left the leftward gesture open, so this event belongs to it and its rightward
    // velocity goes unreported. After the phase 4 below, the same event opens a new gesture and
    // gives the third report.
    hardware(gesture(2, 1, 0));
    settle();
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    hardware(gesture(4, 1, 0));
    hardware(gesture(2, 1, 0));
    settle();
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true}));
}

TEST_F(SwipeWatcherTest, AGestureWithoutItsEndHidesTheNextOne) {
    watcher->start();
    hardware(gesture(1, 1, 0));
    hardware(gesture(2, 1, 0.5));
    hardware(gesture(1, -1, 0));  // the end was lost
    settle();
    EXPECT_EQ(reports, std::vector<bool>{true});
}

TEST_F(SwipeWatcherTest, OtherEventsAndPostedEventsAreIgnored) {
    watcher->start();
    // Both events are valid swipes except for one changed field, so each check on its own has to
    // reject its event.
    auto wrongClass = gesture(1, 1, 0);
    wrongClass.setIntegerValueField(55, 29);
    auto wrongKind = gesture(1, 1, 0);
    wrongKind.setIntegerValueField(110, 22);
    hardware(wrongClass);
    hardware(wrongKind);
    world->events.deliverInput({platform::nsevent::leftMouseDown, {10, 10}, 0, {}});
    world->events.post(gesture(1, 1, 0), platform::cgevent::tapLocationSession);  // field 41 stamped
    settle();
    EXPECT_TRUE(reports.empty());
}

TEST_F(SwipeWatcherTest, TheProgramsOwnSwipesAreNeverReported) {
    watcher->start();
    auto& manager = zonelet::SpaceManager::shared();
    manager.reload();
    // The index counts from zero, so this goes to the third desktop, away from the first one that
    // the check below compares with.
    manager.switchTo(manager.ordinarySpaces().at(2));
    world->runFor(2);
    // Without this check an empty report list would prove nothing, as it would also be empty if no
    // switch had happened.
    EXPECT_NE(world->desktop.activeSpace(), world->desktop.ordinaryDesktops()[0].id) << "the swipes were made";
    EXPECT_TRUE(reports.empty());
}

TEST_F(SwipeWatcherTest, ADisabledTapIsEnabledAgainAndReportsNothing) {
    watcher->start();
    for (auto reason : {platform::cgevent::tapDisabledByTimeout, platform::cgevent::tapDisabledByUserInput}) {
        // The first pass leaves a report behind, so the count is compared with its value before
        // the tap was disabled: 0 on the first pass, 1 on the second.
        auto before = reports.size();
        world->events.disableTaps(reason);
        settle();
        EXPECT_EQ(reports.size(), before);
        // A whole gesture, closed by phase 4, shows that the tap is listening again and leaves
        // nothing open for the second pass.
        hardware(gesture(1, 1, 0));
        hardware(gesture(4, 1, 0));
        settle();
    }
    EXPECT_EQ(reports, (std::vector<bool>{true, true})) << "the tap hears gestures again";
}

TEST_F(SwipeWatcherTest, StartingTwiceMakesOneTap) {
    watcher->start();
    watcher->start();
    EXPECT_EQ(world->events.tapCount(), 1u);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(SwipeWatcherTest, WithoutTrustThereIsNoTapAndOneLogLine) {
    world->desktop.trusted = false;
    watcher->start();
    EXPECT_FALSE(watcher->isTapping());
    EXPECT_EQ(world->events.tapCount(), 0u);
    EXPECT_EQ(logLines(), std::vector<std::string>{
                              "[Zonelet] SwipeWatcher: failed to create event tap (need Accessibility)"});
    world->desktop.trusted = true;  // trust granted later does not bring the tap back by itself
    hardware(gesture(1, 1, 0));
    settle();
    EXPECT_TRUE(reports.empty());
}

TEST_F(SwipeWatcherTest, AGoneWatcherHearsNothing) {
    watcher->start();
    watcher.reset();
    hardware(gesture(1, 1, 0));
    settle();
    EXPECT_TRUE(reports.empty());
    // Destroying the watcher also has to remove its tap; a silent callback alone would not show
    // that.
    EXPECT_EQ(world->events.tapCount(), 0u);
}

}  // namespace
