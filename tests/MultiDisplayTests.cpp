// Several displays: which Spaces are in view, how a switch and a tour step reach a desktop that
// a swipe cannot, and the signs of every display's front desktop, on the virtual clock.

#include <memory>
#include <set>

#include "AppDelegate.h"
#include "MissionControlWatcher.h"
#include "PreferencesStore.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "SpaceSignWindowController.h"
#include "platform/Events.h"
#include "platform/sim/SimDock.h"

namespace {

using platform::Value;
using zonelet::SpaceManager;
using zonelet::SpaceSignWindowController;

// A swipe step: the gesture (9 × 0.018 s), the Dock's slide, then 0.08 s of settling. A direct
// step: the arrival is announced at once, then the same settling.
constexpr double kSwipeStep = 9 * 0.018 + sim::SimDock::slideSeconds + 0.08;
constexpr double kDirectStep = 0.08;

class MultiDisplayTest : public testing_support::SimTest {
protected:
    // Displays given by their Spaces' types (0 an ordinary desktop, 4 a full-screen Space).
    void arrange(const std::vector<std::vector<int>>& displays) {
        for (auto& types : displays) {
            world->desktop.addDisplay("Display " + std::to_string(world->desktop.displays().size() + 1), 1440, 900);
            for (int type : types) world->desktop.addSpace(world->desktop.displays().size() - 1, type);
        }
        context();
        spaceObserver_ = world->workspaceCenter.addObserver(
            std::string(platform::notifications::activeSpaceDidChange), [] { SpaceManager::shared().reload(); });
    }
    std::uint64_t desktopID(std::size_t i) const { return world->desktop.ordinaryDesktops().at(i).id; }
    // Makes a Space current on its display (and active) before anything watches.
    void show(std::uint64_t id) {
        world->desktop.makeCurrent(id, false);
        SpaceManager::shared().reload();
    }
    void recordSwipes() {
        world->events.postObserver = [this](const platform::CGEvent& e) {
            if (e.integerValueField(132) == 1) ++swipes;
        };
    }
    std::size_t countLog(const std::string& needle) const {
        std::size_t k = 0;
        for (auto& l : logLines())
            if (l.find(needle) != std::string::npos) ++k;
        return k;
    }
    double logTime(const std::string& message) const {
        for (auto& e : world->log.entries())
            if (e.message == message) return e.time;
        return -1;
    }

    int swipes = 0;
    platform::Observation spaceObserver_;
};

// In view ------------------------------------------------------------------------------------

TEST_F(MultiDisplayTest, TheFrontSpaceOfEveryDisplayIsInView) {
    arrange({{0, 0}, {0, 4, 0}, {0}});
    show(desktopID(4));  // the third display's desktop
    show(desktopID(1));  // the first display's second desktop, now active
    auto inView = SpaceManager::shared().spacesInView();
    EXPECT_EQ(inView, (std::set<std::uint64_t>{desktopID(1), desktopID(2), desktopID(4)}));
}

TEST_F(MultiDisplayTest, OnOneDisplayOnlyTheActiveSpaceIsInView) {
    arrange({{0, 4, 0}});
    show(desktopID(1));
    EXPECT_EQ(SpaceManager::shared().spacesInView(), (std::set<std::uint64_t>{desktopID(1)}));
}

TEST_F(MultiDisplayTest, AnAnswerWithoutFrontSpacesLeavesOnlyTheActiveOneInView) {
    arrange({{0}, {0}});
    auto& d = world->desktop.displays();
    auto displayEntry = [](const sim::Display& display, Value current) {
        Value::Dictionary entry{{"Display Identifier", Value(display.identifier)},
                                {"Spaces", Value(Value::Array{Value(Value::Dictionary{
                                               {"ManagedSpaceID", Value(display.spaces[0].id)},
                                               {"uuid", Value(display.spaces[0].uuid)}})})}};
        if (!current.isAbsent()) entry.emplace("Current Space", std::move(current));
        return Value(std::move(entry));
    };
    struct Case {
        const char* what;
        Value second;  // the second display's "Current Space"
    };
    std::vector<Case> cases;
    cases.push_back({"missing", Value()});
    cases.push_back({"not a dictionary", Value("front")});
    cases.push_back({"no identifier", Value(Value::Dictionary{{"uuid", Value("x")}})});
    cases.push_back({"an identifier of the wrong kind", Value(Value::Dictionary{{"ManagedSpaceID", Value("7")}})});
    for (auto& c : cases) {
        world->desktop.displaySpacesOverride = Value(Value::Array{
            displayEntry(d[0], Value(Value::Dictionary{{"ManagedSpaceID", Value(d[0].spaces[0].id)}})),
            displayEntry(d[1], c.second)});
        SpaceManager::shared().reload();
        EXPECT_EQ(SpaceManager::shared().spacesInView(), (std::set<std::uint64_t>{d[0].spaces[0].id})) << c.what;
    }
    // "id64" serves where "ManagedSpaceID" is missing, as in the Space list.
    world->desktop.displaySpacesOverride = Value(Value::Array{
        displayEntry(d[0], Value()), displayEntry(d[1], Value(Value::Dictionary{{"id64", Value(d[1].spaces[0].id)}}))});
    SpaceManager::shared().reload();
    EXPECT_EQ(SpaceManager::shared().spacesInView(), (std::set<std::uint64_t>{d[0].spaces[0].id, d[1].spaces[0].id}));
}

// The active display's own "Current Space" may lag behind the active Space: the active one is in
// view there, the lagging one is not.
TEST_F(MultiDisplayTest, TheActiveDisplaysLaggingFrontEntryIsNotInView) {
    arrange({{0, 0}, {0}});
    show(desktopID(1));
    auto& d = world->desktop.displays();
    auto entry = [](const sim::Display& display, std::uint64_t current) {
        Value::Array spaces;
        for (auto& s : display.spaces)
            spaces.emplace_back(Value::Dictionary{{"ManagedSpaceID", Value(s.id)}, {"uuid", Value(s.uuid)}});
        return Value(Value::Dictionary{{"Display Identifier", Value(display.identifier)},
                                       {"Current Space", Value(Value::Dictionary{{"ManagedSpaceID", Value(current)}})},
                                       {"Spaces", Value(std::move(spaces))}});
    };
    world->desktop.displaySpacesOverride = Value(Value::Array{entry(d[0], desktopID(0)), entry(d[1], desktopID(2))});
    SpaceManager::shared().reload();
    ASSERT_EQ(SpaceManager::shared().activeSpaceID(), desktopID(1));
    EXPECT_EQ(SpaceManager::shared().spacesInView(), (std::set<std::uint64_t>{desktopID(1), desktopID(2)}));
}

// Switching ------------------------------------------------------------------------------------

TEST_F(MultiDisplayTest, ADirectSwitchNamesWhyItIsDirect) {
    struct Case {
        const char* what;
        bool trusted;
        bool fromFullScreen;
        std::size_t target;     // ordinary desktop, 0-based
        const char* reason;     // empty: swiped, no direct switch
    };
    // Two displays: desktops 0 and 1 (a full-screen Space between them) on the first, 2 on the second.
    const Case cases[] = {
        {"same display, trusted", true, false, 1, ""},
        {"other display, trusted", true, false, 2, " (other display)"},
        {"same display, untrusted", false, false, 1, " (no Accessibility)"},
        {"other display, untrusted", false, false, 2, " (no Accessibility)"},
        {"full-screen start, same display, trusted", true, true, 1, " (from a full-screen Space)"},
        {"full-screen start, other display, trusted", true, true, 2, " (from a full-screen Space)"},
        {"full-screen start, untrusted", false, true, 2, " (no Accessibility)"},
    };
    for (auto& c : cases) {
        world = std::make_unique<sim::World>();
        resetContext();
        arrange({{0, 4, 0}, {0}});
        auto fullScreen = world->desktop.displays()[0].spaces[1].id;
        show(c.fromFullScreen ? fullScreen : desktopID(0));
        world->desktop.trusted = c.trusted;
        swipes = 0;
        recordSwipes();
        auto target = SpaceManager::shared().ordinarySpaces().at(c.target);
        SpaceManager::shared().switchTo(target);
        world->runFor(2);
        EXPECT_EQ(world->desktop.activeSpace(), target.spaceID) << c.what << ": the switch arrives";
        std::string reason = c.reason;
        if (reason.empty()) {
            EXPECT_GT(swipes, 0) << c.what;
            EXPECT_EQ(countLog("direct-switching"), 0u) << c.what;
        } else {
            EXPECT_EQ(swipes, 0) << c.what;
            EXPECT_EQ(logLines(), std::vector<std::string>{"[Zonelet] direct-switching to space " +
                                                           std::to_string(target.spaceID) + reason})
                << c.what;
        }
    }
}

// The tour -------------------------------------------------------------------------------------

TEST_F(MultiDisplayTest, TheTourVisitsEveryDisplayAndComesHomeWithoutTimeouts) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> displays;
        std::size_t start;  // ordinary desktop, 0-based
        bool trusted;
        int swipeSteps, directSteps;
    };
    const Case cases[] = {
        {"one display, trusted", {{0, 0, 0, 0}}, 1, true, 6, 0},
        {"one display, untrusted", {{0, 0, 0, 0}}, 1, false, 0, 6},
        {"two displays from the first", {{0, 0}, {0, 0}}, 0, true, 4, 2},
        {"two displays from the second", {{0, 0}, {0, 0}}, 2, true, 4, 2},
        {"two displays, untrusted", {{0, 0}, {0, 0}}, 3, false, 0, 6},
        {"three displays with full-screen Spaces", {{0, 4, 0}, {4, 0}, {0, 4, 0, 4}}, 2, true, 4, 4},
        {"three displays, untrusted", {{0, 4, 0}, {4, 0}, {0, 4, 0, 4}}, 4, false, 0, 8},
    };
    for (auto& c : cases) {
        world = std::make_unique<sim::World>();
        resetContext();
        arrange(c.displays);
        show(desktopID(c.start));
        world->desktop.trusted = c.trusted;
        swipes = 0;
        recordSwipes();
        std::set<std::uint64_t> visited;
        auto visits = world->workspaceCenter.addObserver(std::string(platform::notifications::activeSpaceDidChange),
                                                         [&] { visited.insert(world->desktop.activeSpace()); });
        std::vector<std::uint64_t> fronts;
        for (auto& display : world->desktop.displays()) fronts.push_back(display.currentSpace);
        SpaceManager::shared().performAutoTour();
        world->runFor(25);
        auto n = world->desktop.ordinaryDesktops().size();
        EXPECT_EQ(visited.size(), n) << c.what << ": every desktop is reached";
        EXPECT_EQ(world->desktop.activeSpace(), desktopID(c.start)) << c.what << ": the tour comes home";
        for (std::size_t i = 0; i < fronts.size(); ++i)
            EXPECT_EQ(world->desktop.displays()[i].currentSpace, fronts[i])
                << c.what << ": display " << i + 1 << " shows what it showed before";
        EXPECT_EQ(countLog("tour step"), 0u) << c.what;
        EXPECT_EQ(countLog("hard timeout"), 0u) << c.what;
        EXPECT_EQ(swipes, c.swipeSteps) << c.what;
        EXPECT_EQ(countLog("direct-switching") - countLog("(back as before the tour)"),
                  static_cast<std::size_t>(c.directSteps))
            << c.what;
        EXPECT_EQ(countLog(c.trusted ? "(other display)" : "(no Accessibility)"),
                  static_cast<std::size_t>(c.directSteps)) << c.what;
        // Each step takes as long as it takes to arrive; none waits for a timeout.
        EXPECT_NEAR(logTime("[Zonelet] tour end"), c.swipeSteps * kSwipeStep + c.directSteps * kDirectStep, 1e-9)
            << c.what;
    }
}

TEST_F(MultiDisplayTest, ADirectTourStepThatDoesNotArriveIsRetriedAndSkippedAsASwipeIs) {
    arrange({{0}, {0}});
    show(desktopID(0));
    // The window server no longer lists the Spaces: a direct switch finds nothing to switch to.
    world->desktop.displaySpacesOverride = Value(Value::Array{});
    SpaceManager::shared().performAutoTour();
    world->runFor(25);
    EXPECT_EQ(countLog("tour step 1 retrying swipe"), 1u);
    EXPECT_EQ(countLog("tour step 1 timed out after retry, skipping"), 1u);
    EXPECT_NEAR(logTime("[Zonelet] tour step 1 retrying swipe"), 1.2, 1e-9);
    EXPECT_EQ(countLog("[Zonelet] tour end"), 1u);
}

// Signs --------------------------------------------------------------------------------------

class MultiDisplayLabelsTest : public MultiDisplayTest {
protected:
    // Two displays of two desktops of different sizes; every desktop visited once, ending on
    // the first, with the second display's first desktop in front there.
    void start() {
        world->desktop.addDisplay("Left", 1440, 900);
        world->desktop.addSpace(0);
        world->desktop.addSpace(0);
        world->desktop.addDisplay("Right", 1920, 1080);
        world->desktop.addSpace(1);
        world->desktop.addSpace(1);
        context();
        SpaceManager::shared().reload();
        zonelet::MissionControlWatcher::shared().start();
        signs = std::make_unique<SpaceSignWindowController>();
        for (std::size_t i : {1u, 3u, 2u, 0u}) goTo(i);
        world->runFor(1.0);
    }
    void goTo(std::size_t n) {
        world->desktop.makeCurrent(desktopID(n), false);
        SpaceManager::shared().reload();
    }
    platform::Window& sign(std::size_t n) {
        auto* w = signs->signFor(desktopID(n));
        if (!w) throw std::runtime_error("no sign for desktop " + std::to_string(n));
        return *w;
    }
    double alpha(std::size_t n) { return sign(n).alphaValue(); }

    std::unique_ptr<SpaceSignWindowController> signs;
};

TEST_F(MultiDisplayLabelsTest, EverySignIsCentredOnItsOwnDisplaysScreen) {
    start();
    auto& displays = world->desktop.displays();
    for (std::size_t i = 0; i < 4; ++i) {
        auto screen = displays[i < 2 ? 0 : 1].frame;
        auto f = sign(i).frame();
        EXPECT_DOUBLE_EQ(f.midX(), screen.midX()) << "desktop " << i;
        EXPECT_DOUBLE_EQ(f.midY(), screen.midY()) << "desktop " << i;
        EXPECT_EQ(f, SpaceSignWindowController::signFrame("Desktop " + std::to_string(i % 2 + 1), screen));
    }
    // A larger right screen and a new text size: the right display's signs follow their screen.
    world->desktop.editDisplays()[1].frame = {1440, 0, 2560, 1440};
    zonelet::PreferencesStore::shared().setSignTextSize(100);
    world->runFor(0.1);
    EXPECT_DOUBLE_EQ(sign(3).frame().midX(), 1440 + 1280);
    EXPECT_DOUBLE_EQ(sign(3).frame().midY(), 720);
    EXPECT_DOUBLE_EQ(sign(0).frame().midX(), 720);
}

TEST_F(MultiDisplayLabelsTest, ASignOfADisplayThePlatformDoesNotKnowIsCentredOnTheMainScreen) {
    world->desktop.addDisplay("Main", 1440, 900);
    world->desktop.addSpace(0);
    context();
    zonelet::SpaceInfo stranger{1, "u", "no such display", 0};
    auto f = SpaceSignWindowController::signFrame("Mail", stranger);
    EXPECT_EQ(f, SpaceSignWindowController::signFrame("Mail"));
    EXPECT_DOUBLE_EQ(f.midX(), 720);
}

TEST_F(MultiDisplayLabelsTest, TheFrontDesktopOfTheOtherDisplayIsNeverPrimed) {
    start();
    // In front: desktop 0 (active) and desktop 2 on the right.
    EXPECT_EQ(alpha(0), 0);
    EXPECT_EQ(alpha(2), 0);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);
    EXPECT_DOUBLE_EQ(alpha(3), 0.78);
    world->runFor(5.0);  // priming ticks
    EXPECT_EQ(alpha(2), 0);
    // A user swipe on the left display primes what is out of view only.
    signs->handleSwipeBegan(true);
    EXPECT_EQ(alpha(2), 0);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);
}

TEST_F(MultiDisplayLabelsTest, ASwipeTowardsTheNextDisplayMakesNoSignThere) {
    world->desktop.addDisplay("Left", 1440, 900);
    world->desktop.addSpace(0);
    world->desktop.addDisplay("Right", 1440, 900);
    world->desktop.addSpace(1);
    context();
    SpaceManager::shared().reload();
    signs = std::make_unique<SpaceSignWindowController>();
    signs->handleSwipeBegan(true);  // the last desktop of the left display
    EXPECT_EQ(signs->windows().size(), 1u);
    EXPECT_EQ(signs->signFor(desktopID(1)), nullptr);
}

TEST_F(MultiDisplayLabelsTest, ReachingTheOtherDisplayFadesTheArrivedSignAndLeavesNothingOnScreen) {
    start();
    goTo(3);  // to the right display's second desktop
    EXPECT_DOUBLE_EQ(alpha(3), 0.78) << "primed until now, it slides in and then fades";
    EXPECT_DOUBLE_EQ(alpha(2), 0.78) << "no longer in front";
    EXPECT_EQ(alpha(0), 0) << "still in front on the left";
    world->runFor(0.6);
    EXPECT_EQ(alpha(3), 0);
    goTo(0);
    world->runFor(0.6);
    for (std::size_t i : {0u, 3u}) EXPECT_EQ(alpha(i), 0) << "desktop " << i << " is in front";
    for (std::size_t i : {1u, 2u}) EXPECT_DOUBLE_EQ(alpha(i), 0.78) << "desktop " << i;
}

TEST_F(MultiDisplayLabelsTest, ASecondChangeBeforeTheFadeStartsStillFadesTheFirstArrival) {
    start();
    // Two changes in one turn: the first arrival's fade is cancelled before it starts, and its
    // sign, now in front on the left, must not stay there.
    goTo(1);
    goTo(3);
    world->runFor(0.6);
    EXPECT_EQ(alpha(1), 0);
    EXPECT_EQ(alpha(3), 0);
    EXPECT_DOUBLE_EQ(alpha(0), 0.78);
    EXPECT_DOUBLE_EQ(alpha(2), 0.78);
}

// A desktop comes to the front of the other display without the active Space moving (the one in
// front there was removed, in Mission Control or not): its sign does not stay primed there, and
// every sign of that display carries its new number. The whole program runs, as launched.
TEST_F(MultiDisplayTest, ANewFrontOnTheOtherDisplayIsInViewWithItsNewName) {
    struct Case {
        const char* what;
        bool inMissionControl;
        double within;  // seconds after the change
    };
    const Case cases[] = {
        {"removed in Mission Control", true, 1.0},
        {"removed while no notification says so", false, 6.0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetContext();
        world = std::make_unique<sim::World>();
        for (const char* name : {"Left", "Right"}) {
            world->desktop.addDisplay(name, 1440, 900);
            world->desktop.addSpace(world->desktop.displays().size() - 1);
            world->desktop.addSpace(world->desktop.displays().size() - 1);
        }
        context();
        auto delegate = zonelet::runEntrySequence().delegate;
        ASSERT_TRUE(delegate);
        delegate->applicationDidFinishLaunching();
        world->runFor(30);  // past the tour
        auto& signs = *delegate->signs;
        auto removed = desktopID(2), next = desktopID(3);
        ASSERT_EQ(world->desktop.displays()[1].currentSpace, removed);
        ASSERT_DOUBLE_EQ(signs.signFor(next)->alphaValue(), 0.78);
        if (c.inMissionControl) {
            world->missionControl.open();
            world->runFor(0.6);
        }
        ASSERT_TRUE(world->desktop.removeSpace(removed));
        ASSERT_EQ(world->desktop.displays()[1].currentSpace, next);
        if (c.inMissionControl) world->missionControl.close();
        world->runFor(c.within);
        EXPECT_EQ(signs.signFor(removed), nullptr);
        auto* sign = signs.signFor(next);
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->alphaValue(), 0) << "in front on the right display";
        auto* view = dynamic_cast<zonelet::SignView*>(sign->contentView());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->label.stringValue(), "Desktop 1");
        EXPECT_EQ(world->desktop.activeSpace(), desktopID(0)) << "the active Space did not move";
        delegate.reset();
    }
}

TEST_F(MultiDisplayLabelsTest, MissionControlAndTheHotCornerTreatEveryFrontDesktopAsCurrent) {
    start();
    world->missionControl.open();
    world->runFor(0.6);
    ASSERT_TRUE(zonelet::MissionControlWatcher::shared().isActive());
    EXPECT_EQ(alpha(0), 0);
    EXPECT_EQ(alpha(2), 0);
    EXPECT_EQ(alpha(1), 1);
    EXPECT_EQ(alpha(3), 1);
    world->missionControl.close();
    world->runFor(0.6);
    signs->showAll();
    EXPECT_EQ(sign(0).collectionBehavior(), 72u);
    EXPECT_EQ(sign(2).collectionBehavior(), 72u);
    EXPECT_EQ(sign(1).collectionBehavior(), 324u);
    world->runFor(0.5);
    EXPECT_EQ(alpha(0), 0);
    EXPECT_EQ(alpha(2), 0);
    EXPECT_EQ(alpha(1), 1);
    EXPECT_EQ(alpha(3), 1);
}

}  // namespace
