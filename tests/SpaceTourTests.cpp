// The start-up tour: its queue, its waiting for arrivals, retries and skips, the hard limit.

#include <algorithm>

#include "SimFixture.h"
#include "SpaceManager.h"
#include "platform/Events.h"
#include "platform/sim/SimDock.h"

namespace {

using zonelet::SpaceManager;

// One step of the Dock with the animated swipe: 9 × 0.018 s of gesture, then the slide; the
// arrival is announced at once and the next step starts 0.08 s later.
constexpr double kArrival = 9 * 0.018 + sim::SimDock::slideSeconds;
constexpr double kStep = kArrival + 0.08;

class SpaceTourTest : public testing_support::SimTest {
protected:
    // n desktops with the 1-based `active` one in front, the registry following the system.
    void arrange(int n, int active) {
        addDisplay(n);
        world->desktop.makeCurrent(world->desktop.ordinaryDesktops().at(active - 1).id, false);
        context();
        spaceObserver_ = world->workspaceCenter.addObserver(
            std::string(platform::notifications::activeSpaceDidChange), [] { SpaceManager::shared().reload(); });
        SpaceManager::shared().reload();
        world->events.postObserver = [this](const platform::CGEvent& e) {
            if (e.integerValueField(132) == 1)
                swipes.push_back({world->now(), e.doubleValueField(124) > 0 ? 'R' : 'L'});
        };
    }
    std::string directions() const {
        std::string out;
        for (auto& s : swipes) out += s.second;
        return out;
    }
    int activeNumber() const {
        auto d = world->desktop.ordinaryDesktops();
        for (std::size_t i = 0; i < d.size(); ++i)
            if (d[i].id == world->desktop.activeSpace()) return int(i) + 1;
        return 0;
    }
    double logTime(const std::string& message) const {
        for (auto& e : world->log.entries())
            if (e.message == message) return e.time;
        return -1;
    }

    std::vector<std::pair<double, char>> swipes;
    platform::Observation spaceObserver_;
};

TEST_F(SpaceTourTest, VisitsEveryDesktopAndComesBack) {
    struct Case {
        int n, active;
        const char* queue;
    };
    for (auto c : {Case{3, 2, "RLLR"}, Case{4, 1, "RRRLLL"}, Case{4, 4, "LLLRRR"}, Case{4, 2, "RRLLLR"},
                   Case{2, 1, "RL"}}) {
        SCOPED_TRACE(std::to_string(c.n) + " desktops, active " + std::to_string(c.active));
        world = std::make_unique<sim::World>();
        resetContext();
        swipes.clear();
        arrange(c.n, c.active);
        SpaceManager::shared().performAutoTour();
        EXPECT_TRUE(SpaceManager::shared().isTouring());
        world->runFor(30);
        EXPECT_EQ(directions(), c.queue);
        auto steps = std::string(c.queue).size();
        EXPECT_EQ(logLines(), (std::vector<std::string>{
                                  "[Zonelet] tour start: " + std::to_string(steps) + " steps", "[Zonelet] tour end"}));
        EXPECT_EQ(activeNumber(), c.active);
        EXPECT_FALSE(SpaceManager::shared().isTouring());
        // Each step starts 0.08 s after the previous arrival.
        for (std::size_t i = 0; i < swipes.size(); ++i) EXPECT_NEAR(swipes[i].first, double(i) * kStep, 1e-9);
        EXPECT_NEAR(logTime("[Zonelet] tour end"), double(steps) * kStep, 1e-9);
        std::vector<std::string> tourNames;
        for (auto& name : posted())
            if (name.rfind("SpaceManagerTour", 0) == 0) tourNames.push_back(name);
        EXPECT_EQ(tourNames, (std::vector<std::string>{"SpaceManagerTourWillStart", "SpaceManagerTourDidEnd"}));
    }
}

TEST_F(SpaceTourTest, AnnouncesStartBeforeTheFirstSwipeAndEndAfterTheLastArrival) {
    arrange(3, 1);
    std::vector<std::string> order;
    auto willStart = world->defaultCenter.addObserver(std::string(SpaceManager::tourWillStart), [&] {
        order.push_back("will start, swipes " + std::to_string(swipes.size()));
    });
    auto didEnd = world->defaultCenter.addObserver(std::string(SpaceManager::tourDidEnd), [&] {
        order.push_back("did end at " + std::to_string(world->now()));
    });
    int completions = 0;
    SpaceManager::shared().performAutoTour([&] { ++completions; });
    world->runFor(30);
    EXPECT_EQ(order, (std::vector<std::string>{"will start, swipes 0", "did end at " + std::to_string(4 * kStep)}));
    EXPECT_EQ(completions, 1);
}

TEST_F(SpaceTourTest, OneDesktopOrAnUnknownActiveSpaceFinishesAtOnceSilently) {
    arrange(1, 1);
    int completions = 0;
    SpaceManager::shared().performAutoTour([&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(SpaceManager::shared().isTouring());
    SpaceManager::shared().update({}, 0);  // no desktops at all
    SpaceManager::shared().performAutoTour([&] { ++completions; });
    EXPECT_EQ(completions, 2);
    auto spaces = std::vector<zonelet::SpaceInfo>{{3, "a", "d", 0}, {5, "b", "d", 0}};
    SpaceManager::shared().update(spaces, 99);  // the active Space is none of them
    SpaceManager::shared().performAutoTour([&] { ++completions; });
    EXPECT_EQ(completions, 3);
    world->runFor(30);
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(swipes.empty());
    for (auto& name : posted()) EXPECT_EQ(name.rfind("SpaceManagerTour", 0), std::string::npos) << name;
}

TEST_F(SpaceTourTest, AStepThatNeverArrivesIsRetriedOnceThenSkipped) {
    arrange(3, 1);
    world->dock.ignoreGestures(2);  // the first swipe and its retry
    SpaceManager::shared().performAutoTour();
    world->runFor(1.2 - 1e-6);
    EXPECT_EQ(directions(), "R");
    world->runFor(1e-6);
    EXPECT_EQ(directions(), "RR") << "the retry goes the same way";
    EXPECT_DOUBLE_EQ(swipes[1].first, 1.2);
    EXPECT_DOUBLE_EQ(logTime("[Zonelet] tour step 1 retrying swipe"), 1.2);
    world->runFor(1.2);
    EXPECT_DOUBLE_EQ(logTime("[Zonelet] tour step 1 timed out after retry, skipping"), 2.4);
    ASSERT_EQ(directions(), "RRR") << "the next step starts with the skip";
    EXPECT_DOUBLE_EQ(swipes[2].first, 2.4);
    world->runFor(30);
    // The skipped step leaves the tour one desktop short: the second R reaches the middle, the
    // first L the first desktop, and the last L finds nothing further left: retried, skipped.
    EXPECT_EQ(directions(), "RRRLLL");
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "[Zonelet] tour start: 4 steps", "[Zonelet] tour step 1 retrying swipe",
                              "[Zonelet] tour step 1 timed out after retry, skipping",
                              "[Zonelet] tour step 4 retrying swipe",
                              "[Zonelet] tour step 4 timed out after retry, skipping", "[Zonelet] tour end"}));
    EXPECT_FALSE(SpaceManager::shared().isTouring());
}

// A skipped step in the middle leaves the walk one desktop short of home; the tour ends there,
// as a swipe tour does, without switching the display itself.
TEST_F(SpaceTourTest, ASkippedStepThatLeavesTheTourShortOfHomeEndsItWhereTheWalkEnded) {
    arrange(3, 1);
    SpaceManager::shared().performAutoTour();
    world->runFor(kStep + kArrival + 0.04);  // after the second arrival, before the third step
    ASSERT_EQ(directions(), "RR");
    world->dock.ignoreGestures(2);  // the third step and its retry
    world->runFor(30);
    EXPECT_EQ(directions(), "RRLLL");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"[Zonelet] tour start: 4 steps",
                                                    "[Zonelet] tour step 3 retrying swipe",
                                                    "[Zonelet] tour step 3 timed out after retry, skipping",
                                                    "[Zonelet] tour end"}));
    EXPECT_EQ(activeNumber(), 2);
}

TEST_F(SpaceTourTest, ARetryThatArrivesMovesOnWithoutSkipping) {
    arrange(3, 2);
    world->dock.ignoreGestures(1);
    SpaceManager::shared().performAutoTour();
    world->runFor(1.2 + kStep - 1e-6);
    EXPECT_EQ(directions(), "RR");
    world->runFor(2e-6);
    EXPECT_EQ(directions(), "RRL") << "the next step 0.08 s after the retry's arrival";
    EXPECT_NEAR(swipes[2].first, 1.2 + kStep, 1e-9);
    world->runFor(30);
    EXPECT_EQ(directions(), "RRLLR");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"[Zonelet] tour start: 4 steps",
                                                    "[Zonelet] tour step 1 retrying swipe", "[Zonelet] tour end"}));
    EXPECT_EQ(activeNumber(), 2);
}

TEST_F(SpaceTourTest, TheHardLimitEndsATourThatNeverArrives) {
    arrange(6, 1);  // ten steps of 2.4 s each would take 24 s
    world->dock.ignoreGestures(1000);
    int completions = 0;
    SpaceManager::shared().performAutoTour([&] { ++completions; });
    std::vector<std::string> afterEnd;
    auto didEnd = world->defaultCenter.addObserver(std::string(SpaceManager::tourDidEnd), [&] {
        afterEnd = logLines();
        EXPECT_DOUBLE_EQ(world->now(), 20.0);
    });
    world->runFor(20 - 1e-6);
    EXPECT_TRUE(SpaceManager::shared().isTouring());
    world->runFor(1e-6);
    EXPECT_FALSE(SpaceManager::shared().isTouring());
    ASSERT_GE(afterEnd.size(), 2u);
    EXPECT_EQ(afterEnd[afterEnd.size() - 2], "[Zonelet] tour hard timeout after 20s, forcing end");
    EXPECT_EQ(afterEnd.back(), "[Zonelet] tour end");
    EXPECT_EQ(completions, 1);
    auto linesAtEnd = logLines().size();
    auto swipesAtEnd = swipes.size();
    world->runFor(30);
    EXPECT_EQ(logLines().size(), linesAtEnd) << "the pending timeouts find no tour";
    EXPECT_EQ(swipes.size(), swipesAtEnd);
    // Steps 1 to 8 were swiped twice and skipped; step 9 had swiped once when the limit struck.
    EXPECT_DOUBLE_EQ(logTime("[Zonelet] tour step 8 timed out after retry, skipping"), 8 * 2.4);
    EXPECT_EQ(swipesAtEnd, 17u);
    EXPECT_EQ(std::find(afterEnd.begin(), afterEnd.end(), "[Zonelet] tour step 9 retrying swipe"), afterEnd.end());
}

TEST_F(SpaceTourTest, AUserSwitchDuringTheTourCountsAsAnArrival) {
    arrange(3, 1);
    world->dock.ignoreGestures(1);
    SpaceManager::shared().performAutoTour();
    world->runFor(0.5);
    // The user goes to the second desktop while the first step waits for the Dock.
    world->desktop.makeCurrent(world->desktop.ordinaryDesktops()[1].id);
    world->runFor(0.08 - 1e-6);
    EXPECT_EQ(directions(), "R");
    world->runFor(1e-6);
    EXPECT_EQ(directions(), "RR") << "the second step starts 0.08 s after the user's switch";
    world->runFor(30);
    EXPECT_EQ(directions(), "RRLL");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"[Zonelet] tour start: 4 steps", "[Zonelet] tour end"}))
        << "the timeout of the first step finds a newer step";
    EXPECT_EQ(activeNumber(), 1);
}

TEST_F(SpaceTourTest, TheTourAlwaysUsesTheAnimatedSwipe) {
    arrange(2, 1);
    world->defaults->set("InstantMenuSwitch", true);
    int events = 0;
    world->events.postObserver = [&](const platform::CGEvent&) { ++events; };
    SpaceManager::shared().performAutoTour();
    world->runFor(30);
    EXPECT_EQ(events, 20);
}

}  // namespace
