// Pointer moves on the simulated desktop reach monitors as on the real system: global monitors
// while another application is frontmost (click-through windows of the program do not catch
// them), local monitors while the program is.

#include "SimFixture.h"

namespace {

// Adds nothing to the fixture but a suite name. Pointer moves are delivered within movePointer
// itself, so these tests never advance the clock.
class SimPointerTest : public testing_support::SimTest {};

TEST_F(SimPointerTest, MovesReachGlobalMoveMonitorsWithTheirPosition) {
    addDisplay(1);
    std::vector<platform::Point> moves;
    int keys = 0;
    // The returned handle has to be kept, because letting go of it removes the monitor.
    auto moveMonitor = world->events.addGlobalMonitor(
        platform::nsevent::maskMouseMoved, [&](const platform::InputEvent& e) {
            EXPECT_EQ(e.type, platform::nsevent::mouseMoved);
            moves.push_back(e.location);
        });
    // Listens under another mask, so its count staying at zero shows that monitors get only the
    // event types they asked for.
    auto keyMonitor = world->events.addGlobalMonitor(
        platform::nsevent::maskKeyDown, [&](const platform::InputEvent&) { ++keys; });
    world->events.movePointer({3, 898});
    world->events.movePointer({700, 20});
    EXPECT_EQ(moves, (std::vector<platform::Point>{{3, 898}, {700, 20}}));
    EXPECT_EQ(keys, 0);
    // The pointer stays where the last move put it, apart from what any monitor heard.
    EXPECT_EQ(world->events.mouseLocation(), (platform::Point{700, 20}));
}

TEST_F(SimPointerTest, WhileTheProgramIsFrontmostMovesGoToLocalMonitorsOnly) {
    addDisplay(1);
    int globals = 0, locals = 0;
    auto g = world->events.addGlobalMonitor(platform::nsevent::maskMouseMoved,
                                            [&](const platform::InputEvent&) { ++globals; });
    // A local monitor returns an optional event; this one hands the event back unchanged and only
    // counts it.
    auto l = world->events.addLocalMonitor(
        platform::nsevent::maskMouseMoved,
        [&](const platform::InputEvent& e) -> std::optional<platform::InputEvent> {
            ++locals;
            return e;
        });
    // The flag is looked at for each move, with both monitors in place throughout. The first move
    // raises only `locals` to 1; after the flag is cleared, the second raises only `globals`, and
    // `locals` stays at 1.
    world->desktop.programFrontmost = true;
    world->events.movePointer({10, 10});
    EXPECT_EQ(globals, 0);
    EXPECT_EQ(locals, 1);
    world->desktop.programFrontmost = false;
    world->events.movePointer({20, 20});
    EXPECT_EQ(globals, 1);
    EXPECT_EQ(locals, 1);
}

TEST_F(SimPointerTest, ARemovedMonitorHearsNothingMore) {
    addDisplay(1);
    int calls = 0;
    auto g = world->events.addGlobalMonitor(platform::nsevent::maskMouseMoved,
                                            [&](const platform::InputEvent&) { ++calls; });
    world->events.movePointer({1, 1});
    // Giving up the handle is the whole removal. The second move must leave the count at 1, and
    // the monitor must also be gone from the list, not merely silent.
    g.reset();
    world->events.movePointer({2, 2});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(world->events.globalMonitorCount(), 0u);
}

}  // namespace
