// The label controller's hot paths: the priming tick (twice a second for the life of the
// program) and the pointer handler (every pointer movement anywhere).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AppContext.h"
#include "MissionControlWatcher.h"
#include "SpaceManager.h"
#include "SpaceSignWindowController.h"
#include "platform/Window.h"
#include "platform/sim/World.h"

namespace {

// The simulated desktop's window host, counting direct and animated opacity assignments.
class CountingWindowHost : public platform::WindowHost {
public:
    explicit CountingWindowHost(platform::WindowHost& host) : host_(host) {}
    int attach(platform::Window& window) override { return host_.attach(window); }
    void detach(platform::Window& window) override { host_.detach(window); }
    void changed(platform::Window& window, Change what) override {
        if (what == Change::alpha) ++alphaChanges;
        host_.changed(window, what);
    }
    long alphaChanges = 0;

private:
    platform::WindowHost& host_;
};

// One display with `n` desktops, each of which has its sign, at rest on the first desktop:
// every other sign already at the swipe opacity.
struct Labels {
    explicit Labels(int n) {
        world->desktop.addDisplay("Main", 1440, 900);
        for (int i = 0; i < n; ++i) world->desktop.addSpace(0);
        auto services = world->services();
        host = std::make_unique<CountingWindowHost>(*services.windows);
        services.windows = host.get();
        context = std::make_unique<zonelet::AppContext>(services);
        auto& manager = zonelet::SpaceManager::shared();
        manager.reload();
        zonelet::MissionControlWatcher::shared().start();
        signs = std::make_unique<zonelet::SpaceSignWindowController>();
        auto desktops = world->desktop.ordinaryDesktops();
        for (auto it = desktops.rbegin(); it != desktops.rend(); ++it) {
            world->desktop.makeCurrent(it->id, false);
            manager.reload();
        }
        world->runFor(1.0);
    }
    ~Labels() {
        signs.reset();
        context.reset();
    }
    std::unique_ptr<sim::World> world = std::make_unique<sim::World>();
    std::unique_ptr<CountingWindowHost> host;
    std::unique_ptr<zonelet::AppContext> context;
    std::unique_ptr<zonelet::SpaceSignWindowController> signs;
};

void BM_LabelPrimingTick_16SignsAtRest(benchmark::State& state) {
    Labels labels(16);
    if (labels.signs->windows().size() != 16) state.SkipWithError("not every desktop has its sign");
    auto before = labels.host->alphaChanges;
    for (auto _ : state) labels.signs->primeNonActiveSigns();
    if (labels.host->alphaChanges != before)
        state.SkipWithError("the priming tick assigned an opacity to a sign already at it");
}
BENCHMARK(BM_LabelPrimingTick_16SignsAtRest);

// At rest the active sign is invisible: the handler reads the pointer and tests one sign.
void BM_LabelPointerMove_AtRest(benchmark::State& state) {
    Labels labels(16);
    labels.world->desktop.pointer = {720, 450};
    for (auto _ : state) labels.signs->handleMouseMoved();
    if (!labels.signs->dismissedSpaceIDs().empty()) state.SkipWithError("an invisible sign was dismissed");
}
BENCHMARK(BM_LabelPointerMove_AtRest);

// While all are shown the handler tests every sign until the first hit; a pointer that misses
// them all is the worst case.
void BM_LabelPointerMove_AllShownMissingEvery(benchmark::State& state) {
    Labels labels(16);
    labels.signs->showAll();
    labels.world->desktop.pointer = {5, 5};
    for (auto _ : state) labels.signs->handleMouseMoved();
    if (!labels.signs->isShowing()) state.SkipWithError("the signs were hidden");
}
BENCHMARK(BM_LabelPointerMove_AllShownMissingEvery);

// The baselines: the frame test of one sign, and of all 16 signs, on frames and a pointer the
// compiler cannot see.
std::vector<platform::Rect> signFrames(Labels& labels) {
    std::vector<platform::Rect> frames;
    for (auto& [id, window] : labels.signs->windows()) frames.push_back(window->frame());
    return frames;
}

void BM_LabelOneFrameTest(benchmark::State& state) {
    Labels labels(16);
    auto frame = signFrames(labels).front();
    platform::Point p{720, 450};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(frame);
        benchmark::DoNotOptimize(frame.contains(p));
    }
}
BENCHMARK(BM_LabelOneFrameTest);

void BM_Label16FrameTests(benchmark::State& state) {
    Labels labels(16);
    auto frames = signFrames(labels);
    if (frames.size() != 16) state.SkipWithError("not every desktop has its sign");
    platform::Point p{5, 5};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        bool hit = false;
        for (auto& f : frames) {
            benchmark::DoNotOptimize(f);
            if (f.contains(p)) {
                hit = true;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_Label16FrameTests);

}  // namespace
