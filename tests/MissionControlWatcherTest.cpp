/*
 * Checks when a Dock window is taken as a sign that Mission Control is open, and what the watcher
 * logs and posts when that answer changes. The tests set up displays and windows in a simulated
 * desktop, start the shared watcher so that it polls once, and then move the virtual clock past
 * further polls while windows come and go. Some replace the whole window list with hand-built
 * values to try malformed answers. What the first poll is to see must be in place before the
 * watcher starts. The watcher is shared, so a test that runs several cases resets the context and
 * the world for each.
 */
#include "MissionControlWatcher.h"

#include "SimFixture.h"

namespace {

using zonelet::MissionControlWatcher;

class MissionControlWatcherTest : public testing_support::SimTest {
protected:
    // A window of the given owner and size, ordered front on every Space.
    sim::Window& window(const std::string& owner, double w, double h, double x = 0) {
        auto& win = world->desktop.createWindow(owner, {x, 0, w, h}, 20);
        win.onScreen = true;
        win.allSpaces = true;
        // The caller can still change the window through this reference before the next poll reads
        // it, as the off-screen test does.
        return win;
    }
    MissionControlWatcher& startWatcher() {
        context();
        auto& watcher = MissionControlWatcher::shared();
        watcher.start();
        // Runs what is due at the present time without moving the clock, so the first poll has
        // happened when this returns.
        world->runFor(0);
        return watcher;
    }
    int count(const std::string& line) const {
        int n = 0;
        // Adds one for each line equal to the whole text; a line that merely contains it does not
        // count.
        for (auto& l : logLines()) n += l == line;
        return n;
    }
    // Openings and closings post the same name, so one opening followed by one closing gives 2.
    int announcements() const {
        int n = 0;
        for (auto& name : posted()) n += name == MissionControlWatcher::didChange;
        return n;
    }
};

struct DetectionCase {
    const char* what;
    const char* owner;
    double width, height;
    bool open;
};

// Both limits are inclusive and both must be met: 1296 x 720 counts, while 1295 x 720 and 1296 x
// 719 each fail by one point. The owner must be exactly "Dock", in letter case and length.
TEST_F(MissionControlWatcherTest, DockWindowCountsFromNinetyPercentWidthAndEightyPercentHeight) {
    // Main screen 1440 x 900: the thresholds are 1296 x 720.
    const DetectionCase cases[] = {
        {"exact thresholds", "Dock", 1296, 720, true},
        {"whole screen", "Dock", 1440, 900, true},
        {"larger than the screen", "Dock", 3000, 2000, true},
        {"a point narrower", "Dock", 1295, 720, false},
        {"a point lower", "Dock", 1296, 719, false},
        {"owner in other letter case", "dock", 1440, 900, false},
        {"owner longer", "Dock Extra", 1440, 900, false},
        {"owner with a trailing blank", "Dock ", 1440, 900, false},
        {"another owner", "Finder", 1440, 900, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither the watcher's state nor a window of the previous case may remain, or a case that
        // expects false could see the last one's Dock window.
        resetContext();
        world = std::make_unique<sim::World>();
        addDisplay(1);
        window(c.owner, c.width, c.height);
        EXPECT_EQ(startWatcher().isActive(), c.open);
    }
}

TEST_F(MissionControlWatcherTest, WindowsOffScreenDoNotCount) {
    addDisplay(1);
    // This size would count if the window were on screen, so only that flag decides.
    window("Dock", 1440, 900).onScreen = false;
    EXPECT_FALSE(startWatcher().isActive());
}

TEST_F(MissionControlWatcherTest, DockWindowAsLargeAsASecondaryScreenCountsWhereverItIs) {
    addDisplay(1, 1440, 900);
    // This screen's limits are 720 x 480. The window below is far too small for the main screen's
    // 1296 x 720, so only the second screen can make it count.
    addDisplay(1, 800, 600);
    // 0.9 x 800 by 0.8 x 600, placed on the main screen: only sizes matter.
    window("Dock", 720, 480, 0);
    EXPECT_TRUE(startWatcher().isActive());
}

TEST_F(MissionControlWatcherTest, WithoutScreensNothingCounts) {
    // Large enough for an ordinary screen, but there is no screen to compare it with.
    window("Dock", 1440, 900);
    EXPECT_FALSE(startWatcher().isActive());
}

// Each bad entry has one fault: an owner that is a number, bounds that are a string, a width that
// is a boolean, or a missing height. Such an entry is passed over and the rest of the list is
// still read.
TEST_F(MissionControlWatcherTest, WindowsOfTheWrongShapeAreSkippedNotFatal) {
    using platform::Value;
    // Good bounds for the entry with the wrong owner, so that the owner alone rules it out.
    Value::Dictionary goodBounds{{"Width", Value(1440.0)}, {"Height", Value(900.0)}};
    Value::Array list{
        Value(Value::Dictionary{{"kCGWindowOwnerName", Value(std::int64_t{7})},
                                {"kCGWindowBounds", Value(goodBounds)}}),
        Value(Value::Dictionary{{"kCGWindowOwnerName", Value("Dock")},
                                {"kCGWindowBounds", Value("1440x900")}}),
        Value(Value::Dictionary{{"kCGWindowOwnerName", Value("Dock")},
                                {"kCGWindowBounds",
                                 Value(Value::Dictionary{{"Width", Value(true)},
                                                         {"Height", Value(900.0)}})}}),
        Value(Value::Dictionary{{"kCGWindowOwnerName", Value("Dock")},
                                {"kCGWindowBounds",
                                 Value(Value::Dictionary{{"Width", Value(1440.0)}})}}),
    };
    std::vector<platform::Size> screens{{1440, 900}};
    auto read = [](const Value::Array& l) { return platform::windowListFrom(Value(l)); };
    EXPECT_FALSE(MissionControlWatcher::dockCoversAScreen(read(list), screens));
    // Integers count as numbers; a good window after the bad ones is still found.
    list.emplace_back(Value::Dictionary{
        {"kCGWindowOwnerName", Value("Dock")},
        {"kCGWindowBounds", Value(Value::Dictionary{{"Width", Value(std::int64_t{1440})},
                                                    {"Height", Value(std::int64_t{900})}})}});
    // The good window stands last, so it is found only if the search goes on past the four bad
    // ones.
    EXPECT_TRUE(MissionControlWatcher::dockCoversAScreen(read(list), screens));
    EXPECT_FALSE(MissionControlWatcher::dockCoversAScreen(read(list), {}));
    // The same answer from the window server, as the watcher polls it.
    addDisplay(1);
    // No Dock window exists in the simulated desktop here, so the watcher can only become active
    // through this list.
    world->desktop.windowListOverride = Value(list);
    EXPECT_TRUE(startWatcher().isActive());
}

TEST_F(MissionControlWatcherTest, FirstPollWithMissionControlClosedIsSilent) {
    addDisplay(2);
    // Wide enough at 1440, but 40 high against a limit of 720.
    window("Dock", 1440, 40);  // the Dock itself, at the bottom
    auto& watcher = startWatcher();
    world->runFor(3);
    EXPECT_FALSE(watcher.isActive());
    // The first answer, closed, is not treated as a change, and neither are the same answers after
    // it.
    EXPECT_EQ(logLines().size(), 0u);
    EXPECT_EQ(announcements(), 0);
}

TEST_F(MissionControlWatcherTest, EachChangeLogsAndAnnouncesOnceWithinOnePollPeriod) {
    addDisplay(2);
    auto& watcher = startWatcher();  // polls at 0, 0.3, 0.6, ...
    // Stops between the polls at 0.3 and 0.6, so the window opens while no poll is due.
    world->runFor(0.45);
    auto& overlay = window("Dock", 1440, 900);
    world->runFor(0.1);  // 0.55: no poll since the opening
    EXPECT_FALSE(watcher.isActive());
    world->runFor(0.1);  // 0.65: the poll at 0.6 saw it
    EXPECT_TRUE(watcher.isActive());
    ASSERT_EQ(world->log.entries().size(), 1u);
    EXPECT_EQ(world->log.entries()[0].message, "[Zonelet] Mission Control opened");
    // The entry carries the time of the poll that saw the window, not the time it opened, 0.45.
    EXPECT_NEAR(world->log.entries()[0].time, 0.6, 1e-9);
    EXPECT_EQ(announcements(), 1);

    world->runFor(2);  // many polls with the same answer
    EXPECT_EQ(count("[Zonelet] Mission Control opened"), 1);
    EXPECT_EQ(announcements(), 1);

    world->desktop.destroyWindow(overlay.number);
    // From 2.65 to 2.95 there is one poll, at 2.7, and it sees the closing.
    world->runFor(0.3);
    EXPECT_FALSE(watcher.isActive());
    EXPECT_EQ(count("[Zonelet] Mission Control closed"), 1);
    EXPECT_EQ(announcements(), 2);
}

// The observer asks the watcher from inside the notification. It gets true and then false only if
// the state is updated before the notification is posted; posting first would give the old
// answers.
TEST_F(MissionControlWatcherTest, IsActiveIsCurrentWhenTheAnnouncementArrives) {
    addDisplay(1);
    auto& watcher = startWatcher();
    std::vector<bool> seen;
    auto observation = world->defaultCenter.addObserver(std::string(MissionControlWatcher::didChange),
                                                        [&] { seen.push_back(watcher.isActive()); });
    auto& overlay = window("Dock", 1440, 900);
    world->runFor(0.3);
    world->desktop.destroyWindow(overlay.number);
    world->runFor(0.3);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(MissionControlWatcherTest, AnUnreadableListWhileOpenIsReportedAsAClosing) {
    addDisplay(1);
    window("Dock", 1440, 900);
    auto& watcher = startWatcher();
    ASSERT_TRUE(watcher.isActive());
    // The Dock window is still there; only the answer is unreadable, and that counts as closed.
    world->desktop.windowListOverride = platform::Value("not a list");
    world->runFor(0.3);
    EXPECT_FALSE(watcher.isActive());
    EXPECT_EQ(count("[Zonelet] Mission Control closed"), 1);
    // With the real list back, the next poll finds the same window and reports an opening again.
    world->desktop.windowListOverride.reset();
    world->runFor(0.3);
    EXPECT_TRUE(watcher.isActive());
    // A list holding something other than dictionaries is unreadable as a whole, even with a
    // qualifying Dock window in it.
    using platform::Value;
    Value::Array items{Value(Value::Dictionary{
        {"kCGWindowOwnerName", Value("Dock")},
        {"kCGWindowBounds", Value(Value::Dictionary{{"Width", Value(1440.0)}, {"Height", Value(900.0)}})}})};
    world->desktop.windowListOverride = Value(items);
    world->runFor(0.3);
    ASSERT_TRUE(watcher.isActive());
    // One entry that is not a dictionary spoils the whole list, unlike a dictionary with wrong
    // fields, which is skipped by itself.
    items.emplace_back(3);
    world->desktop.windowListOverride = Value(items);
    world->runFor(0.3);
    EXPECT_FALSE(watcher.isActive());
    // One closing from the string and one from the spoiled list.
    EXPECT_EQ(count("[Zonelet] Mission Control closed"), 2);
}

}  // namespace
