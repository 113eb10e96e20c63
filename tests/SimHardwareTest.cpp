/*
 * Changes the simulated hardware, by resizing a display or waking the machine, and checks what the
 * rest of the desktop sees of it. A new size shows in the frames at once, while the notification
 * is posted only when the queue next runs, which is why the tests call runFor(0) before expecting
 * one. Screen changes belong to the default centre and waking to the workspace centre, so the
 * tests count names on both. A refused resize must leave frames and centres untouched.
 */
#include "platform/sim/Hardware.h"

#include "SimFixture.h"

namespace {

using platform::notifications::didWake;
using platform::notifications::screenParametersDidChange;

class SimHardwareTest : public testing_support::SimTest {
protected:
    // Each comparison adds 0 or 1. The total covers all posts since the world was made.
    int count(const platform::NotificationCenter& center, std::string_view name) {
        int n = 0;
        for (auto& p : center.postedNames()) n += p == name;
        return n;
    }
};

TEST_F(SimHardwareTest, AResizedScreenKeepsTheDisplaysSideBySideAndIsAnnouncedOnTheDefaultCentre) {
    addDisplay(1, 1440, 900);
    addDisplay(1, 1920, 1080);
    addDisplay(1, 800, 600);
    // This read before the resize matters: it gives the screens a frame to keep, which the resize
    // must then replace.
    ASSERT_EQ(world->screens.currentMainScreenFrame(), (platform::Rect{0, 0, 1440, 900}));
    ASSERT_TRUE(world->hardware.resizeDisplay(0, 1920, 1200));
    auto& d = world->desktop.displays();
    EXPECT_EQ(d[0].frame, (platform::Rect{0, 0, 1920, 1200}));
    // Widening the first display by 480 pushes the others right by as much: the second from 1440
    // to 1920, the third from 3360 to 3840.
    EXPECT_EQ(d[1].frame, (platform::Rect{1920, 0, 1920, 1080}));
    EXPECT_EQ(d[2].frame, (platform::Rect{3840, 0, 800, 600}));
    EXPECT_EQ(*world->screens.mainScreenFrame(), d[0].frame);
    EXPECT_EQ(world->screens.currentMainScreenFrame(), d[0].frame);  // the kept frame, too

    EXPECT_EQ(count(world->defaultCenter, screenParametersDidChange), 0);  // on a later turn
    world->runFor(0);
    EXPECT_EQ(count(world->defaultCenter, screenParametersDidChange), 1);
    EXPECT_EQ(count(world->workspaceCenter, screenParametersDidChange), 0);
}

TEST_F(SimHardwareTest, ReadingTheScreensIsNoChangeOfThem) {
    addDisplay(1, 1440, 900);
    // The counter is compared with its own earlier value, since adding the display may have raised
    // it already.
    auto changes = world->desktop.displayChanges();
    world->screens.screenFrames();
    world->screens.mainScreenFrame();
    world->screens.displays();
    world->windowServer.copyManagedDisplaySpaces(0);
    world->windowServer.copyWindowListInfo(platform::windowlist::optionOnScreenOnly, 0);
    EXPECT_EQ(world->desktop.displayChanges(), changes);
    ASSERT_TRUE(world->hardware.resizeDisplay(0, 1920, 1200));
    EXPECT_GT(world->desktop.displayChanges(), changes);
}

TEST_F(SimHardwareTest, ImpossibleSizesAndMissingDisplaysChangeNothing) {
    addDisplay(1, 1440, 900);
    EXPECT_FALSE(world->hardware.resizeDisplay(0, 0, 900));
    EXPECT_FALSE(world->hardware.resizeDisplay(0, 1440, -1));
    // NaN is not caught by a check for "zero or less", so it needs its own case. The next call
    // names index 1, one past the only display.
    EXPECT_FALSE(world->hardware.resizeDisplay(0, std::nan(""), 900));
    EXPECT_FALSE(world->hardware.resizeDisplay(1, 800, 600));
    world->runFor(0);
    EXPECT_EQ(world->desktop.displays()[0].frame, (platform::Rect{0, 0, 1440, 900}));
    EXPECT_EQ(count(world->defaultCenter, screenParametersDidChange), 0);
}

TEST_F(SimHardwareTest, WakingIsAnnouncedOnTheWorkspaceCentre) {
    addDisplay(1);
    world->hardware.wake();
    EXPECT_EQ(count(world->workspaceCenter, didWake), 0);
    world->runFor(0);
    EXPECT_EQ(count(world->workspaceCenter, didWake), 1);
    EXPECT_EQ(count(world->defaultCenter, didWake), 0);
}

}  // namespace
