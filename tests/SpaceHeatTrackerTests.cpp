/*
 * Checks how the tracker ranks desktops by recent use, turns a place in that ranking into a heat,
 * and keeps the ranking in the defaults. A test builds a simulated world, creates the context and
 * reloads the SpaceManager registry before it sends input, because an engagement is credited to
 * the desktop the registry holds as active. Tests that need an earlier ranking store it before the
 * context is created. Results are read from the tracker's list, the stored value and the number of
 * didChange posts.
 */
#include "SpaceHeatTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AppDelegate.h"
#include "PreferencesStore.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "platform/Defaults.h"

namespace {

using platform::Value;
using zonelet::SpaceHeatTracker;
using zonelet::SpaceManager;

class SpaceHeatTrackerTest : public testing_support::SimTest {
protected:
    // `n` ordinary desktops on one display, the first active, the registry loaded.
    void arrange(int n) {
        // The display has to be there before the reload, which is what brings its desktops into
        // the registry.
        addDisplay(n);
        context();
        SpaceManager::shared().reload();
    }
    std::string uuid(std::size_t ordinaryIndex) {
        // The index counts ordinary desktops only, and at() throws on a wrong one instead of
        // reading past the end.
        return world->desktop.ordinaryDesktops().at(ordinaryIndex).uuid;
    }
    // The system switches to the desktop; the registry follows its notification.
    void activate(std::size_t ordinaryIndex) {
        world->desktop.makeCurrent(world->desktop.ordinaryDesktops().at(ordinaryIndex).id, false);
        // Without this reload the registry would still hold the earlier desktop as active, and the
        // next click would count for that one.
        SpaceManager::shared().reload();
    }
    void click(int type = platform::nsevent::leftMouseDown) {
        world->events.deliverInput({type, {200, 200}, 0, {}});
    }
    std::size_t changes() const {
        // Held in a local so that begin and end belong to the same container. The count covers the
        // whole test so far, so expectations are running totals.
        auto p = posted();
        return static_cast<std::size_t>(std::count(p.begin(), p.end(), SpaceHeatTracker::didChange));
    }
    void storeRecency(Value::Array list) { world->defaults->set(SpaceHeatTracker::defaultsKey, Value(list)); }
};

TEST_F(SpaceHeatTrackerTest, HeatFollowsPlaceWithAndWithoutTheActiveDesktop) {
    addDisplay(3);
    auto a = world->desktop.ordinaryDesktops()[0].uuid, b = world->desktop.ordinaryDesktops()[1].uuid,
         c = world->desktop.ordinaryDesktops()[2].uuid;
    storeRecency({a, b, c});
    context();
    SpaceManager::shared().reload();  // desktop 1 (a) is active
    auto& tracker = SpaceHeatTracker::shared();

    // With the active desktop included, place i gives 0.78 to the power i: 1.0, 0.78 and 0.6084.
    EXPECT_DOUBLE_EQ(tracker.heat(a, true), 1.0);
    EXPECT_DOUBLE_EQ(tracker.heat(b, true), 0.78);
    EXPECT_DOUBLE_EQ(tracker.heat(c, true), 0.78 * 0.78);
    // Leaving out the active desktop a makes it cold and moves the others up one place, so c rises
    // from 0.6084 to 0.78.
    EXPECT_DOUBLE_EQ(tracker.heat(a, false), 0.0);
    EXPECT_DOUBLE_EQ(tracker.heat(b, false), 1.0);
    EXPECT_DOUBLE_EQ(tracker.heat(c, false), 0.78);
    EXPECT_DOUBLE_EQ(tracker.heat("no-such-desktop", true), 0.0);
}

TEST_F(SpaceHeatTrackerTest, OnlyTheFirstSixPlacesAreWarm) {
    Value::Array list;
    for (int i = 0; i < 8; ++i) list.push_back(Value("U" + std::to_string(i)));
    storeRecency(list);
    arrange(1);  // the active desktop is not in the list, so both rankings agree
    auto& tracker = SpaceHeatTracker::shared();
    for (bool includingActive : {true, false}) {
        // U5 stands at index 5, the sixth place, and gets about 0.289. U6 would get about 0.225 by
        // the same formula, but the cut-off makes it zero.
        EXPECT_DOUBLE_EQ(tracker.heat("U5", includingActive), std::pow(0.78, 5));
        EXPECT_DOUBLE_EQ(tracker.heat("U6", includingActive), 0.0);
        EXPECT_DOUBLE_EQ(tracker.heat("U7", includingActive), 0.0);
    }
}

TEST_F(SpaceHeatTrackerTest, EngagementsInOtherApplicationsMoveTheDesktopToTheFront) {
    arrange(3);
    auto& tracker = SpaceHeatTracker::shared();
    tracker.start();
    // The engagements fall on desktops 0, 2 and 1 in that order, so the list, latest first, reads
    // 1, 2, 0.
    click();
    activate(2);
    click(platform::nsevent::keyDown);
    activate(1);
    click(platform::nsevent::rightMouseDown);
    EXPECT_EQ(tracker.recency(), (std::vector<std::string>{uuid(1), uuid(2), uuid(0)}));
    EXPECT_EQ(world->defaults->object(SpaceHeatTracker::defaultsKey),
              Value(Value::Array{uuid(1), uuid(2), uuid(0)}));
    EXPECT_EQ(changes(), 3u);
    // Desktop 0 is last in the list by now. Engaging it again moves its entry to the front and
    // adds no second one, so the length stays three.
    activate(0);
    click(platform::nsevent::otherMouseDown);
    EXPECT_EQ(tracker.recency(), (std::vector<std::string>{uuid(0), uuid(1), uuid(2)}));
}

TEST_F(SpaceHeatTrackerTest, RepeatedEngagementOnOneDesktopWritesAndPostsOnce) {
    arrange(2);
    auto& tracker = SpaceHeatTracker::shared();
    tracker.start();
    for (int i = 0; i < 5; ++i) click();
    // The first click puts the desktop at the front; the other four find it there already and
    // change nothing.
    EXPECT_EQ(changes(), 1u);
    // A value planted behind the tracker's back survives: the later clicks did not write.
    world->defaults->set(SpaceHeatTracker::defaultsKey, Value(Value::Array{"planted"}));
    click();
    EXPECT_EQ(world->defaults->object(SpaceHeatTracker::defaultsKey), Value(Value::Array{"planted"}));
    EXPECT_EQ(changes(), 1u);
}

TEST_F(SpaceHeatTrackerTest, EngagementsInTheProgramItselfDoNotCount) {
    arrange(2);
    SpaceHeatTracker::shared().start();
    // The monitor runs and an ordinary desktop is active, so the program being frontmost is the
    // one reason left for ignoring the click.
    world->desktop.programFrontmost = true;
    click();
    EXPECT_TRUE(SpaceHeatTracker::shared().recency().empty());
    EXPECT_EQ(changes(), 0u);
}

TEST_F(SpaceHeatTrackerTest, PointerMovesDoNotCount) {
    arrange(2);
    SpaceHeatTracker::shared().start();
    world->events.movePointer({300, 300});
    EXPECT_TRUE(SpaceHeatTracker::shared().recency().empty());
}

TEST_F(SpaceHeatTrackerTest, StartingTwiceInstallsOneMonitor) {
    arrange(1);
    // Taken after arrange(), so that monitors installed along with the context do not enter the
    // difference.
    auto before = world->events.globalMonitorCount();
    SpaceHeatTracker::shared().start();
    SpaceHeatTracker::shared().start();
    EXPECT_EQ(world->events.globalMonitorCount(), before + 1);
}

TEST_F(SpaceHeatTrackerTest, TheThirtyThirdDesktopDropsTheOldest) {
    Value::Array list;
    for (int i = 0; i < 32; ++i) list.push_back(Value("U" + std::to_string(i)));
    storeRecency(list);
    arrange(1);
    auto& tracker = SpaceHeatTracker::shared();
    // Called directly, without start(). The active desktop goes in front of U0 to U31, which makes
    // 33 entries, and U31 falls off the end.
    tracker.recordEngagement();
    ASSERT_EQ(tracker.recency().size(), 32u);
    EXPECT_EQ(tracker.recency().front(), uuid(0));
    EXPECT_EQ(tracker.recency()[1], "U0");
    EXPECT_EQ(tracker.recency().back(), "U30");
    auto stored = world->defaults->object(SpaceHeatTracker::defaultsKey);
    ASSERT_TRUE(stored.isArray());
    EXPECT_EQ(stored.asArray()->size(), 32u);
}

TEST_F(SpaceHeatTrackerTest, EngagementOnAFullScreenSpaceChangesNothing) {
    auto display = addDisplay(2);
    auto& fullScreen = world->desktop.addSpace(display, 4);
    auto fullScreenID = fullScreen.id;
    context();
    // The active space is now one the registry lists but that is no ordinary desktop, so there is
    // nothing to credit.
    world->desktop.makeCurrent(fullScreenID, false);
    SpaceManager::shared().reload();
    SpaceHeatTracker::shared().start();
    click();
    EXPECT_TRUE(SpaceHeatTracker::shared().recency().empty());
    EXPECT_TRUE(world->defaults->object(SpaceHeatTracker::defaultsKey).isAbsent());
    EXPECT_EQ(changes(), 0u);
}

TEST_F(SpaceHeatTrackerTest, WithoutAnActiveDesktopInTheRegistryEngagementsAreIgnored) {
    arrange(2);
    auto& tracker = SpaceHeatTracker::shared();
    tracker.start();
    auto& m = SpaceManager::shared();
    // The list stays as it was, but 999 matches none of its records.
    m.update(m.spaces(), 999);
    click();
    click(platform::nsevent::keyDown);
    EXPECT_TRUE(tracker.recency().empty());
    EXPECT_TRUE(world->defaults->object(SpaceHeatTracker::defaultsKey).isAbsent());
    EXPECT_EQ(changes(), 0u);
    m.update({}, world->desktop.ordinaryDesktops().at(0).id);  // an empty registry
    click();
    EXPECT_TRUE(tracker.recency().empty());
    EXPECT_EQ(changes(), 0u);
}

TEST_F(SpaceHeatTrackerTest, StoredListWithANonTextStartsEmpty) {
    // One element that is not text voids the whole list: "A" and "B" are not rescued.
    storeRecency({"A", 3, "B"});
    arrange(1);
    EXPECT_TRUE(SpaceHeatTracker::shared().recency().empty());
    // The bad value stays until the first engagement replaces it.
    EXPECT_EQ(world->defaults->object(SpaceHeatTracker::defaultsKey), Value(Value::Array{"A", 3, "B"}));
    SpaceHeatTracker::shared().recordEngagement();
    EXPECT_EQ(world->defaults->object(SpaceHeatTracker::defaultsKey), Value(Value::Array{uuid(0)}));
}

TEST_F(SpaceHeatTrackerTest, StoredListIsTakenAsItIs) {
    storeRecency({"A", "A", "B"});
    arrange(1);
    EXPECT_EQ(SpaceHeatTracker::shared().recency(), (std::vector<std::string>{"A", "A", "B"}));
    // Duplicates keep their places, so B stands at index 2 and gets 0.6084; merging the two A
    // entries would have given 0.78.
    EXPECT_DOUBLE_EQ(SpaceHeatTracker::shared().heat("B", true), 0.78 * 0.78);
}

TEST_F(SpaceHeatTrackerTest, HeatMapOffGivesZeroButStillRecords) {
    arrange(2);
    auto& tracker = SpaceHeatTracker::shared();
    tracker.start();
    zonelet::PreferencesStore::shared().setHeatMapSigns(false);
    click();
    EXPECT_DOUBLE_EQ(tracker.heat(uuid(0), true), 0.0);
    // The setting affects the heat that is reported, not the recording, so the earlier click shows
    // at once as 1.0 without a new one.
    zonelet::PreferencesStore::shared().setHeatMapSigns(true);
    EXPECT_DOUBLE_EQ(tracker.heat(uuid(0), true), 1.0);
}

TEST_F(SpaceHeatTrackerTest, LaunchStartsTheTracker) {
    addDisplay(2);
    context();
    auto entry = zonelet::runEntrySequence();
    // The test itself calls neither start() nor reload(), so the click can count only if the
    // launch has left the monitor running.
    entry.delegate->applicationDidFinishLaunching();
    click();
    EXPECT_EQ(SpaceHeatTracker::shared().recency(), std::vector<std::string>{uuid(0)});
}

}  // namespace
