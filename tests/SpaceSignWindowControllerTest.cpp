// The label controller on the simulated desktop: making and binding signs, keeping them in step
// with the desktop list, and every opacity rule, on the virtual clock.

#include <QFontMetricsF>
#include <memory>

#include "MissionControlWatcher.h"
#include "PreferencesStore.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "SpaceSignWindowController.h"
#include "platform/Window.h"

namespace {

using platform::Rect;
using zonelet::PreferencesStore;
using zonelet::SignView;
using zonelet::SpaceManager;
using zonelet::SpaceSignWindowController;

// Runs the real controller against a simulated desktop, window server and clock. Tests change the
// desktop or the preferences, let virtual time pass, and then compare the signs' opacity, frames
// and Space bindings.
class LabelsTest : public testing_support::SimTest {
protected:
    // The order matters: the registry must know the active desktop before the controller is made,
    // because the constructor creates that desktop's sign. The last line runs work already queued
    // without moving the clock, so priming ticks fall at 0.5, 1.0, 1.5 seconds and so on after
    // this call.
    void start(int desktops = 4, double w = 1440, double h = 900) {
        addDisplay(desktops, w, h);
        for (auto& s : world->desktop.ordinaryDesktops()) ids.push_back(s.id);
        context();
        SpaceManager::shared().reload();
        zonelet::MissionControlWatcher::shared().start();
        signs = std::make_unique<SpaceSignWindowController>();
        world->queue.runUntilIdle();
    }
    // The system switching to the n-th desktop (0-based) and the registry following it.
    void goTo(std::size_t n) {
        // The simulated system changes first. The registry, and through it the controller, learns
        // of the change at the reload.
        world->desktop.makeCurrent(ids.at(n), false);
        SpaceManager::shared().reload();
    }
    // Throws when there is no sign, which fails the test with the desktop's number in place of a
    // null dereference. The reference is good until the controller drops that sign.
    platform::Window& sign(std::size_t n) {
        auto* w = signs->signFor(ids.at(n));
        if (!w) throw std::runtime_error("no sign for desktop " + std::to_string(n));
        return *w;
    }
    double alpha(std::size_t n) { return sign(n).alphaValue(); }
    // Signs for the first `n` desktops, ending on desktop 0, every other one primed.
    void makeSigns(std::size_t n) {
        // A desktop gets its sign when it becomes active, so each is visited once. For n = 3 the
        // path is 1, 2, 0. The second that follows covers two priming ticks and the half-second
        // arrival fade on desktop 0.
        for (std::size_t i = 1; i < n; ++i) goTo(i);
        goTo(0);
        world->runFor(1.0);
    }
    // The window server's record of binding requests, such as "add 12 [7]" for window 12 and Space
    // 7. Tests clear it to see just what their own step causes.
    std::vector<std::string>& calls() { return world->windowServer.calls; }
    // Gives the simulator's own set of Spaces for the sign's window. Editing it misplaces a sign
    // behind the controller's back, with nothing added to calls().
    std::set<std::uint64_t>& simSpaces(std::size_t n) {
        return world->desktop.findWindow(sign(n).windowNumber())->spaces;
    }
    // Counts matching lines, not matches, so a line that holds the text twice counts once.
    std::size_t countLog(const std::string& needle) {
        std::size_t k = 0;
        for (auto& l : logLines())
            if (l.find(needle) != std::string::npos) ++k;
        return k;
    }

    // Desktop IDs in their order at the start. Spaces that a test adds later are not in it, so the
    // indices keep their meaning.
    std::vector<std::uint64_t> ids;
    std::unique_ptr<SpaceSignWindowController> signs;
};

// Construction and sign windows --------------------------------------------------------------

TEST_F(LabelsTest, LaunchMakesTheActiveDesktopsSignInvisibleAndPinnedToIt) {
    start();
    ASSERT_EQ(signs->windows().size(), 1u);
    auto& w = sign(0);
    // Fully transparent yet ordered in, as isVisible() confirms below: the sign is shown and
    // hidden by its opacity alone.
    EXPECT_EQ(w.alphaValue(), 0);
    EXPECT_EQ(w.collectionBehavior(), 324u);
    EXPECT_EQ(w.level(), 3);
    EXPECT_TRUE(w.ignoresMouseEvents());
    EXPECT_TRUE(w.hasShadow());
    EXPECT_FALSE(w.isOpaque());
    EXPECT_EQ(w.styleMask(), 0u);
    EXPECT_TRUE(w.isVisible());
    auto* view = dynamic_cast<SignView*>(w.contentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->label.stringValue(), "Desktop 1");
    EXPECT_EQ(view->size(), QSize(int(w.frame().width), int(w.frame().height)));
    EXPECT_EQ(simSpaces(0), (std::set<std::uint64_t>{ids[0]}));
    // A single add with no remove: the window is bound to its own desktop once and had no other
    // binding to give up.
    EXPECT_EQ(calls(), (std::vector<std::string>{"add " + std::to_string(w.windowNumber()) + " [" +
                                                 std::to_string(ids[0]) + "]"}));
    // The controller holds one activity, still running here, that asks the system to keep its
    // timers prompt.
    ASSERT_EQ(world->processInfo.activities().size(), 1u);
    EXPECT_EQ(world->processInfo.activities()[0].reason, "Keep desktop-label priming responsive");
    EXPECT_EQ(world->processInfo.activities()[0].options, 0x00EFFFFFu);
    EXPECT_TRUE(world->processInfo.activities()[0].isActive());
    EXPECT_EQ(world->events.globalMonitorCount(), 1u);
}

TEST_F(LabelsTest, NoActiveSpaceInTheRegistryMakesNoSign) {
    // Does not use start(), because this display is given no desktops and the registry therefore
    // ends up with no active Space.
    world->desktop.addDisplay("Display", 1440, 900);
    context();
    SpaceManager::shared().reload();
    signs = std::make_unique<SpaceSignWindowController>();
    EXPECT_TRUE(signs->windows().empty());
    // Five seconds are ten ticks, so this covers a binding check as well as the priming ticks, and
    // neither may fail without signs.
    world->runFor(5.0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(LabelsTest, SignFrameIsTheTextPlusMarginsCentredOnTheMainScreen) {
    start();
    QFontMetricsF metrics(SignView::signFont());
    auto f = SpaceSignWindowController::signFrame("Mail");
    // The margins add 160 points to the text's width and 120 to its height. The frame is centred
    // on the 1440 by 900 screen, hence the middle at (720, 450).
    EXPECT_DOUBLE_EQ(f.width, metrics.horizontalAdvance("Mail") + 160);
    EXPECT_DOUBLE_EQ(f.height, metrics.height() + 120);
    EXPECT_DOUBLE_EQ(f.midX(), 720);
    EXPECT_DOUBLE_EQ(f.midY(), 450);
}

TEST_F(LabelsTest, SignFrameIsCappedAtNinetyAndSixtyPercentOfTheScreen) {
    start();
    auto wide = SpaceSignWindowController::signFrame(std::string(80, 'W'));
    EXPECT_DOUBLE_EQ(wide.width, 0.9 * 1440);
    // The width stops at 0.9 * 1440 = 1296, which leaves (1440 - 1296) / 2 = 72 points on either
    // side.
    EXPECT_DOUBLE_EQ(wide.x, 72);
    // At this size a single letter is taller than the limit of 0.6 * 900 = 540, so the height is
    // capped and the lower edge sits at (900 - 540) / 2 = 180.
    PreferencesStore::shared().setSignTextSize(600);
    auto tall = SpaceSignWindowController::signFrame("M");
    EXPECT_DOUBLE_EQ(tall.height, 0.6 * 900);
    EXPECT_DOUBLE_EQ(tall.y, 180);
}

TEST_F(LabelsTest, ScreenChangeReframesEverySign) {
    start();
    // Two signs, so that one belongs to a desktop out of view, which must be moved as well.
    makeSigns(2);
    ASSERT_TRUE(world->hardware.resizeDisplay(0, 1024, 768));
    world->queue.runUntilIdle();  // the system announces it on the next turn
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(sign(i).frame().midX(), 512);
        EXPECT_DOUBLE_EQ(sign(i).frame().midY(), 384);
    }
}

TEST_F(LabelsTest, TextSizeChangeResizesEverySignAndItsFont) {
    start();
    makeSigns(3);
    double before = sign(1).frame().width;
    PreferencesStore::shared().setSignTextSize(80);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_LT(sign(i).frame().width, before);
        auto* view = dynamic_cast<SignView*>(sign(i).contentView());
        // Font, window and view must change together, or the text would no longer fit the frame
        // computed for it.
        EXPECT_EQ(view->label.font().pixelSize(), 80);
        EXPECT_EQ(view->width(), int(sign(i).frame().width));
    }
}

// The binding check ---------------------------------------------------------------------------

TEST_F(LabelsTest, BindingCheckOnTheTenthTickCorrectsMisplacedSigns) {
    // One way the server's answer can differ from the sign's proper desktop, with the log line and
    // the requests it should lead to. An add comes before a remove, so a misplaced sign is not
    // left without a desktop in between.
    struct Case {
        const char* name;
        std::vector<std::size_t> spaces;  // desktops the server reports the sign on
        std::string listed;               // "" for no log line
        std::vector<std::string> expectedCalls;
    };
    // Desktop 0's sign; %N is its window number, %0 %1 %2 are desktop IDs.
    std::vector<Case> cases = {
        {"exactly its own", {0}, "", {}},
        {"own and a second", {0, 1}, "[%0, %1]", {"remove %N [%1]"}},
        {"nowhere", {}, "[]", {"add %N [%0]"}},
        {"another only", {2}, "[%2]", {"add %N [%0]", "remove %N [%2]"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh world. The controller goes first, then the context, then the
        // world, because each uses what is released after it. The IDs are cleared since start()
        // appends to them.
        signs.reset();
        resetContext();
        world = std::make_unique<sim::World>();
        ids.clear();
        start();
        // Fills in the numbers that are known only once the world exists. With window 12 and
        // desktop 1 as Space 7, "remove %N [%1]" becomes "remove 12 [7]".
        auto fill = [&](std::string s) {
            // Searches again from the start after each replacement. This ends because the values
            // are plain numbers and so cannot contain a placeholder.
            auto put = [&](const std::string& key, const std::string& value) {
                for (auto at = s.find(key); at != std::string::npos; at = s.find(key))
                    s.replace(at, key.size(), value);
            };
            put("%N", std::to_string(sign(0).windowNumber()));
            for (std::size_t i = 0; i < 3; ++i) put("%" + std::to_string(i), std::to_string(ids[i]));
            return s;
        };
        auto& spaces = simSpaces(0);
        spaces.clear();
        for (auto n : c.spaces) spaces.insert(ids[n]);
        // Drops the add made when the sign was created, so that what remains comes from the check.
        calls().clear();
        // Ticks come every half second and the check runs on the tenth. Stopping after nine proves
        // that the error is left alone until then.
        world->runFor(4.5);  // nine ticks
        EXPECT_TRUE(calls().empty());
        EXPECT_EQ(countLog("re-pinning"), 0u);
        world->runFor(0.5);  // the tenth
        std::vector<std::string> expected;
        for (auto& e : c.expectedCalls) expected.push_back(fill(e));
        EXPECT_EQ(calls(), expected);
        if (c.listed.empty()) {
            EXPECT_EQ(countLog("re-pinning"), 0u);
        } else {
            auto line = "[Zonelet] sign for space " + std::to_string(ids[0]) + " found on " + fill(c.listed) +
                        " \u2014 re-pinning";
            EXPECT_EQ(countLog(line), 1u) << line;
        }
        // Whatever the starting point, the sign ends on its own desktop and no other.
        EXPECT_EQ(simSpaces(0), (std::set<std::uint64_t>{ids[0]}));
    }
}

// An answer about a window's Spaces that is missing or malformed: that window is skipped, with
// no action and no message, and checked again on the next pass five seconds later.
TEST_F(LabelsTest, AMalformedSpacesAnswerSkipsTheWindowUntilTheNextCheck) {
    using platform::Value;
    // Answers of the wrong shape. The mixed list must be refused as a whole, without using its one
    // good number, and booleans must not pass for Space IDs.
    const std::pair<const char*, Value> answers[] = {
        {"missing", Value()},
        {"a text", Value("7")},
        {"a list with a text in it", Value(Value::Array{Value(std::int64_t{1}), Value("2")})},
        {"a dictionary", Value(Value::Dictionary{{"spaces", Value(Value::Array{})}})},
        {"a list of booleans", Value(Value::Array{Value(true)})},
    };
    for (auto& [what, answer] : answers) {
        SCOPED_TRACE(what);
        signs.reset();
        resetContext();
        world = std::make_unique<sim::World>();
        ids.clear();
        start();
        auto& spaces = simSpaces(0);
        spaces = {ids[2]};  // misplaced: the next good answer says so
        world->runFor(4.5);
        calls().clear();
        // Queued answers are used up by the server's next replies. With one in the queue, the
        // later check gets the true state again.
        world->windowServer.spacesForWindowsAnswers.push_back(answer);
        world->runFor(0.5);  // the tenth tick gets the malformed answer
        // Without this, the silence checked below could also mean that the controller had not
        // asked at all.
        EXPECT_TRUE(world->windowServer.spacesForWindowsAnswers.empty()) << "the check asked";
        EXPECT_TRUE(calls().empty());
        EXPECT_EQ(countLog("re-pinning"), 0u);
        world->runFor(4.5);
        EXPECT_TRUE(calls().empty()) << "nothing before the next pass";
        world->runFor(0.5);  // the twentieth: a good answer, and the sign is re-pinned
        EXPECT_EQ(countLog("re-pinning"), 1u);
        // The misplacement lasted through the skipped check, so the retry found it and put it
        // right.
        EXPECT_EQ(simSpaces(0), (std::set<std::uint64_t>{ids[0]}));
    }
}

TEST_F(LabelsTest, EveryChangeOfDesktopChecksTheBindings) {
    start();
    makeSigns(2);
    // Adds a second Space to a sign that will not be the active one, so the check has to cover
    // more than the arriving desktop.
    simSpaces(1).insert(ids[2]);
    calls().clear();
    // The clock does not run between here and the checks, so the correction comes from the change
    // of desktop and not from the tenth tick.
    goTo(2);
    EXPECT_EQ(countLog("sign for space " + std::to_string(ids[1]) + " found on"), 1u);
    EXPECT_EQ(simSpaces(1), (std::set<std::uint64_t>{ids[1]}));
}

// Keeping in step with the list ----------------------------------------------------------------

TEST_F(LabelsTest, SignsOfRemovedDesktopsAreOrderedOutAndForgotten) {
    start();
    makeSigns(3);
    // Kept as a number because the window can no longer be reached through the controller once its
    // sign is gone.
    int number = sign(2).windowNumber();
    world->desktop.removeSpace(ids[2]);
    SpaceManager::shared().reload();
    EXPECT_EQ(signs->windows().size(), 2u);
    EXPECT_EQ(signs->signFor(ids[2]), nullptr);
    EXPECT_EQ(world->desktop.findWindow(number), nullptr);  // released
}

TEST_F(LabelsTest, AFullScreenSpaceGetsASignUntilTheNextListChange) {
    start();
    auto& fullScreen = world->desktop.addSpace(0, 4);
    auto id = fullScreen.id;
    // Reloading before the switch keeps the two events apart: a list change drops signs of Spaces
    // that are not ordinary desktops, while a switch creates one.
    SpaceManager::shared().reload();  // list change first: nothing to remove yet
    world->desktop.makeCurrent(id, false);
    SpaceManager::shared().reload();
    ASSERT_NE(signs->signFor(id), nullptr);
    EXPECT_EQ(signs->signFor(id)->alphaValue(), 0);
    // Any change of the list will do. The full-screen Space still exists and is still active, but
    // it is not an ordinary desktop, so its sign goes.
    world->desktop.addSpace(0);
    SpaceManager::shared().reload();
    EXPECT_EQ(signs->signFor(id), nullptr);
}

TEST_F(LabelsTest, RenamingChangesTheTextAndResizesTheSign) {
    start();
    makeSigns(2);
    double before = sign(1).frame().width;
    auto& manager = SpaceManager::shared();
    // Text and frame follow at once, without a turn of the queue or a priming tick.
    manager.setName("Mail and a very long name", manager.spaces()[1]);
    auto* view = dynamic_cast<SignView*>(sign(1).contentView());
    EXPECT_EQ(view->label.stringValue(), "Mail and a very long name");
    EXPECT_GT(sign(1).frame().width, before);
    EXPECT_DOUBLE_EQ(sign(1).frame().width, SpaceSignWindowController::signFrame("Mail and a very long name").width);
}

// Priming ---------------------------------------------------------------------------------------

TEST_F(LabelsTest, PrimingSetsOtherSignsToTheSwipeOpacityAndLeavesTheActiveOne) {
    start();
    makeSigns(3);
    EXPECT_EQ(alpha(0), 0);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);
    EXPECT_DOUBLE_EQ(alpha(2), 0.78);
    PreferencesStore::shared().setSignSwipeAlpha(0.4);
    // An opacity that no rule would set, so finding it unchanged after the tick proves that
    // priming skipped the active sign.
    sign(0).setAlphaValue(0.3);
    world->runFor(0.5);
    EXPECT_DOUBLE_EQ(alpha(0), 0.3);
    EXPECT_DOUBLE_EQ(alpha(1), 0.4);
}

// Walks up the order of precedence, switching on a stronger rule while the weaker ones still hold.
// Ordinary priming gives way to Mission Control, that to the tour, and all of them to the swipe
// labels being off.
TEST_F(LabelsTest, PrimingRulesApplyInOrder) {
    start();
    makeSigns(3);
    auto& prefs = PreferencesStore::shared();
    // Mission Control open: active 0, others 1.0 on every tick.
    world->missionControl.open();
    world->runFor(0.3);
    EXPECT_EQ(alpha(0), 0);
    EXPECT_EQ(alpha(1), 1.0);
    // Knocked down by hand to show that the next tick sets it again, and that opening Mission
    // Control is not the only moment it is raised.
    sign(2).setAlphaValue(0.2);
    world->runFor(0.5);
    EXPECT_EQ(alpha(2), 1.0);
    // Touring wins over Mission Control.
    world->defaultCenter.post(SpaceManager::tourWillStart);
    sign(1).setAlphaValue(0.5);
    world->runFor(0.5);
    EXPECT_EQ(alpha(1), 0.5);
    // Swipe labels off win over everything: every sign forced to 0.
    prefs.setShowSignInSwipeMode(false);
    // The active sign is raised too, because this rule forces it to 0 as well, unlike ordinary
    // priming.
    sign(0).setAlphaValue(0.9);
    world->runFor(0.5);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(alpha(i), 0) << i;
}

// Only the active desktop's sign can be dismissed, and a change of desktop forgets it: so a
// dismissed sign is always one in view, which priming leaves alone in any case.
TEST_F(LabelsTest, PrimingLeavesSignsAloneWhileAllAreShownAndADismissedSignDown) {
    start();
    makeSigns(3);
    signs->showAll();
    world->runFor(0.5);
    // Set after the signs were raised, so a priming tick is the one thing left that could change
    // it. Two ticks pass and it stays.
    sign(1).setAlphaValue(0.5);
    world->runFor(1.0);
    EXPECT_EQ(alpha(1), 0.5);
    signs->hideAll();
    // Long enough for the fade to 0 to end and for a later tick to bring the swipe opacity back.
    world->runFor(1.0);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);

    // A sign the pointer dismissed stays down through the priming ticks that follow.
    sign(0).setAlphaValue(0.5);
    world->desktop.pointer = {720, 450};
    world->events.movePointer({720, 450});
    ASSERT_EQ(signs->dismissedSpaceIDs(), (std::set<std::uint64_t>{world->desktop.activeSpace()}));
    // Four ticks, during which the dismissed sign stays at 0 and the others keep the swipe
    // opacity.
    world->runFor(2.0);
    EXPECT_EQ(alpha(0), 0);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);
    EXPECT_DOUBLE_EQ(alpha(2), 0.78);
}

TEST_F(LabelsTest, ClosingMissionControlReturnsTheOthersToTheSwipeOpacityAndOpeningClearsDismissals) {
    start();
    makeSigns(3);
    // A sign at opacity 0 cannot be dismissed, so it has to be made visible before the pointer
    // arrives.
    sign(0).setAlphaValue(0.5);
    world->desktop.pointer = {720, 450};
    world->events.movePointer({720, 450});
    ASSERT_EQ(signs->dismissedSpaceIDs().size(), 1u);
    world->missionControl.open();
    world->runFor(0.3);
    EXPECT_TRUE(signs->dismissedSpaceIDs().empty());
    world->missionControl.close();
    world->runFor(0.3);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);
    EXPECT_DOUBLE_EQ(alpha(2), 0.78);
    EXPECT_EQ(alpha(0), 0);
}

// Show all --------------------------------------------------------------------------------------

TEST_F(LabelsTest, ShowAllRaisesOthersAfterHalfASecondAndHidesThemFifteenSecondsLater) {
    start();
    makeSigns(3);
    // Counted from start(), the call comes at 1.1 seconds. Hiding is then due at 16.1 and its fade
    // ends at 16.45, just before the tick at 16.5 that would otherwise disturb the measurement.
    world->runFor(0.1);  // between priming ticks, so that none lands on the hide
    sign(0).setAlphaValue(0.6);
    double t0 = world->now();
    signs->showAll();
    EXPECT_TRUE(signs->isShowing());
    EXPECT_EQ(alpha(0), 0);
    // The active sign's window behaviour differs while all signs are shown and returns to 324 when
    // that ends.
    EXPECT_EQ(sign(0).collectionBehavior(), 72u);
    world->runFor(0.49);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);
    world->runFor(0.01);
    EXPECT_EQ(alpha(1), 1.0);
    EXPECT_EQ(alpha(2), 1.0);
    EXPECT_EQ(alpha(0), 0);
    // Stops a microsecond before the deadline and then crosses it, which pins the limit to fifteen
    // seconds after the call and not after the raise.
    world->runFor(t0 + 15.0 - world->now() - 1e-6);
    EXPECT_TRUE(signs->isShowing());
    EXPECT_EQ(alpha(1), 1.0);
    world->runFor(1e-6);
    EXPECT_FALSE(signs->isShowing());
    EXPECT_EQ(sign(0).collectionBehavior(), 324u);
    world->runFor(0.175);
    // Half of the 0.35 second fade has passed, so the opacity is about half of 1.0.
    EXPECT_NEAR(alpha(1), 0.5, 0.03);
    world->runFor(0.175);
    EXPECT_EQ(alpha(1), 0);
    EXPECT_EQ(alpha(2), 0);
    world->runFor(0.5);  // the next priming tick brings the swipe opacity back
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);
}

TEST_F(LabelsTest, ASecondShowAllRestartsTheFifteenSeconds) {
    start();
    makeSigns(2);
    signs->showAll();
    world->runFor(10.0);
    signs->showAll();
    // By now 24.9 seconds have passed since the first call. Its deadline went by at 15, so the
    // second call must have cancelled it.
    world->runFor(14.9);
    EXPECT_TRUE(signs->isShowing());
    EXPECT_EQ(alpha(1), 1.0);
    world->runFor(0.1);
    EXPECT_FALSE(signs->isShowing());
}

TEST_F(LabelsTest, ShowAllDoesNothingInMissionControlOrWhenSwitchedOff) {
    start();
    makeSigns(2);
    PreferencesStore::shared().setShowSignAfterSelection(false);
    signs->showAll();
    EXPECT_FALSE(signs->isShowing());
    // Switched back on so that Mission Control is the sole reason for the next refusal.
    PreferencesStore::shared().setShowSignAfterSelection(true);
    world->missionControl.open();
    world->runFor(0.3);
    signs->showAll();
    EXPECT_FALSE(signs->isShowing());
}

TEST_F(LabelsTest, RaiseAfterAHideInTheMeantimeDoesNothing) {
    start();
    makeSigns(2);
    signs->showAll();
    world->runFor(0.2);
    signs->hideAll();
    world->runFor(0.3);
    // The raise was due at this very moment. A priming tick falls here too and may set 0.78, so
    // the check asks for less than 1.0 and not for an exact value.
    EXPECT_LT(alpha(1), 1.0);
}

// Arrival ---------------------------------------------------------------------------------------

TEST_F(LabelsTest, ArrivedDesktopsPrimedSignFadesOutInHalfASecond) {
    start();
    makeSigns(3);
    ASSERT_DOUBLE_EQ(alpha(1), 0.78);
    goTo(1);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);  // the fade starts on the next turn
    // Desktop 0 stood at 0 while it was active. It takes the swipe opacity as soon as it is left,
    // ready for the way back.
    EXPECT_DOUBLE_EQ(alpha(0), 0.78);
    EXPECT_DOUBLE_EQ(alpha(2), 0.78);
    world->runFor(0.25);
    // Halfway through the half second: 0.78 * 0.5 = 0.39.
    EXPECT_NEAR(alpha(1), 0.39, 0.02);
    world->runFor(0.25);
    EXPECT_EQ(alpha(1), 0);
    EXPECT_DOUBLE_EQ(alpha(0), 0.78);
}

TEST_F(LabelsTest, ArrivingWhileAllAreShownHidesThemWithoutAnArrivalFade) {
    start();
    makeSigns(3);
    signs->showAll();
    world->runFor(0.5);
    goTo(1);
    EXPECT_FALSE(signs->isShowing());
    // The others take the swipe opacity; the arrived one keeps fading with the rest (0.35 s).
    EXPECT_DOUBLE_EQ(alpha(2), 0.78);
    world->runFor(0.35);
    // An arrival fade would take half a second, so being at 0 after 0.35 shows that the shorter
    // fade of hiding was at work.
    EXPECT_EQ(alpha(1), 0);
}

TEST_F(LabelsTest, ArrivalWithSwipeLabelsOffSetsOthersToZeroAndDoesNotFade) {
    start();
    makeSigns(3);
    PreferencesStore::shared().setShowSignInSwipeMode(false);
    // A value that neither an arrival nor a tick sets, so the test can see who touches the sign
    // and when.
    sign(1).setAlphaValue(0.6);
    goTo(1);
    EXPECT_EQ(alpha(0), 0);
    EXPECT_EQ(alpha(2), 0);
    world->queue.runUntilIdle();
    EXPECT_DOUBLE_EQ(alpha(1), 0.6);  // no fade was scheduled; the next tick forces it to 0
    world->runFor(0.5);
    EXPECT_EQ(alpha(1), 0);
}

// Pointer ---------------------------------------------------------------------------------------

TEST_F(LabelsTest, PointingAtTheVisibleActiveSignDismissesItAboveFiveHundredths) {
    start();
    makeSigns(2);
    auto centre = platform::Point{sign(0).frame().midX(), sign(0).frame().midY()};
    // Exactly at the limit, which does not count as visible enough: the pointer is on the sign,
    // yet nothing is dismissed or faded.
    sign(0).setAlphaValue(0.05);
    world->events.movePointer(centre);
    EXPECT_TRUE(signs->dismissedSpaceIDs().empty());
    world->runFor(0.3);
    EXPECT_DOUBLE_EQ(alpha(0), 0.05);

    sign(0).setAlphaValue(0.06);
    // Away from the sign first: a raised opacity alone must not dismiss it, the pointer has to be
    // on it.
    world->events.movePointer({0, 0});
    EXPECT_TRUE(signs->dismissedSpaceIDs().empty());
    world->events.movePointer(centre);
    EXPECT_EQ(signs->dismissedSpaceIDs(), (std::set<std::uint64_t>{ids[0]}));
    world->runFor(0.15);
    // Halfway through a 0.3 second fade from 0.06.
    EXPECT_NEAR(alpha(0), 0.03, 0.005);
    world->runFor(0.15);
    EXPECT_EQ(alpha(0), 0);
}

TEST_F(LabelsTest, PointingFollowsTheActiveDesktopAndForgetsASignThatWasReleased) {
    start();
    makeSigns(3);
    world->events.movePointer({0, 0});  // at rest on desktop 0
    goTo(1);
    world->runFor(1.0);
    sign(1).setAlphaValue(0.5);
    // Both signs are centred on the same screen and so overlap under the pointer. Just the active
    // desktop's sign may be dismissed.
    sign(0).setAlphaValue(0.5);
    world->events.movePointer({sign(1).frame().midX(), sign(1).frame().midY()});
    EXPECT_EQ(signs->dismissedSpaceIDs(), (std::set<std::uint64_t>{ids[1]}));

    // A full-screen Space's sign (the switch to it clears the dismissal), then released by the
    // next list change while that Space stays active: the pointer finds no sign to test.
    auto id = world->desktop.addSpace(0, 4).id;
    SpaceManager::shared().reload();
    world->desktop.makeCurrent(id, false);
    SpaceManager::shared().reload();
    ASSERT_NE(signs->signFor(id), nullptr);
    // Copied while the sign exists, so that the pointer can later go to the place where it used to
    // be.
    auto frame = signs->signFor(id)->frame();
    world->events.movePointer({0, 0});
    world->desktop.addSpace(0);
    SpaceManager::shared().reload();
    ASSERT_EQ(signs->signFor(id), nullptr);
    world->events.movePointer({frame.midX(), frame.midY()});
    EXPECT_TRUE(signs->dismissedSpaceIDs().empty());
}

TEST_F(LabelsTest, PointingAtAnySignWhileAllAreShownHidesThemAll) {
    start();
    makeSigns(3);
    signs->showAll();
    world->runFor(0.5);
    // Outside the signs, so moving the pointer alone does not end the showing.
    world->events.movePointer({5, 5});
    EXPECT_TRUE(signs->isShowing());
    // Just inside the corner of a sign whose desktop is not active. While all are shown, any sign
    // counts and not only the active one.
    world->events.movePointer({sign(1).frame().x + 1, sign(1).frame().y + 1});
    EXPECT_FALSE(signs->isShowing());
    world->runFor(0.35);
    EXPECT_EQ(alpha(1), 0);
    EXPECT_EQ(alpha(2), 0);
}

TEST_F(LabelsTest, PointerIsIgnoredInMissionControl) {
    start();
    makeSigns(2);
    world->missionControl.open();
    world->runFor(0.3);
    // Well above the limit for dismissal, so Mission Control is what keeps the pointer from having
    // an effect.
    sign(0).setAlphaValue(0.9);
    world->events.movePointer({720, 450});
    EXPECT_TRUE(signs->dismissedSpaceIDs().empty());
}

// Swipes ----------------------------------------------------------------------------------------

TEST_F(LabelsTest, SwipeTowardsADesktopWithoutASignMakesOneOnTheDestinationOnly) {
    start();
    calls().clear();
    signs->handleSwipeBegan(true);
    auto* w = signs->signFor(ids[1]);
    ASSERT_NE(w, nullptr);
    EXPECT_DOUBLE_EQ(w->alphaValue(), 0.78);
    auto n = std::to_string(w->windowNumber());
    // A new window starts on the desktop in view. It is added to the destination first and then
    // taken off desktop 0, so it ends on the destination alone.
    EXPECT_EQ(calls(), (std::vector<std::string>{"add " + n + " [" + std::to_string(ids[1]) + "]",
                                                 "remove " + n + " [" + std::to_string(ids[0]) + "]"}));
    EXPECT_EQ(simSpaces(1), (std::set<std::uint64_t>{ids[1]}));
    // Already at the swipe opacity, but not to be seen until the swipe brings its desktop into
    // view.
    EXPECT_FALSE(world->desktop.isVisible(*world->desktop.findWindow(w->windowNumber())));
    EXPECT_EQ(alpha(0), 0);
}

// Without a place among the ordinary desktops for the active Space (no registry entry, or a
// full-screen Space) a swipe start still sets the other signs' opacity but creates no sign.
TEST_F(LabelsTest, WithoutAPlaceForTheActiveSpaceASwipeCreatesNoSign) {
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "an active full-screen Space" : "no registry entry for the active Space");
        signs.reset();
        resetContext();
        world = std::make_unique<sim::World>();
        ids.clear();
        start();
        goTo(2);
        // The gap at desktop 1 is needed: a swipe to the right from desktop 0 would create a sign
        // there, so a wrongly computed destination would show.
        goTo(0);  // signs for desktops 0 and 2; desktop 1 has none
        auto& m = SpaceManager::shared();
        if (fullScreen) {
            auto id = world->desktop.addSpace(0, 4).id;
            world->desktop.makeCurrent(id, false);
            m.reload();
        } else {
            // Keeps the list as it is but names an active Space that no entry has.
            m.update(m.spaces(), 999);
        }
        world->queue.runUntilIdle();
        // Counted after the switch, because the full-screen Space has been given a sign of its own
        // by now.
        auto before = signs->windows().size();
        for (bool right : {true, false}) {
            SCOPED_TRACE(right ? "right" : "left");
            // Lowered again in each round, and the clock stands still, so 0.78 can come from the
            // swipe alone and not from a tick.
            sign(2).setAlphaValue(0.2);
            signs->handleSwipeBegan(right);
            EXPECT_EQ(signs->windows().size(), before);
            EXPECT_EQ(signs->signFor(ids[1]), nullptr);
            EXPECT_DOUBLE_EQ(alpha(2), 0.78) << "another desktop's sign gets the swipe opacity";
        }
    }
}

TEST_F(LabelsTest, ADesktopChangeToASpaceMissingFromTheRegistryMakesNoFlash) {
    start();
    makeSigns(3);
    ASSERT_DOUBLE_EQ(alpha(1), 0.78);
    auto& m = SpaceManager::shared();
    m.update(m.spaces(), 999);
    // Time enough for an arrival fade or a stray raise to show. The opacities and the number of
    // signs must come out unchanged.
    world->runFor(1.0);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);
    EXPECT_DOUBLE_EQ(alpha(2), 0.78);
    EXPECT_EQ(signs->windows().size(), 3u);
}

TEST_F(LabelsTest, SwipeSetsTheOthersAtOnceStoppingFadesAndCreatesNothingPastTheEnds) {
    start();
    makeSigns(3);
    signs->showAll();
    world->runFor(0.5);
    signs->hideAll();  // fading to 0
    // Well inside the 0.35 second fade, so the signs are on their way down when the swipe begins.
    world->runFor(0.1);
    signs->handleSwipeBegan(false);  // desktop 0 is the first: no destination
    EXPECT_EQ(signs->windows().size(), 3u);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);
    // A fade that was still running would pull the signs to 0 in this time.
    world->runFor(0.5);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);
    EXPECT_DOUBLE_EQ(alpha(2), 0.78);
}

TEST_F(LabelsTest, SwipesAreIgnoredDuringTheTourAndWithSwipeLabelsOff) {
    start();
    world->defaultCenter.post(SpaceManager::tourWillStart);
    signs->handleSwipeBegan(true);
    EXPECT_EQ(signs->windows().size(), 1u);
    // The tour has to end first, or it would go on being the reason why swipes are ignored and the
    // preference would not be tested.
    world->defaultCenter.post(SpaceManager::tourDidEnd);
    PreferencesStore::shared().setShowSignInSwipeMode(false);
    signs->handleSwipeBegan(true);
    EXPECT_EQ(signs->windows().size(), 1u);
}

TEST_F(LabelsTest, SwipeCancelsAPendingArrivalFade) {
    start();
    makeSigns(2);
    goTo(1);
    // Comes before the queue has run. The arrival fade is waiting for its next turn, and this is
    // the moment when it can still be called off.
    signs->handleSwipeBegan(false);
    world->runFor(1.0);
    EXPECT_DOUBLE_EQ(alpha(1), 0.78);  // the arrived sign was never faded
}

// Tour ------------------------------------------------------------------------------------------

TEST_F(LabelsTest, TourHidesEverySignAndShowsTheOverlay) {
    start();
    makeSigns(3);
    world->defaultCenter.post(SpaceManager::tourWillStart);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(alpha(i), 0);
    // A change of desktop during the tour must neither prime the other signs nor start an arrival
    // fade. The second that follows also covers two ticks.
    goTo(1);
    world->runFor(1.0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(alpha(i), 0);
    auto* overlay = signs->tourOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    // Centred on the screen: (1440 - 520) / 2 = 460 and (900 - 96) / 2 = 402.
    EXPECT_EQ(overlay->frame(), (Rect{460, 402, 520, 96}));
    EXPECT_EQ(overlay->level(), 25);
    EXPECT_EQ(overlay->collectionBehavior(), 81u);
    EXPECT_TRUE(overlay->ignoresMouseEvents());
    // The overlay has to stay in view while the tour moves from desktop to desktop, unlike a sign,
    // which is bound to one.
    for (auto id : ids) {
        world->desktop.makeCurrent(id, false);
        EXPECT_TRUE(world->desktop.isVisible(*world->desktop.findWindow(overlay->windowNumber())));
    }
}

TEST_F(LabelsTest, OverlayFadesInAndOutAndIsThenOrderedOut) {
    start();
    world->defaultCenter.post(SpaceManager::tourWillStart);
    auto* overlay = signs->tourOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->alphaValue(), 0);
    EXPECT_TRUE(overlay->isVisible());
    world->runFor(0.1);
    // The fade-in lasts 0.2 seconds, so half the time gives half the opacity.
    EXPECT_NEAR(overlay->alphaValue(), 0.5, 1e-9);
    world->runFor(0.1);
    EXPECT_EQ(overlay->alphaValue(), 1.0);
    world->defaultCenter.post(SpaceManager::tourWillStart);
    EXPECT_EQ(signs->tourOverlayWindow(), overlay);  // no second one
    // The controller lets go of the overlay as soon as the tour ends, while the window is still
    // fading. From there on the number is the way to find it.
    int number = overlay->windowNumber();
    world->defaultCenter.post(SpaceManager::tourDidEnd);
    EXPECT_EQ(signs->tourOverlayWindow(), nullptr);
    auto* fading = world->windowHost.window(number);
    ASSERT_NE(fading, nullptr);
    world->runFor(0.125);
    // One frame at 60 a second is 1/60 of the 0.25 second fade-out's time, which moves the opacity
    // by 1/15.
    EXPECT_NEAR(fading->alphaValue(), 0.5, 1.0 / 15);  // within one frame
    EXPECT_TRUE(fading->isVisible());
    world->runFor(0.125);
    EXPECT_EQ(world->windowHost.window(number), nullptr);  // ordered out and released
    world->defaultCenter.post(SpaceManager::tourDidEnd);   // nothing to hide
}

TEST_F(LabelsTest, ATourStartDuringTheFadeOutMakesANewOverlay) {
    start();
    world->defaultCenter.post(SpaceManager::tourWillStart);
    world->runFor(0.2);
    int first = signs->tourOverlayWindow()->windowNumber();
    world->defaultCenter.post(SpaceManager::tourDidEnd);
    // Partway through the 0.25 second fade-out, so the old overlay still exists when the new tour
    // begins.
    world->runFor(0.1);
    world->defaultCenter.post(SpaceManager::tourWillStart);
    ASSERT_NE(signs->tourOverlayWindow(), nullptr);
    EXPECT_NE(signs->tourOverlayWindow()->windowNumber(), first);
    world->runFor(0.2);
    // 0.3 seconds after its tour ended the first overlay has finished fading and is gone. The new
    // start neither revived it nor kept it from being released.
    EXPECT_EQ(world->windowHost.window(first), nullptr);
    EXPECT_EQ(signs->tourOverlayWindow()->alphaValue(), 1.0);
}

TEST_F(LabelsTest, WorkLeftBehindDoesNothingOnceTheControllerIsGone) {
    start();
    makeSigns(2);
    signs->showAll();
    goTo(1);
    // Releases the controller with work still waiting: the fades, the priming timer and what
    // showAll() and the arrival have queued.
    signs.reset();
    // Longer than the fifteen seconds of showing all, so whatever was left behind comes due while
    // the world is still running.
    world->runFor(20.0);
    SUCCEED();  // sanitizer builds catch any touch of the released controller
}

}  // namespace
