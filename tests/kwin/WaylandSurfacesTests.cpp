// SPDX-License-Identifier: GPL-3.0-or-later
// Labels as layer surfaces: which part of a label goes on which output, the corner sensor's news
// reaching the pointer monitors, and, on a real compositor with a layer shell (under
// scripts/kwin-desktop), the surfaces a label gets as it is shown, moves between desktops and fades.

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "platform/Window.h"
#include "platform/wayland/CornerSensor.h"
#include "platform/wayland/LayerShellWindowHost.h"
#include "platform/wayland/XwaylandDesktop.h"
#include "platform/wayland/WaylandConnection.h"

using namespace platform::wayland;

namespace {

TEST(WaylandSurfaces, ALabelIsCutAlongTheOutputsItCovers) {
    std::vector<std::unique_ptr<Output>> outputs;
    for (QRect frame : {QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080), QRect()}) {
        auto o = std::make_unique<Output>();
        o->frame = frame;
        outputs.push_back(std::move(o));
    }
    struct Case {
        const char* what;
        QRect frame;
        std::vector<std::pair<QRect, QRect>> parts;  // on the output, in the frame
    };
    const Case cases[] = {
        {"inside the first", {105, 247, 1070, 306}, {{{105, 247, 1070, 306}, {0, 0, 1070, 306}}}},
        {"across both", {1180, 100, 200, 50}, {{{1180, 100, 100, 50}, {0, 0, 100, 50}}, {{0, 100, 100, 50}, {100, 0, 100, 50}}}},
        {"on the second only, below the first's bottom", {1300, 900, 100, 100}, {{{20, 900, 100, 100}, {0, 0, 100, 100}}}},
        {"off every output", {-500, -500, 100, 100}, {}},
    };
    for (auto& c : cases) {
        auto parts = partsOn(outputs, c.frame);
        ASSERT_EQ(parts.size(), c.parts.size()) << c.what;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].onOutput, c.parts[i].first) << c.what;
            EXPECT_EQ(parts[i].inFrame, c.parts[i].second) << c.what;
        }
    }
}

TEST(WaylandSurfaces, OnlyBorderlessWindowsThatIgnoreTheMouseAreLayerSurfaces) {
    platform::Window label(nullptr, {0, 0, 10, 10});
    EXPECT_FALSE(drawnAsLayerSurface(label));
    label.setIgnoresMouseEvents(true);
    EXPECT_TRUE(drawnAsLayerSurface(label));
    platform::Window titled(nullptr, {0, 0, 10, 10}, platform::stylemask::titled);
    titled.setIgnoresMouseEvents(true);
    EXPECT_FALSE(drawnAsLayerSurface(titled));
}

// Events that hear nothing by themselves; `move` plays one of their own moves.
struct QuietEvents : platform::Events {
    int globalsAdded = 0;
    std::vector<GlobalHandler> handlers;
    platform::Point at{500, 500};
    void move(platform::Point to) {
        at = to;
        for (auto& h : handlers) h({platform::nsevent::mouseMoved, to, 0, {}, 0});
    }
    void post(platform::CGEvent, int) override {}
    std::shared_ptr<platform::EventTap> tapCreate(int, int, int, std::uint64_t, TapCallback) override { return {}; }
    void tapEnable(platform::EventTap&, bool) override {}
    platform::EventMonitor addGlobalMonitor(std::uint64_t, GlobalHandler handler) override {
        ++globalsAdded;
        handlers.push_back(std::move(handler));
        return platform::EventMonitor([] {});
    }
    platform::EventMonitor addLocalMonitor(std::uint64_t, LocalHandler) override { return {}; }
    platform::Point mouseLocation() const override { return at; }
};

TEST(WaylandSurfaces, TheSensorsPointerReachesTheMoveMonitorsOnly) {
    QuietEvents quiet;
    SensedEvents events(quiet);
    std::vector<platform::Point> moves;
    int keys = 0;
    auto moveMonitor = events.addGlobalMonitor(platform::nsevent::maskMouseMoved,
                                               [&](const platform::InputEvent& e) { moves.push_back(e.location); });
    auto keyMonitor = events.addGlobalMonitor(platform::nsevent::maskKeyDown, [&](const platform::InputEvent&) { ++keys; });
    EXPECT_EQ(quiet.globalsAdded, 2);
    events.pointerSensedAt({0, 800});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].x, 0);
    EXPECT_EQ(moves[0].y, 800);
    EXPECT_EQ(keys, 0);
    moveMonitor.reset();
    events.pointerSensedAt({16, 784});
    EXPECT_EQ(moves.size(), 1u);
}

// On Xwayland without a layer shell (mutter) the corner is an X window: when the pointer leaves
// it for a Wayland window, Xwayland's pointer stays at the corner and no X move says otherwise.
// Each arrival after a leave reaches the move monitors as a move into the corner, each leave as
// one out of its zone, so that the hot corner opens on every arrival, not on the first only.
// X moves that still say the corner after a leave (as when the pointer comes back to another X
// window) are no arrival, nor is an enter the sensor is told of away from it.
TEST(WaylandSurfaces, EveryArrivalAtTheXwaylandCornerAfterALeaveIsAMoveIntoTheCorner) {
    struct MainScreen : platform::Screens {
        std::vector<platform::Rect> screenFrames() const override { return {{0, 0, 1280, 800}}; }
        std::optional<platform::Rect> mainScreenFrame() const override { return platform::Rect{0, 0, 1280, 800}; }
    };
    struct X11Desktop : platform::DesktopBackend {
        QuietEvents& events;
        explicit X11Desktop(QuietEvents& e) : events(e) {}
        MainScreen screens;
        void fill(platform::Services& s) override {
            s.events = &events;
            s.screens = &screens;
        }
    };
    QuietEvents x;
    XwaylandCornerDesktop desktop(std::make_unique<X11Desktop>(x));
    platform::Services services;
    desktop.fill(services);
    ASSERT_NE(services.events, nullptr);
    std::vector<platform::Point> moves;
    auto monitor = services.events->addGlobalMonitor(platform::nsevent::maskMouseMoved,
                                                     [&](const platform::InputEvent& e) { moves.push_back(e.location); });
    // Within the hot corner's zone of the main screen's top-left corner (y up: 800 is the top).
    auto inCorner = [](platform::Point p) { return p.x <= 5 && p.y >= 800 - 5; };
    auto& sensor = desktop.sensor();
    for (int arrival = 0; arrival < 3; ++arrival) {
        SCOPED_TRACE("arrival " + std::to_string(arrival + 1));
        QCursor::setPos(1, 1);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&sensor, &enter);
        x.move({1, 799});
        ASSERT_FALSE(moves.empty()) << "the arrival was no move";
        EXPECT_TRUE(inCorner(moves.back())) << moves.back().x << "," << moves.back().y;
        std::size_t before = moves.size();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&sensor, &leave);
        ASSERT_GT(moves.size(), before) << "the leave was no move";
        EXPECT_FALSE(inCorner(moves.back())) << moves.back().x << "," << moves.back().y;
        before = moves.size();
        x.move({1, 799});
        EXPECT_EQ(moves.size(), before) << "an X move where Xwayland left the pointer counted";
        // The pointer over an X window again: its moves count.
        x.move({640, 200});
        ASSERT_EQ(moves.size(), before + 1);
        EXPECT_FALSE(inCorner(moves.back()));
    }
    // Xwayland has the pointer enter the sensor on its way back from a Wayland window to an X
    // window elsewhere (the status bar at the top right): that is no arrival.
    std::size_t before = moves.size();
    QCursor::setPos(1236, 12);
    QEnterEvent onTheWay(QPointF(0, 0), QPointF(0, 0), QPointF(0, 0));
    QCoreApplication::sendEvent(&sensor, &onTheWay);
    EXPECT_EQ(moves.size(), before) << "an enter away from the sensor counted as an arrival";
}

// The corner comes from the sensor alone: the X11 side is not asked to follow the pointer.
TEST(WaylandSurfaces, ACornerMonitorHearsTheSensorAndAsksTheInnerEventsForNothing) {
    QuietEvents quiet;
    SensedEvents events(quiet);
    std::vector<platform::Point> moves;
    auto corner = events.addCornerMonitor([&](const platform::InputEvent& e) { moves.push_back(e.location); });
    EXPECT_EQ(quiet.globalsAdded, 0);
    events.pointerSensedAt({0, 800});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].y, 800);
    corner.reset();
    events.pointerSensedAt({16, 784});
    EXPECT_EQ(moves.size(), 1u);
}

// The inner host: numbers and Spaces, no windows of its own.
struct KeeperHost : platform::WindowHost, platform::x11::WindowSpaces {
    int next = 1;
    std::map<int, std::set<std::uint64_t>> spaces;
    int attach(platform::Window&) override { return next++; }
    void detach(platform::Window& w) override { spaces.erase(w.windowNumber()); }
    void changed(platform::Window&, Change) override {}
    bool addToSpaces(int n, const std::vector<std::uint64_t>& s) override {
        spaces[n].insert(s.begin(), s.end());
        return true;
    }
    bool removeFromSpaces(int n, const std::vector<std::uint64_t>& s) override {
        for (auto x : s) spaces[n].erase(x);
        return true;
    }
    std::optional<std::vector<std::uint64_t>> spacesOf(int n) const override {
        auto it = spaces.find(n);
        if (it == spaces.end()) return std::vector<std::uint64_t>{};
        return std::vector<std::uint64_t>(it->second.begin(), it->second.end());
    }
};

class LayerSurfaces : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland compositor (run under scripts/kwin-desktop)";
        std::string why;
        connection = WaylandConnection::open(&why);
        if (!connection) GTEST_SKIP() << why;
        LayerShellWindowHost::Options o;
        o.inner = &keeper;
        o.spaces = &keeper;
        o.currentSpace = [this] { return current; };
        o.qtFrame = [](const platform::Window& w) {
            auto f = w.frame();
            return QRect(int(f.x), int(f.y), int(f.width), int(f.height));
        };
        host = std::make_unique<LayerShellWindowHost>(*connection, std::move(o));
    }
    // Until the compositor has answered everything sent so far.
    void settle() {
        connection->roundtrip();
        connection->roundtrip();
    }
    std::shared_ptr<platform::Window> label(std::uint64_t space) {
        auto w = std::make_shared<platform::Window>(host.get(), platform::Rect{105, 247, 1070, 306});
        w->setIgnoresMouseEvents(true);
        auto* view = new QWidget;
        view->setStyleSheet("background: #336699");
        w->setContentView(view);
        host->addToSpaces(w->windowNumber(), {space});
        return w;
    }

    KeeperHost keeper;
    std::optional<std::uint64_t> current = 1;
    std::unique_ptr<WaylandConnection> connection;
    std::unique_ptr<LayerShellWindowHost> host;
};

TEST_F(LayerSurfaces, ALabelShowsAsOneConfiguredSurfaceOnItsDesktopOnly) {
    auto w = label(1);
    EXPECT_TRUE(host->surfacesOf(w->windowNumber()).empty()) << "not ordered front yet";
    w->orderFront();
    auto surfaces = host->surfacesOf(w->windowNumber());
    ASSERT_EQ(surfaces.size(), 1u);
    settle();
    EXPECT_TRUE(surfaces[0]->isConfigured());
    EXPECT_GE(surfaces[0]->framesSent(), 1);
    EXPECT_EQ(surfaces[0]->rect(), QRect(105, 247, 1070, 306));

    current = 2;
    host->currentDesktopChanged();
    EXPECT_TRUE(host->surfacesOf(w->windowNumber()).empty());
    current = 1;
    host->currentDesktopChanged();
    EXPECT_EQ(host->surfacesOf(w->windowNumber()).size(), 1u);
}

TEST_F(LayerSurfaces, AFadeRedrawsTheSurfaceAndAtZeroItGoes) {
    auto w = label(1);
    w->orderFront();
    settle();
    auto* surface = host->surfacesOf(w->windowNumber()).at(0);
    int frames = surface->framesSent();
    w->setAlphaValue(0.5);
    ASSERT_EQ(host->surfacesOf(w->windowNumber()).size(), 1u);
    EXPECT_EQ(host->surfacesOf(w->windowNumber())[0], surface) << "the same surface, drawn again";
    EXPECT_GT(surface->framesSent(), frames);
    w->setAlphaValue(0);
    EXPECT_TRUE(host->surfacesOf(w->windowNumber()).empty());
}

TEST_F(LayerSurfaces, AWindowThatTakesTheMouseIsNoLayerSurface) {
    auto w = label(1);
    w->setIgnoresMouseEvents(false);
    w->orderFront();
    EXPECT_TRUE(host->surfacesOf(w->windowNumber()).empty());
}

}  // namespace
