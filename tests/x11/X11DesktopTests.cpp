// What only a real X11 desktop has: slot uuids kept on the root window and in the config
// directory, names published for the window manager's pager, the pointer sampled, the window
// list of managed windows, the screens as Qt sees them.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "X11Desk.h"

namespace x11test {
namespace {

class X11Desktop : public testing::Test {
protected:
    void SetUp() override {
        if (!privateDesktop()) GTEST_SKIP() << "no private X desktop (run under scripts/x11-desktop)";
        resetDesktop(4);
        config = temporary.path().toStdString();
    }
    std::unique_ptr<X11Desk> open() {
        auto desk = std::make_unique<X11Desk>(config);
        EXPECT_TRUE(desk->backend) << "no usable window manager";
        return desk;
    }
    static platform::x11::X11WindowServer& server(X11Desk& d) { return d.backend->windowServer; }

    QTemporaryDir temporary;
    std::string config;
};

TEST_F(X11Desktop, SlotUUIDsSurviveARestartANewSessionAndARemovedLastDesktop) {
    std::vector<std::string> first;
    {
        auto desk = open();
        ASSERT_TRUE(desk->backend);
        first = server(*desk).desktopSlots();
        ASSERT_EQ(first.size(), 4u);
    }
    {
        SCOPED_TRACE("a restart of the program");
        auto desk = open();
        ASSERT_TRUE(desk->backend);
        EXPECT_EQ(server(*desk).desktopSlots(), first);

        SCOPED_TRACE("the last desktop removed and added back");
        run("wmctrl", {"-n", "3"});
        ASSERT_TRUE(desk->waitFor([&] { return server(*desk).desktopCount() == 3; }, 3));
        run("wmctrl", {"-n", "4"});
        ASSERT_TRUE(desk->waitFor([&] { return server(*desk).desktopCount() == 4; }, 3));
        EXPECT_EQ(server(*desk).desktopSlots(), first);
        auto displays = server(*desk).copyManagedDisplaySpaces(0);
        auto& spaces = *(*displays.asArray())[0]["Spaces"].asArray();
        EXPECT_EQ(*spaces[3]["uuid"].asString(), first[3]);

        SCOPED_TRACE("a fifth desktop is new");
        run("wmctrl", {"-n", "5"});
        ASSERT_TRUE(desk->waitFor([&] { return server(*desk).desktopCount() == 5; }, 3));
        auto slotList = server(*desk).desktopSlots();
        ASSERT_EQ(slotList.size(), 5u);
        EXPECT_TRUE(std::find(first.begin(), first.end(), slotList[4]) == first.end());
        first = slotList;
    }
    {
        SCOPED_TRACE("a new X session: nothing on the root, the config directory remembers");
        resetDesktop(4);
        auto desk = open();
        ASSERT_TRUE(desk->backend);
        EXPECT_EQ(server(*desk).desktopSlots(), first);
    }
}

TEST_F(X11Desktop, AChosenNameIsPublishedAndAnUnnamedDesktopKeepsTheWindowManagersName) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    auto& s = server(*desk);
    auto wmNames = s.desktopNames();
    ASSERT_GE(wmNames.size(), 4u);
    auto slotList = s.desktopSlots();

    s.setChosenNames({{slotList[1], "Mail \xE2\x9C\x89"}});
    auto named = wmNames;
    named[1] = "Mail \xE2\x9C\x89";
    EXPECT_EQ(s.desktopNames(), named);

    SCOPED_TRACE("after a restart the name stays and clearing it brings back the window manager's");
    desk.reset();
    desk = open();
    ASSERT_TRUE(desk->backend);
    EXPECT_EQ(server(*desk).desktopNames(), named);
    server(*desk).setChosenNames({});
    EXPECT_EQ(server(*desk).desktopNames(), wmNames);

    SCOPED_TRACE("a named last desktop removed and added back shows its name again");
    server(*desk).setChosenNames({{slotList[3], "Music"}});
    run("wmctrl", {"-n", "3"});
    ASSERT_TRUE(desk->waitFor([&] { return server(*desk).desktopCount() == 3; }, 3));
    run("wmctrl", {"-n", "4"});
    ASSERT_TRUE(desk->waitFor([&] { return server(*desk).desktopCount() == 4; }, 3));
    desk->runFor(0.1);
    auto names = server(*desk).desktopNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[3], "Music");
    server(*desk).setChosenNames({});
}

TEST_F(X11Desktop, AWarpedPointerIsSeenByTheSampling) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    std::vector<platform::Point> seen;
    auto monitor = desk->backend->events.addGlobalMonitor(platform::nsevent::maskMouseMoved,
                                                          [&](const platform::InputEvent& e) { seen.push_back(e.location); });
    EXPECT_TRUE(desk->backend->events.samplingPointer());
    run("xdotool", {"mousemove", "300", "200"});
    auto height = QGuiApplication::primaryScreen()->geometry().height();
    // Qt's y down from the top is y up from the bottom of the primary screen.
    EXPECT_TRUE(desk->waitFor([&] { return !seen.empty() && seen.back().x == 300 && seen.back().y == height - 200; }, 3));
    monitor.reset();
    EXPECT_FALSE(desk->backend->events.samplingPointer());
}

TEST_F(X11Desktop, APointerAtRestIsSampledRarelyUntilItMovesAgain) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    auto& events = desk->backend->events;
    events.pointerSampling = {50, 400, 4};
    run("xdotool", {"mousemove", "100", "100"});
    std::vector<platform::Point> seen;
    auto monitor = events.addGlobalMonitor(platform::nsevent::maskMouseMoved,
                                           [&](const platform::InputEvent& e) { seen.push_back(e.location); });
    EXPECT_EQ(events.pointerSampleInterval(), 50);
    EXPECT_TRUE(desk->waitFor([&] { return events.pointerSampleInterval() == 400; }, 3)) << "never rested";
    run("xdotool", {"mousemove", "320", "240"});
    auto height = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_TRUE(desk->waitFor([&] { return !seen.empty() && seen.back().x == 320 && seen.back().y == height - 240; }, 3));
    EXPECT_EQ(events.pointerSampleInterval(), 50);
}

TEST_F(X11Desktop, TheWindowListHoldsManagedWindowsWithOwnerAndBounds) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    QWidget window;
    window.setWindowTitle("contract window");
    window.resize(320, 240);
    window.show();
    auto id = static_cast<std::int64_t>(window.winId());
    std::optional<platform::WindowInfo> found;
    auto listed = [&] {
        auto list = server(*desk).copyWindowListInfo(platform::windowlist::optionOnScreenOnly, 0);
        found.reset();
        if (list)
            for (auto& w : *list)
                if (w.number == id) found = w;
        return found.has_value();
    };
    ASSERT_TRUE(desk->waitFor(listed, 3)) << "the window never showed in _NET_CLIENT_LIST_STACKING";
    ASSERT_TRUE(found->ownerName && found->bounds);
    EXPECT_FALSE(found->ownerName->empty());
    EXPECT_EQ(found->bounds->width, 320.0);
    EXPECT_EQ(found->bounds->height, 240.0);
    // On another desktop it is not on screen.
    desk->outsideSwitch(2);
    ASSERT_TRUE(desk->waitFor([&] { return server(*desk).currentIndex() == 2u; }, 3));
    EXPECT_TRUE(desk->waitFor([&] { return !listed(); }, 3));
}

TEST_F(X11Desktop, ScreensAreQtsInLogicalPixelsWithThePrimaryAtTheOrigin) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    auto geometry = QGuiApplication::primaryScreen()->geometry();
    auto main = desk->backend->screens.mainScreenFrame();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->x, 0);
    EXPECT_EQ(main->y, 0);
    EXPECT_EQ(main->width, geometry.width());
    EXPECT_EQ(main->height, geometry.height());
    EXPECT_EQ(desk->backend->screens.currentMainScreenFrame(), main);
    ASSERT_FALSE(desk->backend->screens.screenFrames().empty());
    EXPECT_EQ(desk->backend->screens.screenFrames().front().width, geometry.width());
}

TEST_F(X11Desktop, AMissingCurrentDesktopIsTheFirstUntilTheWindowManagerSetsIt) {
    // As mutter starts: the desktops announced, no current desktop on the root.
    ASSERT_EQ(run("xprop", {"-root", "-remove", "_NET_CURRENT_DESKTOP"}), 0);
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    EXPECT_EQ(server(*desk).currentIndex(), 0u);
    EXPECT_EQ(server(*desk).getActiveSpace(0), platform::x11::X11WindowServer::spaceID(0));
    desk->outsideSwitch(2);
    EXPECT_TRUE(desk->waitFor([&] { return server(*desk).currentIndex() == 2u; }, 5));
}

}  // namespace
}  // namespace x11test
