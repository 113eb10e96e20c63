// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop whose window server binds a window to any desktop without a visit: every label is
// bound at launch with one log line, no desktop flips, a desktop added later has its label
// before its first visit, and the hot corner opens the overview instead of raising labels.

#include <algorithm>

#include "AppDelegate.h"
#include "OverviewWindowController.h"
#include "PreferencesStore.h"
#include "SimFixture.h"
#include "platform/DesktopFeatures.h"
#include "platform/Defaults.h"
#include "platform/sim/World.h"

namespace {

using zonelet::SpaceManager;

// Launches the whole program on a simulated desktop whose abilities are answered by a
// DirectDesktop, and checks how labels, tour, hot corner and switching follow those answers. A
// test adds its displays and changes any answer first, then calls launch(), which hands the
// answers to the program's context. After that it advances simulated time and reads the effects
// from the log lines, the window server's own record of each sign, and the shared managers.
// Turning one answer off serves as the counter-check that the older behavior remains.
class DirectDesktop : public platform::DesktopFeatures {
public:
    bool bindsWindowsWithoutVisiting() const override { return binds; }
    bool needsOwnOverview() const override { return overview; }
    std::vector<platform::DesktopWindow> desktopWindows() override { return windows; }
    bool switchesDirectly() const override { return direct; }

    bool binds = true;
    bool direct = true;
    bool overview = true;
    std::vector<platform::DesktopWindow> windows;
};

class DirectBindingTest : public testing_support::SimTest {
protected:
    // The program launched on the simulated desktop with these answers.
    void launch(DirectDesktop* features) {
        auto services = world->services();
        // Must be set before the AppContext is built, since the services are handed over in its
        // constructor.
        services.features = features;
        context_ = std::make_unique<zonelet::AppContext>(services);
        auto entry = zonelet::runEntrySequence();
        delegate = entry.delegate;
        ASSERT_TRUE(delegate);
        // Called by hand, as the test has no application event loop to announce the launch.
        delegate->applicationDidFinishLaunching();
    }
    int linesContaining(const std::string& text) const {
        auto lines = logLines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.find(text) != std::string::npos; }));
    }
    // The Spaces the window server has each sign on.
    std::vector<std::uint64_t> spacesOfSign(std::uint64_t space) const {
        auto* sign = delegate->signs->signFor(space);
        // A missing sign gives an empty list, so comparing with a list of one desktop fails for an
        // unbound label as well as for one bound twice.
        if (!sign) return {};
        auto found = world->windowServer.copySpacesForWindows(0, 7, windowListValue(sign->windowNumber()));
        std::vector<std::uint64_t> out;
        if (auto* list = found.asArray())
            for (auto& v : *list) out.push_back(*v.asUInt64());
        return out;
    }
    static platform::Value windowListValue(int number) {
        // The window server's query takes a list of windows, so the single number is wrapped in an
        // array of one.
        return platform::Value(platform::Value::Array{platform::Value(std::int64_t{number})});
    }

    DirectDesktop features;
    std::shared_ptr<zonelet::AppDelegate> delegate;
};

TEST_F(DirectBindingTest, EveryLabelIsBoundToItsDesktopAtLaunchWithOneLineAndNoTour) {
    addDisplay(5);
    launch(&features);
    std::vector<std::uint64_t> activeSeen;
    // Records each announced change of the active desktop during the wait below. A tour would
    // visit other desktops and leave entries here.
    auto watch = world->defaultCenter.addObserver(std::string(SpaceManager::activeChanged),
                                                  [&] { activeSeen.push_back(SpaceManager::shared().activeSpaceID()); });
    // Long enough for a tour to show itself: the test without direct binding sees its "tour start"
    // line within the same 30 seconds.
    world->runFor(30);
    EXPECT_EQ(linesContaining("labels bound to all 5 desktops at launch"), 1);
    EXPECT_EQ(linesContaining("tour start"), 0);
    EXPECT_FALSE(SpaceManager::shared().isTouring());
    EXPECT_TRUE(activeSeen.empty()) << "a desktop flipped";
    for (auto& desktop : world->desktop.ordinaryDesktops()) {
        SCOPED_TRACE(desktop.id);
        // Compares the whole list, so a second desktop on the same sign fails just as a missing
        // one does.
        EXPECT_EQ(spacesOfSign(desktop.id), std::vector<std::uint64_t>{desktop.id});
    }
    EXPECT_EQ(linesContaining("re-pinning"), 0) << "a sign was bound to a second desktop";
}

TEST_F(DirectBindingTest, WithoutDirectBindingTheTourStillRuns) {
    addDisplay(3);
    features.binds = false;
    launch(&features);
    // Same wait as in the test above, with the opposite outcome for both log lines.
    world->runFor(30);
    EXPECT_EQ(linesContaining("tour start"), 1);
    EXPECT_EQ(linesContaining("labels bound"), 0);
}

TEST_F(DirectBindingTest, ADesktopAddedLaterHasItsPrimedLabelBeforeItsFirstVisit) {
    addDisplay(2);
    launch(&features);
    world->runFor(2);
    world->desktop.addSpace(0);
    auto added = world->desktop.ordinaryDesktops().back().id;
    // No simulated time passes between this call and the checks, so the label must be created,
    // bound and given its opacity within the reload itself.
    SpaceManager::shared().reload();
    auto* sign = delegate->signs->signFor(added);
    ASSERT_TRUE(sign) << "no label for the new desktop";
    EXPECT_EQ(spacesOfSign(added), std::vector<std::uint64_t>{added});
    // A label that waits for a visit already stands at the swipe opacity, so it is visible the
    // moment the desktop slides in.
    EXPECT_DOUBLE_EQ(sign->alphaValue(), zonelet::PreferencesStore::shared().signSwipeAlpha())
        << "not primed: a visit right now would show nothing";
}

TEST_F(DirectBindingTest, TheHotCornerOpensTheOverviewAndRaisesNoLabels) {
    addDisplay(3);
    launch(&features);
    world->runFor(2);
    // Calls the hot corner's closure directly, without moving the pointer, so only the reaction is
    // tested here.
    delegate->hot->onApproach();
    world->runFor(1);
    EXPECT_TRUE(zonelet::OverviewWindowController::shared().isOpen());
    EXPECT_FALSE(delegate->signs->isShowing());
    // The controller is shared and not owned by the fixture, so the test closes what it opened.
    zonelet::OverviewWindowController::shared().close();
}

TEST_F(DirectBindingTest, WithoutTheNeedTheHotCornerKeepsRaisingEveryLabel) {
    addDisplay(3);
    features.overview = false;
    launch(&features);
    world->runFor(2);
    delegate->hot->onApproach();
    // Checked without advancing time: the labels are raised within the call.
    EXPECT_TRUE(delegate->signs->isShowing());
    EXPECT_FALSE(zonelet::OverviewWindowController::shared().isOpen());
}

// A switch three desktops away is one request to the target, not three steps that each read
// back where the window manager is; without that answer the steps remain.
class DirectSwitchTest : public DirectBindingTest, public testing::WithParamInterface<bool> {};

// Runs once per answer. Both runs must end on the target; only the way there differs, and the log
// tells which was taken.
TEST_P(DirectSwitchTest, AMenuSwitchGoesStraightToTheTargetWhereTheWindowManagerCan) {
    addDisplay(5);
    features.direct = GetParam();
    launch(&features);
    world->runFor(30);
    auto& manager = SpaceManager::shared();
    auto desktops = manager.ordinarySpaces();
    ASSERT_EQ(desktops.size(), 5u);
    // Starting on the first desktop makes desktops[3] three steps away, so going directly and
    // going by steps really differ.
    ASSERT_EQ(manager.activeSpaceID(), desktops[0].spaceID);
    manager.switchTo(desktops[3]);
    world->runFor(5);
    EXPECT_EQ(manager.activeSpaceID(), desktops[3].spaceID);
    EXPECT_EQ(linesContaining("direct-switching to space " + std::to_string(desktops[3].spaceID) +
                              " (the window manager's own switch)"),
              GetParam() ? 1 : 0);
    // The line above counts the exact message for the target, this one counts the prefix alone.
    // With both at 1, no other direct switch was logged; by steps, both are 0.
    EXPECT_EQ(linesContaining("direct-switching"), GetParam() ? 1 : 0) << "a step went another way";
}

// testing::Bool() supplies false and true; the lambda turns them into readable test names.
INSTANTIATE_TEST_SUITE_P(Answers, DirectSwitchTest, testing::Bool(),
                         [](auto& info) { return info.param ? "direct" : "bySteps"; });

}  // namespace
