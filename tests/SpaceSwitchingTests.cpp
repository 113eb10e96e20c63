// Switching desktops: the two swipe shapes, their pauses, the direct path without trust, and
// the direct path for a desktop on another display.

#include <cmath>
#include <limits>

#include "PreferencesStore.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "platform/Events.h"

namespace {

using zonelet::SpaceManager;

// Drives the shared SpaceManager inside a simulated world and checks what comes out: posted
// gesture events with their simulated times, window server calls, log lines and the desktop that
// ends up active. A test lays out displays, starts recording, asks for a switch and then runs the
// world's queue forward, since swipes are posted from that queue and not from the call itself.
// Recording must start before the switch, because earlier events are not captured. With trust a
// switch within one display becomes swipes; without trust, or for another display, it becomes one
// direct call to the window server.
struct Posted {
    double time;
    platform::CGEvent event;
};

class SpaceSwitchingTest : public testing_support::SimTest {
protected:
    // The observer belongs to the current world, so a test that builds a new world has to call
    // this again. Events are appended to what posted_ already holds.
    void recordPosts() {
        world->events.postObserver = [this](const platform::CGEvent& e) {
            posted_.push_back({world->now(), e});
        };
    }
    // Every call reloads the registry. A test that has put a special state in with update() must
    // therefore keep the reference it got earlier, as another call here would replace that state.
    SpaceManager& manager() {
        context();
        auto& m = SpaceManager::shared();
        m.reload();
        return m;
    }
    // The index is zero-based and runs over the ordinary desktops of all displays in one list;
    // at() throws when it is out of range. It goes through manager(), so it reloads too.
    zonelet::SpaceInfo ordinary(std::size_t i) { return manager().ordinarySpaces().at(i); }
    void setInstant(bool on) {
        context();
        zonelet::PreferencesStore::shared().setInstantMenuSwitch(on);
    }
    std::uint64_t desktopID(std::size_t i) const { return world->desktop.ordinaryDesktops().at(i).id; }

    std::vector<Posted> posted_;
};

// 2 to the power -149 is the smallest positive float. A double holds it exactly, so it survives
// the trip to float and back without turning into zero.
const double kTiny = std::ldexp(1.0, -149);

// Field number, whether it is a double, and the value, in the order the system expects them.
using FieldRow = std::tuple<int, bool, double>;
// The one velocity fills both 129 and 130. Whole numbers travel as double and are cast back in
// expectFields, which loses nothing at this size.
std::vector<FieldRow> swipeFields(std::int64_t phase, double progress, double velocity) {
    return {{55, false, 30}, {110, false, 23},     {132, false, double(phase)}, {124, true, progress},
            {123, false, 1}, {129, true, velocity}, {130, true, velocity},       {41, false, 4242}};
}

// Compares by position, so a right field in the wrong place fails. The size is asserted first
// because the loop indexes both lists; a failed assertion leaves only this helper, and the calling
// test goes on.
void expectFields(const platform::CGEvent& e, const std::vector<FieldRow>& want, const std::string& where) {
    ASSERT_EQ(e.fields.size(), want.size()) << where;
    for (std::size_t i = 0; i < want.size(); ++i) {
        auto [number, isDouble, value] = want[i];
        auto& f = e.fields[i];
        EXPECT_EQ(f.number, number) << where << " field " << i;
        EXPECT_EQ(f.isDouble, isDouble) << where << " field " << number;
        if (isDouble)
            EXPECT_EQ(f.real, value) << where << " field " << number;  // bit-exact values
        else
            EXPECT_EQ(f.integer, static_cast<std::int64_t>(value)) << where << " field " << number;
    }
}

TEST_F(SpaceSwitchingTest, AnimatedSwipeHasTenEventsInOrderWithExactFieldsAndTimes) {
    addDisplay(3);
    // Starting on the middle desktop of three leaves room on both sides, so the negative progress
    // below really shows the direction.
    world->desktop.makeCurrent(desktopID(1), false);
    recordPosts();
    manager().switchTo(ordinary(0));  // one to the left
    EXPECT_TRUE(posted_.empty()) << "the first swipe runs on the next turn of the queue";
    world->runFor(1);
    ASSERT_EQ(posted_.size(), 10u);
    expectFields(posted_[0].event, swipeFields(1, -0.001, -0.5), "began");
    EXPECT_EQ(posted_[0].time, 0.0);
    for (int i = 1; i <= 8; ++i) {
        // Progress grows by an eighth per event: -0.125 at i = 1 and -1.0 at i = 8. Eighths are
        // exact in binary, so the strict comparison holds. The ending event repeats -1.0 and
        // differs in its phase and time.
        expectFields(posted_[i].event, swipeFields(2, -i / 8.0, -1.5), "changed " + std::to_string(i));
        EXPECT_DOUBLE_EQ(posted_[i].time, i * 0.018);
    }
    expectFields(posted_[9].event, swipeFields(4, -1.0, -1.5), "ended");
    EXPECT_DOUBLE_EQ(posted_[9].time, 9 * 0.018);
    EXPECT_EQ(world->desktop.activeSpace(), desktopID(0)) << "the Dock followed the swipe";
}

TEST_F(SpaceSwitchingTest, InstantSwipeIsThreeEventsAtOnceWithTheSmallestFloat) {
    addDisplay(2);
    setInstant(true);
    recordPosts();
    manager().switchTo(ordinary(1));
    // Draining the queue is enough here: all three events carry time 0, so the clock need not be
    // moved on by a set amount.
    world->queue.runUntilIdle();
    ASSERT_EQ(posted_.size(), 3u);
    std::int64_t phases[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        expectFields(posted_[i].event, swipeFields(phases[i], kTiny, 400.0), "event " + std::to_string(i));
        EXPECT_EQ(posted_[i].time, 0.0);
    }
    double progress = posted_[0].event.doubleValueField(124);
    EXPECT_EQ(progress, 1.401298464324817e-45);
    // Narrowing must give the smallest denormal and not zero, or the swipe would lose its
    // direction.
    EXPECT_EQ(static_cast<float>(progress), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(world->desktop.activeSpace(), desktopID(1)) << "a fling moves at once";
}

struct PauseCase {
    bool instant;
    std::size_t from, to;
    // Measured from the start of one swipe to the start of the next. Animated swipes start at 0,
    // 0.22 and 0.44 s; each lasts 9 × 0.018 = 0.162 s, which leaves 0.058 s between them.
    double pause;
    std::size_t eventsPerSwipe;
    double sign;
};

TEST_F(SpaceSwitchingTest, SwipesFollowEachOtherAtTheSettingsPause) {
    for (auto c : {PauseCase{false, 0, 3, 0.22, 10, 1.0}, PauseCase{true, 3, 0, 0.05, 3, -1.0}}) {
        // A fresh world puts the clock back to 0, so both cases can use the same time arithmetic.
        // The context is reset after it, and the events of the previous case are cleared.
        world = std::make_unique<sim::World>();
        resetContext();
        posted_.clear();
        addDisplay(4);
        world->desktop.makeCurrent(desktopID(c.from), false);
        setInstant(c.instant);
        recordPosts();
        manager().switchTo(ordinary(c.to));
        world->runFor(3);
        SCOPED_TRACE(c.instant ? "instant" : "animated");
        // Desktops 0 and 3 are three steps apart in either direction, giving 3 × 10 = 30 animated
        // events or 3 × 3 = 9 instant ones.
        ASSERT_EQ(posted_.size(), 3 * c.eventsPerSwipe);
        for (std::size_t swipe = 0; swipe < 3; ++swipe) {
            auto& first = posted_[swipe * c.eventsPerSwipe];
            EXPECT_EQ(first.event.integerValueField(132), 1);
            EXPECT_DOUBLE_EQ(first.time, double(swipe) * c.pause);
            // Only the sign is compared, because the two shapes open with progress of different
            // size.
            EXPECT_EQ(std::signbit(first.event.doubleValueField(124)), c.sign < 0);
            EXPECT_EQ(first.event.doubleValueField(129), c.sign * (c.instant ? 400.0 : 0.5));
            auto& last = posted_[swipe * c.eventsPerSwipe + c.eventsPerSwipe - 1];
            EXPECT_EQ(last.event.integerValueField(132), 4);
            // The third animated swipe ends at 0.44 + 0.162 = 0.602 s, well inside the 3 s run; an
            // instant swipe ends at the moment it starts.
            EXPECT_DOUBLE_EQ(last.time, double(swipe) * c.pause + (c.instant ? 0.0 : 9 * 0.018));
        }
        EXPECT_EQ(world->desktop.activeSpace(), desktopID(c.to));
    }
}

TEST_F(SpaceSwitchingTest, TheSettingIsReadWhenTheSwitchIsAsked) {
    addDisplay(3);
    recordPosts();
    auto target = ordinary(2);
    manager().switchTo(target);
    setInstant(true);  // too late for the switch already asked
    world->runFor(2);
    // Two steps at ten events each. Had the later setting been used, there would be 2 × 3 = 6.
    EXPECT_EQ(posted_.size(), 20u);
}

TEST_F(SpaceSwitchingTest, TheActiveDesktopAsTargetDoesNothing) {
    addDisplay(3);
    recordPosts();
    // The first desktop is the active one after addDisplay, so this asks for a distance of zero.
    manager().switchTo(ordinary(0));
    world->runFor(2);
    EXPECT_TRUE(posted_.empty());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(SpaceSwitchingTest, ATargetOutsideTheRegistryDoesNothingWithTrust) {
    addDisplay(2);
    recordPosts();
    manager().switchTo({999, "nowhere", "no display", 0});
    // This Space does exist in the simulated system, unlike 999, but its type 4 keeps it out of
    // the ordinary desktops. Neither target may fall back to the direct path while there is trust.
    auto fullScreen = world->desktop.addSpace(0, 4).id;
    manager().switchTo({fullScreen, "fs", "", 4});  // not an ordinary desktop
    world->runFor(2);
    EXPECT_TRUE(posted_.empty());
    EXPECT_TRUE(world->windowServer.calls.empty());
}

TEST_F(SpaceSwitchingTest, AnActiveSpaceMissingFromTheRegistryDoesNothingWithTrust) {
    addDisplay(3);
    recordPosts();
    // The reference is held because calling manager() again after update() would reload and wipe
    // out the made-up active Space.
    auto& m = manager();
    auto target = m.ordinarySpaces().at(2);
    m.update(m.spaces(), 999);  // the window server names an active Space the list lacks
    m.switchTo(target);
    world->runFor(2);
    EXPECT_TRUE(posted_.empty());
    EXPECT_TRUE(world->windowServer.calls.empty());
    EXPECT_EQ(world->desktop.activeSpace(), desktopID(0));
}

TEST_F(SpaceSwitchingTest, FullScreenSpacesBetweenDesktopsDoNotCount) {
    world->desktop.addDisplay("Display", 1440, 900);
    world->desktop.addSpace(0);
    world->desktop.addSpace(0, 4);
    world->desktop.addSpace(0);
    recordPosts();
    // The target is the third Space of the display but the second ordinary one. Counting the
    // full-screen Space would give two swipes and 20 events.
    manager().switchTo(ordinary(1));
    world->runFor(2);
    EXPECT_EQ(posted_.size(), 10u) << "one swipe";
    EXPECT_EQ(world->desktop.activeSpace(), desktopID(1));
}

// Two displays with two desktops each: indices 0 and 1 are on the first, 2 and 3 on the second.
class TwoDisplays : public SpaceSwitchingTest {
protected:
    void SetUp() override {
        addDisplay(2);
        addDisplay(2);
    }
    std::string displayID(std::size_t i) const { return world->desktop.displays().at(i).identifier; }
};

TEST_F(TwoDisplays, WithinTheSecondDisplayTheDistanceIsCountedInTheOneList) {
    // Active and target are now both on the second display, at indices 2 and 3, so one swipe to
    // the right is enough and the window server is not called.
    world->desktop.makeCurrent(desktopID(2), false);
    recordPosts();
    manager().switchTo(ordinary(3));
    world->runFor(2);
    ASSERT_EQ(posted_.size(), 10u);
    EXPECT_GT(posted_[0].event.doubleValueField(124), 0);
    EXPECT_EQ(world->desktop.activeSpace(), desktopID(3));
    EXPECT_TRUE(world->windowServer.calls.empty());
}

TEST_F(TwoDisplays, ATargetOnAnotherDisplayIsReachedDirectlyEvenWithTrust) {
    recordPosts();
    auto target = ordinary(2);  // first desktop of the second display, two along the list
    manager().switchTo(target);
    world->runFor(2);
    EXPECT_TRUE(posted_.empty()) << "a swipe would stay on the first display";
    // One call although the target is two places along: the direct path names the target itself
    // and does not step towards it.
    ASSERT_EQ(world->windowServer.calls.size(), 1u);
    EXPECT_EQ(world->windowServer.calls[0], "set-current " + displayID(1) + " " + std::to_string(target.spaceID));
    EXPECT_EQ(logLines(), std::vector<std::string>{"[Zonelet] direct-switching to space " +
                                                   std::to_string(target.spaceID) + " (other display)"});
    EXPECT_EQ(world->desktop.activeSpace(), target.spaceID);
}

TEST_F(TwoDisplays, WithoutTrustTheWindowServerIsToldTheTargetsDisplay) {
    world->desktop.trusted = false;
    recordPosts();
    auto target = ordinary(3);
    manager().switchTo(target);
    // Checked before the queue runs: the direct call and its log line happen inside switchTo,
    // while a swipe would still be waiting.
    EXPECT_TRUE(posted_.empty());
    ASSERT_EQ(world->windowServer.calls.size(), 1u);
    EXPECT_EQ(world->windowServer.calls[0], "set-current " + displayID(1) + " " + std::to_string(target.spaceID));
    EXPECT_EQ(logLines(), std::vector<std::string>{"[Zonelet] direct-switching to space " +
                                                   std::to_string(target.spaceID) + " (no Accessibility)"});
    world->queue.runUntilIdle();
    EXPECT_EQ(world->desktop.activeSpace(), target.spaceID);
    EXPECT_EQ(world->workspaceCenter.postedNames().back(), "NSWorkspaceActiveSpaceDidChangeNotification");
}

TEST_F(SpaceSwitchingTest, TrustIsTestedOnEverySwitch) {
    addDisplay(3);
    world->desktop.trusted = false;
    recordPosts();
    manager().switchTo(ordinary(1));
    EXPECT_EQ(world->windowServer.calls.size(), 1u);
    world->queue.runUntilIdle();
    manager().reload();
    world->desktop.trusted = true;
    manager().switchTo(ordinary(2));
    world->runFor(2);
    EXPECT_EQ(world->windowServer.calls.size(), 1u);
    // Ten events mean one step, counted from the desktop the direct switch reached; from the first
    // desktop it would be 20.
    EXPECT_EQ(posted_.size(), 10u);
    EXPECT_EQ(world->desktop.activeSpace(), desktopID(2));
}

// The same kind of target does nothing with trust, where it must be an ordinary desktop. Without
// trust it only has to appear in the window server's list.
TEST_F(SpaceSwitchingTest, WithoutTrustANonOrdinarySpaceTheServerListsIsStillReached) {
    addDisplay(1);
    auto fullScreen = world->desktop.addSpace(0, 4).id;
    world->desktop.trusted = false;
    manager().switchTo({fullScreen, "fs", "", 4});
    EXPECT_EQ(world->windowServer.calls.size(), 1u);
}

// The window server's answer, shape by shape: what the direct path skips and what it finds.
TEST_F(SpaceSwitchingTest, DirectSwitchSkipsMalformedEntries) {
    using platform::Value;
    addDisplay(1);
    // Sets up the context and the registry before any answer is overridden. The loop then uses
    // shared() directly, so no reload reads the malformed answers.
    manager();
    world->desktop.trusted = false;
    auto space = [](Value id) { return Value(Value::Dictionary{{"ManagedSpaceID", std::move(id)}}); };
    auto display = [](Value id, Value spaces) {
        return Value(Value::Dictionary{{"Display Identifier", std::move(id)}, {"Spaces", std::move(spaces)}});
    };
    struct Case {
        const char* what;
        Value answer;
        // An empty list means the target was not found, and then no log line is expected either.
        std::vector<std::string> calls;
    };
    std::vector<Case> cases;
    cases.push_back({"not an array", Value(std::string("x")), {}});
    cases.push_back({"empty", Value(Value::Array{}), {}});
    cases.push_back({"display without a text identifier is skipped",
                     Value(Value::Array{display(Value(std::int64_t{7}), Value(Value::Array{space(Value(std::uint64_t{77}))})),
                                        display(Value(std::string("B")), Value(Value::Array{space(Value(std::uint64_t{77}))}))}),
                     {"set-current B 77"}});
    cases.push_back({"Spaces not an array of dictionaries is skipped",
                     Value(Value::Array{display(Value(std::string("A")), Value(Value::Array{Value(std::int64_t{77})})),
                                        display(Value(std::string("B")), Value(Value::Array{space(Value(std::uint64_t{77}))}))}),
                     {"set-current B 77"}});
    // The other cases match an unsigned 77; here text, a negative number and a dictionary holding
    // only id64 all fail to match.
    cases.push_back({"identifier of the wrong kind is skipped; id64 is not consulted",
                     Value(Value::Array{display(Value(std::string("A")),
                                                Value(Value::Array{space(Value(std::string("77"))), space(Value(std::int64_t{-77})),
                                                                   Value(Value::Dictionary{{"id64", Value(std::uint64_t{77})}})}))}),
                     {}});
    cases.push_back({"the first match wins",
                     Value(Value::Array{display(Value(std::string("A")), Value(Value::Array{space(Value(std::uint64_t{77}))})),
                                        display(Value(std::string("B")), Value(Value::Array{space(Value(std::uint64_t{77}))}))}),
                     {"set-current A 77"}});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        world->windowServer.calls.clear();
        // Log lines pile up over the cases, so only the growth is compared: one line for each call
        // made.
        auto logged = logLines().size();
        world->desktop.displaySpacesOverride = c.answer;
        SpaceManager::shared().switchTo({77, "u", "A", 0});
        EXPECT_EQ(world->windowServer.calls, c.calls);
        EXPECT_EQ(logLines().size() - logged, c.calls.size());
    }
}

TEST_F(SpaceSwitchingTest, PendingSwipesOfAGoneManagerDoNothing) {
    addDisplay(3);
    recordPosts();
    manager().switchTo(ordinary(2));
    // By 0.1 s six events are out, at 0 to 0.09 s. Four of the first swipe and all ten of the
    // second are still due.
    world->runFor(0.1);  // the first swipe is under way, the second still waits
    auto before = posted_.size();
    // The world and its queue live on while the context goes, so the waiting work still comes up
    // in the next run and must post nothing.
    resetContext();
    world->runFor(2);
    EXPECT_EQ(posted_.size(), before);
}

}  // namespace
