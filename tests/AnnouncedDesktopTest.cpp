// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop that announces its changes as events: the program polls for nothing there. The
// overview watcher does not look at the window list, the labels are primed only after a change
// until they are settled and follow the pointer only while one reacts to it, and at rest nothing
// at all is scheduled on the main queue.

#include <algorithm>
#include <sstream>

#include "AppDelegate.h"
#include "MissionControlWatcher.h"
#include "PreferencesStore.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "SpaceSignWindowController.h"
#include "platform/DesktopFeatures.h"

namespace {

using zonelet::MissionControlWatcher;
using zonelet::PreferencesStore;
using zonelet::SpaceManager;

class AnnouncingDesktop : public platform::DesktopFeatures {
public:
    bool bindsWindowsWithoutVisiting() const override { return binds; }
    bool needsOwnOverview() const override { return ownOverview; }
    std::vector<platform::DesktopWindow> desktopWindows() override { return {}; }
    platform::Unannounced unannounced() const override { return left; }

    bool binds = true;
    bool ownOverview = true;
    platform::Unannounced left;
};

class AnnouncedDesktopTest : public testing_support::SimTest {
protected:
    void launch() {
        auto services = world->services();
        services.features = &features;
        context_ = std::make_unique<zonelet::AppContext>(services);
        auto entry = zonelet::runEntrySequence();
        delegate = entry.delegate;
        ASSERT_TRUE(delegate);
        delegate->applicationDidFinishLaunching();
    }
    // What is still on the main queue, for a failure message.
    std::string pending() const {
        std::ostringstream out;
        if (auto due = world->queue.nextDueTime()) out << "next item due at " << *due << " (now " << world->queue.now() << ")";
        return out.str();
    }
    // A Dock window as large as the main screen: what the overview watcher takes for the overview.
    void dockCoversTheScreen() {
        auto& dock = world->desktop.createWindow("Dock", {0, 0, 1440, 900}, 20);
        dock.onScreen = true;
        dock.allSpaces = true;
    }
    std::vector<double> otherAlphas() {
        std::vector<double> out;
        auto active = SpaceManager::shared().activeSpaceID();
        for (auto& [id, window] : delegate->signs->windows())
            if (id != active) out.push_back(window->alphaValue());
        return out;
    }
    bool logged(const std::string& text) const {
        auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.find(text) != std::string::npos; });
    }

    AnnouncingDesktop features;
    std::shared_ptr<zonelet::AppDelegate> delegate;
};

TEST_F(AnnouncedDesktopTest, AtRestAfterLaunchNothingIsScheduled) {
    addDisplay(4);
    launch();
    world->runFor(3);
    EXPECT_FALSE(world->queue.hasPendingItems()) << pending();
    // And the labels are ready for a visit all the same.
    auto swipe = PreferencesStore::shared().signSwipeAlpha();
    for (double a : otherAlphas()) EXPECT_DOUBLE_EQ(a, swipe);
}

TEST_F(AnnouncedDesktopTest, AfterASwitchTheLabelsSettleAndTheProgramSleepsAgain) {
    addDisplay(4);
    launch();
    world->runFor(3);
    auto desktops = world->desktop.ordinaryDesktops();
    world->desktop.makeCurrent(desktops[2].id);
    world->runFor(0.1);
    EXPECT_TRUE(world->queue.hasPendingItems()) << "the arrival fade runs";
    world->runFor(1.5);
    EXPECT_FALSE(world->queue.hasPendingItems()) << pending();
    auto swipe = PreferencesStore::shared().signSwipeAlpha();
    for (double a : otherAlphas()) EXPECT_DOUBLE_EQ(a, swipe);
    EXPECT_EQ(delegate->signs->signFor(desktops[2].id)->alphaValue(), 0) << "the arrived label did not fade";
}

// Where the hot corner raises every label, they fade when the time is up, and are primed
// again for the next visit half a second later with no steady tick to do it.
TEST_F(AnnouncedDesktopTest, LabelsHiddenAfterShowingAllArePrimedAgainAndThenNothingIsScheduled) {
    features.binds = false;
    features.ownOverview = false;
    addDisplay(3);
    launch();
    world->runFor(30);  // the tour
    ASSERT_FALSE(SpaceManager::shared().isTouring());
    ASSERT_EQ(delegate->signs->windows().size(), 3u);
    delegate->hot->onApproach();
    world->runFor(1);
    ASSERT_TRUE(delegate->signs->isShowing());
    world->runFor(zonelet::SpaceSignWindowController::showAllDuration - 1);
    ASSERT_FALSE(delegate->signs->isShowing());
    world->runFor(zonelet::SpaceSignWindowController::hideAllFade);
    for (double a : otherAlphas()) EXPECT_EQ(a, 0) << "faded";
    world->runFor(zonelet::SpaceSignWindowController::primePeriod);
    auto swipe = PreferencesStore::shared().signSwipeAlpha();
    for (double a : otherAlphas()) EXPECT_DOUBLE_EQ(a, swipe) << "not primed after the fade";
    world->runFor(1);
    EXPECT_FALSE(world->queue.hasPendingItems()) << pending();
}

// Each move heard costs there: the labels follow the pointer only while one reacts to it.
TEST_F(AnnouncedDesktopTest, ThePointerIsFollowedOnlyWhileALabelThatReactsToItShows) {
    addDisplay(4);
    launch();
    world->runFor(3);
    EXPECT_FALSE(delegate->signs->followsPointer()) << "followed at rest";
    auto arrived = world->desktop.ordinaryDesktops()[2].id;
    world->desktop.makeCurrent(arrived);
    world->runFor(0.1);
    EXPECT_TRUE(delegate->signs->followsPointer()) << "not followed while the arrived label shows";
    auto frame = delegate->signs->signFor(arrived)->frame();
    platform::Point middle{frame.midX(), frame.midY()};
    world->desktop.pointer = middle;
    world->events.movePointer(middle);
    EXPECT_EQ(delegate->signs->dismissedSpaceIDs(), std::set<std::uint64_t>{arrived}) << "pointing did not dismiss it";
    world->runFor(1);
    EXPECT_FALSE(delegate->signs->followsPointer()) << "still followed once the label is gone";
    EXPECT_FALSE(world->queue.hasPendingItems()) << pending();
}

TEST_F(AnnouncedDesktopTest, WhatIsLeftUnannouncedIsPolledAndNothingElse) {
    struct Case {
        const char* what;
        platform::Unannounced left;
    };
    const Case cases[] = {
        {"everything announced", {false, false}},
        {"only the overview unannounced", {true, false}},
        {"only the front desktops unannounced", {false, true}},
        {"nothing announced", {true, true}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        delegate.reset();
        resetContext();
        world = std::make_unique<sim::World>();
        features.left = c.left;
        addDisplay(4);
        launch();
        world->runFor(3);
        dockCoversTheScreen();
        world->runFor(1);
        EXPECT_EQ(MissionControlWatcher::shared().isActive(), c.left.overviewShown);
        EXPECT_EQ(logged("Mission Control opened"), c.left.overviewShown);
        EXPECT_EQ(delegate->signs->primesOnATick(), c.left.frontDesktops);
        EXPECT_EQ(world->queue.hasPendingItems(), c.left.overviewShown || c.left.frontDesktops) << pending();
    }
    delegate.reset();
}

// Without a backend's answers the program keeps the first desktop's polls.
TEST_F(AnnouncedDesktopTest, WithoutAnswersEverythingCountsAsUnannounced) {
    auto left = platform::unannouncedOn(nullptr);
    EXPECT_TRUE(left.overviewShown);
    EXPECT_TRUE(left.frontDesktops);
    EXPECT_FALSE(platform::unannouncedOn(&features).overviewShown);
    EXPECT_FALSE(platform::unannouncedOn(&features).frontDesktops);
}

}  // namespace
