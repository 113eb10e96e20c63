/*
 * Opens and closes the simulated Mission Control and checks its one visible trace, a window owned
 * by the Dock in the window list. The program's watcher polls and has to notice that window, so
 * its answer lags behind the real state by up to one period. The window itself follows open, close
 * and resize without the clock moving.
 */
#include "platform/sim/MissionControl.h"

#include "MissionControlWatcher.h"
#include "SimFixture.h"

namespace {

class SimMissionControlTest : public testing_support::SimTest {
protected:
    int dockWindowsListed() {
        int n = 0;
        auto list = world->windowServer.copyWindowListInfo(0x11, 0);
        for (auto& w : list.value()) n += w.ownerName == "Dock";
        return n;
    }
};

TEST_F(SimMissionControlTest, WhileOpenTheDockListsOneWindowCoveringTheMainScreenOnEverySpace) {
    addDisplay(3, 1440, 900);
    addDisplay(1, 1920, 1080);
    auto& mc = world->missionControl;
    EXPECT_EQ(dockWindowsListed(), 0);
    mc.open();
    mc.open();  // already open: still one window
    ASSERT_TRUE(mc.isOpen());
    EXPECT_EQ(dockWindowsListed(), 1);
    EXPECT_EQ(mc.window()->bounds, (platform::Rect{0, 0, 1440, 900}));
    // Making each desktop current in turn, on both displays, shows that the window belongs to no
    // single Space.
    for (auto& space : world->desktop.ordinaryDesktops()) {
        world->desktop.makeCurrent(space.id, false);
        EXPECT_EQ(dockWindowsListed(), 1);
    }
    mc.close();
    EXPECT_FALSE(mc.isOpen());
    EXPECT_EQ(dockWindowsListed(), 0);
    EXPECT_EQ(mc.window(), nullptr);
}

TEST_F(SimMissionControlTest, TheWatcherSeesItOpenAndCloseWithinOnePollPeriod) {
    addDisplay(2);
    context();
    auto& watcher = zonelet::MissionControlWatcher::shared();
    watcher.start();
    world->runFor(1.0);  // polls at 0, 0.3, 0.6, 0.9; the next at 1.2
    world->missionControl.open();
    // Opened at 1.0, it is still unseen at 1.15. The poll at 1.2 finds it before the check at 1.3,
    // and after closing, the poll at 1.5 clears it before 1.6.
    world->runFor(0.15);
    EXPECT_FALSE(watcher.isActive());
    world->runFor(0.15);
    EXPECT_TRUE(watcher.isActive());
    world->missionControl.close();
    world->runFor(0.3);
    EXPECT_FALSE(watcher.isActive());
}

TEST_F(SimMissionControlTest, FollowsTheMainScreenWhenItChangesSize) {
    addDisplay(1);
    world->missionControl.open();
    // Resized while open, so the bounds must be taken from the current main screen and not kept
    // from the time of opening.
    ASSERT_TRUE(world->hardware.resizeDisplay(0, 1024, 768));
    EXPECT_EQ(world->missionControl.window()->bounds, (platform::Rect{0, 0, 1024, 768}));
}

}  // namespace
