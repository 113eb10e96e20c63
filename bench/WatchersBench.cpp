// The watchers' hot paths: Mission Control detection (every 0.3 s) and the hot-corner pointer
// handler (every pointer movement anywhere).

#include <benchmark/benchmark.h>

#include <memory>

#include "AppContext.h"
#include "HotCornerWatcher.h"
#include "MissionControlWatcher.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/sim/World.h"

namespace {

// Three screens and 200 on-screen windows, none of which is Mission Control, so every scan
// runs to the end: the worst case of each poll.
std::unique_ptr<sim::World> busyDesktop() {
    auto world = std::make_unique<sim::World>();
    auto& d = world->desktop;
    d.addDisplay("Main", 1440, 900);
    d.addDisplay("Side", 2560, 1440);
    d.addDisplay("Small", 1024, 768);
    for (std::size_t i = 0; i < 3; ++i) d.addSpace(i);
    const char* owners[] = {"Safari", "Mail", "Terminal", "Dock", "Finder"};
    for (int i = 0; i < 200; ++i) {
        // The Dock's own windows are small strips; the others are ordinary windows.
        bool dock = i % 5 == 3;
        auto& w = d.createWindow(owners[i % 5], {double(i % 40) * 10, double(i % 30) * 10,
                                                 dock ? 1000.0 : 900.0, dock ? 60.0 : 600.0});
        w.onScreen = true;
        w.allSpaces = true;
    }
    return world;
}

// The rule as one poll applies it: the screens' sizes asked afresh and the scan of the window
// list the simulated window server gave (the query itself is timed on its own below).
void BM_MissionControlRule_200Windows3Screens(benchmark::State& state) {
    auto world = busyDesktop();
    auto list = world->windowServer.copyWindowListInfo(0x11, 0);
    const platform::Screens& screens = world->screens;
    for (auto _ : state) benchmark::DoNotOptimize(zonelet::MissionControlWatcher::dockCoversAScreen(list, screens));
    if (zonelet::MissionControlWatcher::dockCoversAScreen(list, std::vector<platform::Size>{{1024, 768}}))
        state.SkipWithError("Mission Control found on a desktop without it");
}
BENCHMARK(BM_MissionControlRule_200Windows3Screens);

// The window-list query of the simulated window server: 200 on-screen windows.
void BM_MissionControlWindowListQuery_200Windows(benchmark::State& state) {
    auto world = busyDesktop();
    platform::WindowServer& server = world->windowServer;
    for (auto _ : state) benchmark::DoNotOptimize(server.copyWindowListInfo(0x11, 0));
    auto list = server.copyWindowListInfo(0x11, 0);
    if (!list || list->size() != 200)
        state.SkipWithError("the list does not hold the 200 windows");
}
BENCHMARK(BM_MissionControlWindowListQuery_200Windows);

// One whole poll: the window-list query of the simulated window server, the screens and the scan,
// driven by the watcher's own timer.
void BM_MissionControlPoll_200Windows3Screens(benchmark::State& state) {
    auto world = busyDesktop();
    zonelet::AppContext context(world->services());
    auto& watcher = zonelet::MissionControlWatcher::shared();
    watcher.start();
    world->runFor(0);
    for (auto _ : state) world->runFor(zonelet::MissionControlWatcher::pollInterval);
    if (watcher.isActive()) state.SkipWithError("Mission Control detected on a desktop without it");
}
BENCHMARK(BM_MissionControlPoll_200Windows3Screens);

// The hot-corner handler as the simulated system calls it for a movement outside the zone.
void BM_HotCornerPointerMove(benchmark::State& state) {
    sim::World world;
    world.desktop.addDisplay("Main", 1440, 900);
    zonelet::AppContext context(world.services());
    zonelet::HotCornerWatcher watcher;
    int approaches = 0;
    watcher.onApproach = [&] { ++approaches; };
    watcher.start();
    double x = 100;
    for (auto _ : state) {
        world.events.movePointer({x, 450});
        x = x > 1000 ? 100 : x + 1;
    }
    if (approaches != 0) state.SkipWithError("the corner fired outside the zone");
}
BENCHMARK(BM_HotCornerPointerMove);

// The handler called directly with a pointer outside the zone: the main screen and the zone test.
void BM_HotCornerHandler(benchmark::State& state) {
    sim::World world;
    world.desktop.addDisplay("Main", 1440, 900);
    zonelet::AppContext context(world.services());
    zonelet::HotCornerWatcher watcher;
    watcher.start();
    platform::Point p{100, 450};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        watcher.handleMouseMoved(p);
    }
    world.queue.runUntilIdle();
    if (!watcher.isArmed()) state.SkipWithError("the watcher disarmed outside the zone");
}
BENCHMARK(BM_HotCornerHandler);

// The baseline of the handler: its four comparisons, on values the compiler cannot see.
void BM_HotCornerZoneTest(benchmark::State& state) {
    platform::Rect main{0, 0, 1440, 900};
    platform::Point p{100, 450};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(main);
        benchmark::DoNotOptimize(zonelet::HotCornerWatcher::isInZone(p, main, 5.0));
    }
}
BENCHMARK(BM_HotCornerZoneTest);

}  // namespace
