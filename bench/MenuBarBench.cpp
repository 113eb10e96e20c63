// The menu bar's hot paths: filling the dropdown before it opens (16 desktops, one row widget
// each) and one status item refresh (on every desktop, name or settings change). The rows are
// kept from one opening to the next, so the openings are measured three ways: again with
// nothing changed, after a switch of desktop (two rows change their active look and the glows
// move along the recency order), and the first opening, which makes every row.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "AppContext.h"
#include "MenuBarController.h"
#include "PreferencesStore.h"
#include "SpaceHeatTracker.h"
#include "SpaceManager.h"
#include "SpaceRowView.h"
#include "platform/Defaults.h"
#include "platform/qt/QtMenuPresenter.h"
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
            // Sixteen desktops used in turn, whatever their number, so that the 16- and 64-desktop
            // figures differ only in the desktops: the first places of the recency order glow.
            platform::Value::Array recency;
            for (auto& space : zonelet::SpaceManager::shared().ordinarySpaces())
                if (recency.size() < 16) recency.emplace_back(space.uuid);
            world.defaults->set(zonelet::SpaceHeatTracker::defaultsKey, platform::Value(std::move(recency)));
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

// The row of the desktop that was active last time and the row of the new one.
bool rowsShowActive(const platform::Menu& menu, std::size_t index) {
    auto* row = dynamic_cast<zonelet::SpaceRowView*>(menu.itemAt(index)->view());
    return row && row->isActive();
}

// Each opening follows a switch to the next desktop, as when the user opens the menu to switch:
// the active look moves from one row to the next and the glows shift along the recency order.
void menuNeedsUpdateAfterSwitch(benchmark::State& state, int n) {
    MenuBarFixture f(n, true);
    auto& menu = *f.controller->statusItem().menu();
    auto desktops = f.world.desktop.ordinaryDesktops();
    f.controller->menuNeedsUpdate(menu);
    std::size_t active = 0;
    for (auto _ : state) {
        active = (active + 1) % desktops.size();
        f.world.desktop.makeCurrent(desktops[active].id, false);
        f.controller->menuNeedsUpdate(menu);
        benchmark::DoNotOptimize(menu.numberOfItems());
    }
    if (!rowsShowActive(menu, active) || rowsShowActive(menu, (active + desktops.size() - 1) % desktops.size()))
        state.SkipWithError("the rows do not show the switch");
}
void BM_MenuNeedsUpdate_16DesktopsWithColoursAfterSwitch(benchmark::State& state) {
    menuNeedsUpdateAfterSwitch(state, 16);
}
BENCHMARK(BM_MenuNeedsUpdate_16DesktopsWithColoursAfterSwitch)->Unit(benchmark::kMicrosecond);
void BM_MenuNeedsUpdate_64DesktopsWithColoursAfterSwitch(benchmark::State& state) {
    menuNeedsUpdateAfterSwitch(state, 64);
}
BENCHMARK(BM_MenuNeedsUpdate_64DesktopsWithColoursAfterSwitch)->Unit(benchmark::kMicrosecond);

// The first opening: every row is made (the last opening's items are dropped untimed).
void BM_MenuNeedsUpdate_16DesktopsWithColoursFirstOpening(benchmark::State& state) {
    MenuBarFixture f(16, true);
    auto& menu = *f.controller->statusItem().menu();
    for (auto _ : state) {
        state.PauseTiming();
        menu.removeAllItems();
        state.ResumeTiming();
        f.controller->menuNeedsUpdate(menu);
        benchmark::DoNotOptimize(menu.numberOfItems());
    }
}
BENCHMARK(BM_MenuNeedsUpdate_16DesktopsWithColoursFirstOpening)->Unit(benchmark::kMicrosecond);

void BM_RefreshTitle(benchmark::State& state) {
    MenuBarFixture f;
    for (auto _ : state) {
        f.controller->refreshTitle();
        benchmark::DoNotOptimize(f.controller->statusItem().button()->title().size());
    }
}
BENCHMARK(BM_RefreshTitle);

}  // namespace

namespace {

// The whole opening as the user waits for it: the menu filled, then shown by the Qt presenter
// with the toolkit's posted work (layout, polish) done, each time after a switch of desktop;
// and its closing. Headless, so nothing is drawn.
void BM_MenuOpenAndClose_16DesktopsWithColoursAfterSwitch(benchmark::State& state) {
    MenuBarFixture f(16, true);
    f.world.statusBar.setPresenter(std::make_unique<platform::qt::QtMenuPresenter>(f.world.appearance));
    auto& item = f.controller->statusItem();
    auto& menu = *item.menu();
    auto desktops = f.world.desktop.ordinaryDesktops();
    std::size_t active = 0;
    for (auto _ : state) {
        active = (active + 1) % desktops.size();
        f.world.desktop.makeCurrent(desktops[active].id, false);
        f.world.statusBar.click(item);
        QCoreApplication::sendPostedEvents();
        if (!menu.isTracking()) state.SkipWithError("the menu did not open");
        menu.cancelTracking();
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_MenuOpenAndClose_16DesktopsWithColoursAfterSwitch)->Unit(benchmark::kMicrosecond);

// Drawing one dot picture, the cost of a look a row has not shown lately: a pale ring with its
// outline and a glow.
void BM_SpaceRowDotPicture(benchmark::State& state) {
    MenuBarFixture f(1);
    zonelet::SpaceRowView row(zonelet::SpaceManager::shared().ordinarySpaces().front(), "Desktop 1",
                              QColor(Qt::white), false, QColor(255, 160, 60, 200));
    for (auto _ : state) benchmark::DoNotOptimize(row.makeDot().constBits());
}
BENCHMARK(BM_SpaceRowDotPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
