// The desktop contract: the same checks on the simulated desktop and on a real X11 desktop, so
// the program meets one desktop whichever backend carries it.

#include <gtest/gtest.h>

#include "X11Desk.h"
#include "platform/Events.h"
#include "platform/NotificationCenter.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace x11test {
namespace {

using platform::Value;

// One Space copied out of the nested value the server returns, as plain fields the tests can index
// and compare.
struct SpaceRow {
    std::uint64_t id;
    std::string uuid;
    std::int64_t type;
};

// Lists the Spaces of the only display, in the server's order, so index 0 is the first desktop.
// With no display, or more than one, the list comes back empty and the callers' check for four
// entries stops the test. The display identifier is written only when exactly one display was
// found.
std::vector<SpaceRow> spacesOf(platform::WindowServer& server, std::string* display = nullptr) {
    std::vector<SpaceRow> out;
    auto displays = server.copyManagedDisplaySpaces(server.mainConnectionID());
    auto* list = displays.asArray();
    if (!list || list->size() != 1) return out;
    if (display) *display = *(*list)[0]["Display Identifier"].asString();
    // A missing id becomes 0 and a missing type -1, both values that the first test rejects.
    for (auto& s : *(*list)[0]["Spaces"].asArray())
        out.push_back({s["ManagedSpaceID"].asUInt64().value_or(0), *s["uuid"].asString(), s["type"].asInt64().value_or(-1)});
    return out;
}

// Each test acts from outside through the desk and watches the result through the services, so its
// body holds nothing particular to one backend.
class DesktopContract : public ContractTest {
protected:
    void SetUp() override {
        ContractTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own function, so it
        // has to be asked about here before the services are used.
        if (IsSkipped() || HasFatalFailure()) return;
        server = services.windowServer;
    }

    std::uint64_t active() { return server->getActiveSpace(server->mainConnectionID()); }

    // Posts a whole gesture as three events: began, changed, ended. All three carry the same
    // progress and velocity. A positive progress goes towards the next desktop, a negative one
    // towards the previous.
    void swipe(double progress, double velocity) {
        namespace dk = platform::dockswipe;
        for (auto phase : {dk::phaseBegan, dk::phaseChanged, dk::phaseEnded}) {
            platform::CGEvent e;
            e.setIntegerValueField(dk::fieldEventClass, dk::dockControlClass);
            e.setIntegerValueField(dk::fieldGestureKind, dk::swipeKind);
            e.setIntegerValueField(dk::fieldPhase, phase);
            e.setDoubleValueField(dk::fieldProgress, progress);
            e.setIntegerValueField(dk::fieldAxis, dk::horizontalAxis);
            e.setDoubleValueField(dk::fieldVelocityX, velocity);
            services.events->post(e, platform::cgevent::tapLocationSession);
        }
    }

    platform::WindowServer* server = nullptr;
};

TEST_P(DesktopContract, DesktopsAreOneDisplaysOrdinarySpacesWithDistinctUUIDs) {
    auto spaces = spacesOf(*server);
    ASSERT_EQ(spaces.size(), 4u);
    std::set<std::string> uuids;
    std::set<std::uint64_t> ids;
    // Repeats are found by counting: two equal uuids or ids would leave their set with fewer than
    // four members.
    for (auto& s : spaces) {
        EXPECT_EQ(s.type, 0);
        EXPECT_NE(s.id, 0u);
        EXPECT_FALSE(s.uuid.empty());
        uuids.insert(s.uuid);
        ids.insert(s.id);
    }
    EXPECT_EQ(uuids.size(), 4u);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(active(), spaces[0].id);
}

TEST_P(DesktopContract, AnOutsideSwitchIsFollowedAndAnnounced) {
    auto spaces = spacesOf(*server);
    ASSERT_EQ(spaces.size(), 4u);
    int announced = 0;
    // The observer writes to the counter by reference, so the counter is declared first and
    // outlives the observation. The waits below ask for an exact count, not just a new active
    // Space.
    auto observation = services.workspace->notificationCenter().addObserver(
        std::string(platform::notifications::activeSpaceDidChange), [&] { ++announced; });
    desk->outsideSwitch(2);
    EXPECT_TRUE(desk->waitFor([&] { return active() == spaces[2].id && announced == 1; }, 3))
        << "active " << active() << ", announced " << announced;
    desk->outsideSwitch(1);
    EXPECT_TRUE(desk->waitFor([&] { return active() == spaces[1].id && announced == 2; }, 3));
}

TEST_P(DesktopContract, ADirectSwitchLandsOnTheDesktopAsked) {
    std::string display;
    auto spaces = spacesOf(*server, &display);
    ASSERT_EQ(spaces.size(), 4u);
    server->managedDisplaySetCurrentSpace(server->mainConnectionID(), display, spaces[3].id);
    EXPECT_TRUE(desk->waitFor([&] { return active() == spaces[3].id; }, 3));
    // A Space that does not exist changes nothing.
    server->managedDisplaySetCurrentSpace(server->mainConnectionID(), display, 999);
    // The right Space is active already, so there is nothing to wait for; a wrong switch gets a
    // tenth of a second to show itself.
    desk->runFor(0.1);
    EXPECT_EQ(active(), spaces[3].id);
}

// Desktops are counted from 0 here. Equal values in from and landsOn mean the swipe must leave the
// desktop where it was.
struct SwipeCase {
    const char* what;
    int from;
    double progress;
    double velocity;
    int landsOn;
};

// Progress or velocity can each carry a swipe. From desktop 1, a progress of 0.1 with velocity 120
// lands on 2, while 0.3 with velocity 0 stays on 1. At either end even 0.9 moves nothing.
TEST_P(DesktopContract, PostedDockSwipesMoveToTheNeighbourByTheDocksRules) {
    auto spaces = spacesOf(*server);
    ASSERT_EQ(spaces.size(), 4u);
    const SwipeCase cases[] = {
        {"past half towards the next", 0, 0.8, 0, 1},
        {"past half towards the previous", 2, -0.8, 0, 1},
        {"a fling", 1, 0.1, 120, 2},
        {"a backwards fling", 1, -0.1, -120, 0},
        {"short of half springs back", 1, 0.3, 0, 1},
        {"nothing before the first", 0, -0.9, 0, 0},
        {"nothing after the last", 3, 0.9, 0, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        desk->outsideSwitch(c.from);
        // Every case first brings the desktop to its own start, since the case before it may have
        // ended elsewhere. Swiping before the switch has arrived would start from the wrong
        // neighbour.
        ASSERT_TRUE(desk->waitFor([&] { return active() == spaces[static_cast<std::size_t>(c.from)].id; }, 3));
        swipe(c.progress, c.velocity);
        auto target = spaces[static_cast<std::size_t>(c.landsOn)].id;
        EXPECT_TRUE(desk->waitFor([&] { return active() == target; }, 3));
        // A swipe that moves nothing must still move nothing after the slide's time.
        desk->runFor(platform::DockSwitcher::slideSeconds + 0.1);
        EXPECT_EQ(active(), target);
    }
}

TEST_P(DesktopContract, TheGlobalClickMonitorHearsAClickOutsideTheProgram) {
    int clicks = 0;
    auto monitor = services.events->addGlobalMonitor(platform::nsevent::maskFor(platform::nsevent::leftMouseDown),
                                                     [&](const platform::InputEvent& e) {
                                                         if (e.type == platform::nsevent::leftMouseDown) ++clicks;
                                                     });
    desk->outsideClick();
    EXPECT_TRUE(desk->waitFor([&] { return clicks == 1; }, 3));
    // Dropping the handle is what ends the monitoring, so the second click must leave the count at
    // 1.
    monitor.reset();
    desk->outsideClick();
    desk->runFor(0.2);
    EXPECT_EQ(clicks, 1) << "a removed monitor heard a click";
}

TEST_P(DesktopContract, TrustIsAnsweredAndAnEventTapExists) {
    if (!services.accessibility->isProcessTrusted()) GTEST_SKIP() << "this desktop does not trust the process";
    auto tap = services.events->tapCreate(platform::cgevent::tapLocationSession, 0, 1, platform::cgevent::maskAllEvents,
                                          [](std::uint32_t, const platform::CGEvent&) {});
    ASSERT_TRUE(tap);
    services.events->tapEnable(*tap, true);
    EXPECT_TRUE(tap->isEnabled());
}

// Every test above runs once per backend. The parameter is also the suffix of the test's name, so
// a failure shows which backend broke the contract.
INSTANTIATE_TEST_SUITE_P(Backends, DesktopContract, testing::Values("sim", "x11"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace x11test
