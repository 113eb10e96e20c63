// The swipe watcher's tap handler runs for every input event: ns per event for an event it
// rejects and for the events of a gesture.

#include <benchmark/benchmark.h>

#include "AppContext.h"
#include "SwipeWatcher.h"
#include "platform/Events.h"
#include "platform/sim/World.h"

namespace {

// Keeps the tap's callback so that the benchmark calls it the way the system does.
class CapturingEvents : public platform::Events {
public:
    struct Tap : platform::EventTap {
        bool isEnabled() const override { return true; }
    };
    void post(platform::CGEvent, int) override {}
    std::shared_ptr<platform::EventTap> tapCreate(int, int, int, std::uint64_t, TapCallback callback) override {
        this->callback = std::move(callback);
        return std::make_shared<Tap>();
    }
    void tapEnable(platform::EventTap&, bool) override {}
    platform::EventMonitor addGlobalMonitor(std::uint64_t, GlobalHandler) override { return {}; }
    platform::EventMonitor addLocalMonitor(std::uint64_t, LocalHandler) override { return {}; }
    platform::Point mouseLocation() const override { return {}; }
    TapCallback callback;
};

struct Rig {
    Rig() {
        auto services = world.services();
        services.events = &events;
        context = std::make_unique<zonelet::AppContext>(services);
        watcher.onSwipeBegan = [this](bool) { ++reports; };
        watcher.start();
    }
    sim::World world;
    CapturingEvents events;
    std::unique_ptr<zonelet::AppContext> context;
    zonelet::SwipeWatcher watcher;
    int reports = 0;
};

platform::CGEvent gestureEvent(std::int64_t phase) {
    platform::CGEvent e;
    e.setIntegerValueField(55, 30);
    e.setIntegerValueField(110, 23);
    e.setIntegerValueField(132, phase);
    e.setDoubleValueField(124, 0.4);
    e.setIntegerValueField(123, 1);
    e.setDoubleValueField(129, 3.0);
    e.setDoubleValueField(130, 3.0);
    e.setIntegerValueField(41, 0);
    return e;
}

// A pointer move from the hardware, with a handful of fields as real events carry.
void BM_NonGestureEvent(benchmark::State& state) {
    Rig rig;
    platform::CGEvent e;
    e.type = 5;
    for (int f : {0, 1, 2, 3, 7, 8}) e.setIntegerValueField(f, f);
    e.setIntegerValueField(41, 0);
    e.setIntegerValueField(55, 5);
    for (auto _ : state) rig.events.callback(e.type, e);
    benchmark::DoNotOptimize(rig.reports);
}
BENCHMARK(BM_NonGestureEvent);

// A changed event of a gesture already reported: the bulk of a swipe's events.
void BM_GestureChangedEvent(benchmark::State& state) {
    Rig rig;
    auto began = gestureEvent(1);
    rig.events.callback(30, began);
    auto changed = gestureEvent(2);
    for (auto _ : state) rig.events.callback(30, changed);
    if (rig.reports != 0) state.SkipWithError("reported synchronously");
}
BENCHMARK(BM_GestureChangedEvent);

// A posted gesture event (field 41 set): rejected like any other event.
void BM_PostedGestureEvent(benchmark::State& state) {
    Rig rig;
    auto posted = gestureEvent(2);
    posted.setIntegerValueField(41, 4242);
    for (auto _ : state) rig.events.callback(30, posted);
}
BENCHMARK(BM_PostedGestureEvent);

// The first event of a gesture (one main-queue block, run here too) and its end.
void BM_GestureBeganAndEnded(benchmark::State& state) {
    Rig rig;
    auto began = gestureEvent(1);
    auto ended = gestureEvent(4);
    for (auto _ : state) {
        rig.events.callback(30, began);
        rig.events.callback(30, ended);
        rig.world.queue.runUntilIdle();
    }
    if (rig.reports != static_cast<int>(state.iterations())) state.SkipWithError("reports missing");
}
BENCHMARK(BM_GestureBeganAndEnded);

}  // namespace
