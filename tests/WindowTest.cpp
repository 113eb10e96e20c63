// Program windows on the simulated desktop: registration, ordering onto Spaces, the window
// server's calls and the window list acting on them.

#include <QPointer>
#include <QWidget>
#include <cmath>
#include <memory>

#include "SimFixture.h"
#include "platform/Window.h"

namespace {

using platform::Rect;
using platform::Value;
using platform::Window;

// Fixture whose windows register with world->windowHost, while the checks read them back through
// world->windowServer and world->desktop. A test can thus compare what a Window was told with what
// the simulated desktop holds.
class WindowTest : public testing_support::SimTest {
protected:
    std::shared_ptr<Window> make(Rect r = {100, 200, 300, 120}) {
        return std::make_shared<Window>(&world->windowHost, r);
    }
    // Gathers the ids into a set, so comparisons do not depend on the order in which the server
    // answers.
    std::set<std::uint64_t> spacesOf(const Window& w) {
        std::set<std::uint64_t> out;
        auto answer = world->windowServer.copySpacesForWindows(
            0, 7, Value(Value::Array{Value(std::int64_t{w.windowNumber()})}));
        for (auto& v : *answer.asArray()) out.insert(*v.asUInt64());
        return out;
    }
    // Keeps the desktop's own order, which lets the tests pick Spaces by index: d[0] is the first
    // ordinary desktop.
    std::vector<std::uint64_t> ids() {
        std::vector<std::uint64_t> out;
        for (auto& s : world->desktop.ordinaryDesktops()) out.push_back(s.id);
        return out;
    }
};

TEST_F(WindowTest, RegistersAsAProgramWindowAndLeavesWhenDestroyed) {
    addDisplay(2);
    auto w = make();
    ASSERT_NE(w->windowNumber(), 0);
    auto* sw = world->desktop.findWindow(w->windowNumber());
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->ownerName, "Zonelet");
    EXPECT_EQ(sw->bounds, (Rect{100, 200, 300, 120}));
    EXPECT_EQ(world->windowHost.window(w->windowNumber()), w.get());
    // The number is copied out first because w is null after reset, and the last two checks look
    // the window up by it.
    int number = w->windowNumber();
    w.reset();
    EXPECT_EQ(world->desktop.findWindow(number), nullptr);
    EXPECT_EQ(world->windowHost.window(number), nullptr);
}

TEST_F(WindowTest, OrderedFrontLandsOnTheActiveSpaceOnly) {
    addDisplay(3);
    auto d = ids();
    // With the second of three desktops current, a window that landed on the first by default
    // would fail here.
    world->desktop.makeCurrent(d[1], false);
    auto w = make();
    // Making a window registers it but puts it on no Space; membership starts with orderFront.
    EXPECT_TRUE(spacesOf(*w).empty());
    w->orderFront();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(spacesOf(*w), (std::set<std::uint64_t>{d[1]}));
    EXPECT_TRUE(world->desktop.isVisible(*world->desktop.findWindow(w->windowNumber())));
    world->desktop.makeCurrent(d[2], false);
    EXPECT_FALSE(world->desktop.isVisible(*world->desktop.findWindow(w->windowNumber())));
}

TEST_F(WindowTest, JoiningAllSpacesShowsEverywhere) {
    addDisplay(3);
    auto w = make();
    w->setCollectionBehavior(platform::collection::canJoinAllSpaces | platform::collection::stationary);
    w->orderFront();
    // One orderFront puts the window on all three Spaces, not just the active one, because the
    // behavior was set beforehand.
    EXPECT_EQ(spacesOf(*w).size(), 3u);
    for (auto id : ids()) {
        world->desktop.makeCurrent(id, false);
        EXPECT_TRUE(world->desktop.isVisible(*world->desktop.findWindow(w->windowNumber())));
    }
}

TEST_F(WindowTest, WindowServerCallsMoveItAndOrderOutTakesItOffEverySpace) {
    addDisplay(3);
    auto d = ids();
    auto w = make();
    w->orderFront();
    auto list = Value(Value::Array{Value(std::int64_t{w->windowNumber()})});
    // Adding before removing keeps the window on at least one Space throughout: {d[0]}, then
    // {d[0], d[2]}, then {d[2]}.
    world->windowServer.addWindowsToSpaces(0, list, Value(Value::Array{Value(d[2])}));
    world->windowServer.removeWindowsFromSpaces(0, list, Value(Value::Array{Value(d[0])}));
    EXPECT_EQ(spacesOf(*w), (std::set<std::uint64_t>{d[2]}));
    // Ordering out must also clear d[2], a Space the window got from the server call and not from
    // orderFront.
    w->orderOut();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(spacesOf(*w).empty());
}

TEST_F(WindowTest, WindowListShowsFrameLevelAndOpacityWhileVisible) {
    addDisplay(2);
    auto w = make();
    w->setLevel(platform::windowlevel::floating);
    w->setAlphaValue(0.5);
    // Queries the server afresh on each call, so the same lookup serves before and after
    // orderFront. It returns an empty optional when the window is not among those on screen.
    auto listed = [&] {
        auto list = world->windowServer.copyWindowListInfo(platform::windowlist::optionOnScreenOnly, 0);
        for (auto& e : list.value())
            if (e.number == w->windowNumber()) return std::optional<platform::WindowInfo>(e);
        return std::optional<platform::WindowInfo>();
    };
    EXPECT_FALSE(listed());
    w->orderFront();
    // Level and opacity were set before the window was shown and the frame after, so the list has
    // to reflect both earlier state and later changes.
    w->setFrame({10, 20, 30, 40});
    auto e = listed();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ownerName, "Zonelet");
    EXPECT_EQ(e->layer, 3);
    EXPECT_EQ(e->alpha, 0.5);
    EXPECT_EQ(e->bounds, (platform::Rect{10, 20, 30, 40}));
}

TEST_F(WindowTest, OwnsItsContentViewAndSizesItToTheFrame) {
    addDisplay(1);
    auto w = make({0, 0, 200, 80});
    // QPointer turns null when its widget is deleted, which is how the last check sees that the
    // window owned the view.
    QPointer<QWidget> view = new QWidget;
    w->setContentView(view);
    EXPECT_EQ(view->size(), QSize(200, 80));
    w->setFrame({5, 5, 320, 90}, true);
    EXPECT_EQ(view->size(), QSize(320, 90));
    // The old view has to be deleted within this call: no event loop runs before the check, so a
    // deferred deletion would leave the pointer set.
    w->setContentView(new QWidget);
    EXPECT_TRUE(view.isNull());
}

TEST_F(WindowTest, OpacityStaysWithinZeroAndOne) {
    addDisplay(1);
    auto w = make();
    struct Case {
        // Values outside the range move to the nearer end: 1.5 is kept as 1.0 and -0.2 as 0.0. NaN
        // compares false with both limits, so an ordinary clamp would let it through; it has to
        // become 0.0.
        double given, kept;
    } cases[] = {{0.4, 0.4}, {1.5, 1.0}, {-0.2, 0.0}, {std::nan(""), 0.0}};
    for (auto c : cases) {
        w->setAlphaValue(c.given);
        EXPECT_EQ(w->alphaValue(), c.kept) << c.given;
    }
}

TEST_F(WindowTest, ProcessActivityIsRecordedUntilItsTokenIsReleased) {
    // The activity lasts as long as the token, so the token is held in a local until the reset
    // below.
    auto token = world->processInfo.beginActivity(platform::activity::userInitiatedAllowingIdleSystemSleep, "why");
    ASSERT_EQ(world->processInfo.activities().size(), 1u);
    EXPECT_EQ(world->processInfo.activities()[0].options, 0x00EFFFFFu);
    EXPECT_TRUE(world->processInfo.activities()[0].isActive());
    token.reset();
    // Releasing the token ends the activity but leaves its record in the list, still at index 0.
    EXPECT_FALSE(world->processInfo.activities()[0].isActive());
}

}  // namespace
