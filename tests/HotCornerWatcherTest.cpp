#include "HotCornerWatcher.h"

#include "SimFixture.h"

namespace {

using zonelet::HotCornerWatcher;

class HotCornerWatcherTest : public testing_support::SimTest {
protected:
    void start() {
        context();
        watcher = std::make_unique<HotCornerWatcher>();
        watcher->onApproach = [this] { ++approaches; };
        watcher->start();
    }
    // A pointer move as the user makes it, and the main queue's next turn.
    void move(double x, double y) {
        world->events.movePointer({x, y});
        world->runFor(0);
    }

    std::unique_ptr<HotCornerWatcher> watcher;
    int approaches = 0;
};

struct ZoneCase {
    double x, y;
    bool inside;
};

TEST_F(HotCornerWatcherTest, ZoneIsTheClosedFivePointSquareAtTheTopLeftOfTheMainScreen) {
    // Main screen (0, 0, 1440, 900): 0 <= x <= 5 and 895 <= y <= 900.
    const ZoneCase cases[] = {
        {0, 900, true},    {5, 895, true},    {0, 895, true},    {5, 900, true},
        {2.5, 897.5, true}, {5.5, 897, false}, {3, 894.5, false}, {-0.5, 898, false},
        {3, 900.5, false}, {1439, 899, false}, {0, 0, false},
    };
    addDisplay(1);
    start();
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        move(700, 400);  // outside, so the watcher is armed
        int before = approaches;
        move(c.x, c.y);
        EXPECT_EQ(approaches - before, c.inside ? 1 : 0);
    }
}

TEST_F(HotCornerWatcherTest, FiresOncePerEntryAndReArmsOutside) {
    addDisplay(1);
    start();
    move(5, 895);
    move(1, 899);
    move(4, 896);
    EXPECT_EQ(approaches, 1);
    EXPECT_FALSE(watcher->isArmed());
    move(5.5, 897);  // just right of the zone
    EXPECT_TRUE(watcher->isArmed());
    EXPECT_EQ(approaches, 1);
    move(0, 900);
    EXPECT_EQ(approaches, 2);
}

TEST_F(HotCornerWatcherTest, FollowsTheMainScreensSizeAndIgnoresOtherScreens) {
    addDisplay(1, 1920, 1080);
    addDisplay(1, 1440, 900);  // to the right, from x = 1920
    start();
    move(2, 898);  // the corner of a 900-point screen, but this one is 1080 high
    move(1920, 900);
    move(1921, 899);  // the top-left corner of the secondary screen
    EXPECT_EQ(approaches, 0);
    move(2, 1078);
    EXPECT_EQ(approaches, 1);

    // The main screen shrinks: the zone moves down with its top edge.
    move(700, 400);
    world->desktop.editDisplays()[0].frame.height = 768;
    move(2, 1078);
    EXPECT_EQ(approaches, 1);
    move(2, 766);
    EXPECT_EQ(approaches, 2);
}

TEST_F(HotCornerWatcherTest, WithoutAMainScreenAMoveChangesNothing) {
    addDisplay(1);
    start();
    move(0, 900);
    ASSERT_EQ(approaches, 1);
    auto saved = world->desktop.displays();
    world->desktop.editDisplays().clear();
    move(700, 400);  // would re-arm if there were a screen
    EXPECT_FALSE(watcher->isArmed());
    world->desktop.editDisplays() = saved;
    move(0, 900);
    EXPECT_EQ(approaches, 1);

    // And an armed watcher stays armed.
    move(700, 400);
    world->desktop.editDisplays().clear();
    move(0, 900);
    EXPECT_TRUE(watcher->isArmed());
    EXPECT_EQ(approaches, 1);
}

TEST_F(HotCornerWatcherTest, ApproachArrivesOnALaterTurnAndUsesTheCurrentClosure) {
    addDisplay(1);
    start();
    world->events.movePointer({0, 900});
    EXPECT_EQ(approaches, 0);  // not from inside the pointer event
    int replaced = 0;
    watcher->onApproach = [&] { ++replaced; };
    world->runFor(0);
    EXPECT_EQ(approaches, 0);
    EXPECT_EQ(replaced, 1);
}

TEST_F(HotCornerWatcherTest, APendingApproachIsDroppedWhenTheWatcherIsGone) {
    addDisplay(1);
    start();
    world->events.movePointer({0, 900});
    watcher.reset();
    world->runFor(0);
    EXPECT_EQ(approaches, 0);
}

TEST_F(HotCornerWatcherTest, ARefusedMonitorNeverFiresAndReportsNothing) {
    addDisplay(1);
    world->events.refuseGlobalMonitors = 1;
    start();
    EXPECT_EQ(world->events.globalMonitorCount(), 0u);
    for (int i = 0; i < 3; ++i) {
        move(700, 400);
        move(0, 900);
    }
    world->runFor(10);
    EXPECT_EQ(approaches, 0);
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(world->events.globalMonitorCount(), 0u) << "not asked for again";
}

TEST_F(HotCornerWatcherTest, WithoutStartNothingWatches) {
    addDisplay(1);
    context();
    HotCornerWatcher idle;
    int calls = 0;
    idle.onApproach = [&] { ++calls; };
    move(0, 900);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world->events.globalMonitorCount(), 0u);
}

}  // namespace
