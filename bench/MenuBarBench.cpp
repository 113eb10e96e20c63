// The menu bar's hot paths: rebuilding the dropdown before it opens (16 desktops, one row
// widget each) and one status item refresh (on every desktop, name or settings change).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "AppContext.h"
#include "MenuBarController.h"
#include "SpaceManager.h"
#include "platform/sim/World.h"

namespace {

void ensureApplication() {
    static std::unique_ptr<QApplication> app;
    if (QApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "zonelet_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
}

struct MenuBarFixture {
    MenuBarFixture() {
        ensureApplication();
        world.desktop.addDisplay("Main", 1440, 900);
        for (int i = 0; i < 16; ++i) world.desktop.addSpace(0);
        context = std::make_unique<zonelet::AppContext>(world.services());
        zonelet::SpaceManager::shared().reload();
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

void BM_RefreshTitle(benchmark::State& state) {
    MenuBarFixture f;
    for (auto _ : state) {
        f.controller->refreshTitle();
        benchmark::DoNotOptimize(f.controller->statusItem().button()->title().size());
    }
}
BENCHMARK(BM_RefreshTitle);

}  // namespace
