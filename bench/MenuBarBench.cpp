// The menu bar's hot paths: rebuilding the dropdown before it opens (16 desktops, one row
// widget each) and one status item refresh (on every desktop, name or settings change).

#include <benchmark/benchmark.h>

#include <memory>

#include "AppContext.h"
#include "MenuBarController.h"
#include "PreferencesStore.h"
#include "SpaceManager.h"
#include "platform/sim/World.h"

namespace {

// `n` desktops on one display; with `colours`, each has its stored colour record (a palette
// applied), as after the user picked colours.
struct MenuBarFixture {
    explicit MenuBarFixture(int n = 16, bool colours = false) {
        world.desktop.addDisplay("Main", 1440, 900);
        for (int i = 0; i < n; ++i) world.desktop.addSpace(0);
        context = std::make_unique<zonelet::AppContext>(world.services());
        zonelet::SpaceManager::shared().reload();
        if (colours) {
            auto& store = zonelet::PreferencesStore::shared();
            store.applyPalette(store.palettes().front());
        }
        controller = std::make_unique<zonelet::MenuBarController>();
    }
    ~MenuBarFixture() {
        controller.reset();
        context.reset();
    }
    sim::World world;
    std::unique_ptr<zonelet::AppContext> context;
    std::unique_ptr<zonelet::MenuBarController> controller;
};

void BM_MenuNeedsUpdate_16Desktops(benchmark::State& state) {
    MenuBarFixture f;
    auto& menu = *f.controller->statusItem().menu();
    for (auto _ : state) {
        f.controller->menuNeedsUpdate(menu);
        benchmark::DoNotOptimize(menu.numberOfItems());
    }
}
BENCHMARK(BM_MenuNeedsUpdate_16Desktops);

// The rebuild with every desktop's colour record stored: linear in the desktops when each
// record's look-up costs the same however many there are.
void menuNeedsUpdateWithColours(benchmark::State& state, int n) {
    MenuBarFixture f(n, true);
    if (zonelet::PreferencesStore::shared().spaceColors().size() != static_cast<std::size_t>(n))
        state.SkipWithError("not every desktop has its colour record");
    auto& menu = *f.controller->statusItem().menu();
    for (auto _ : state) {
        f.controller->menuNeedsUpdate(menu);
        benchmark::DoNotOptimize(menu.numberOfItems());
    }
}
void BM_MenuNeedsUpdate_16DesktopsWithColours(benchmark::State& state) { menuNeedsUpdateWithColours(state, 16); }
BENCHMARK(BM_MenuNeedsUpdate_16DesktopsWithColours)->Unit(benchmark::kMicrosecond);
void BM_MenuNeedsUpdate_64DesktopsWithColours(benchmark::State& state) { menuNeedsUpdateWithColours(state, 64); }
BENCHMARK(BM_MenuNeedsUpdate_64DesktopsWithColours)->Unit(benchmark::kMicrosecond);

void BM_RefreshTitle(benchmark::State& state) {
    MenuBarFixture f;
    for (auto _ : state) {
        f.controller->refreshTitle();
        benchmark::DoNotOptimize(f.controller->statusItem().button()->title().size());
    }
}
BENCHMARK(BM_RefreshTitle);

}  // namespace
