// The registry's hot paths: every active-Space change reloads it, and every menu, sign and
// status-item refresh asks it for names.

#include <benchmark/benchmark.h>

#include "AppContext.h"
#include "SpaceManager.h"
#include "platform/sim/World.h"

namespace {

// 16 desktops on 2 displays, 8 each, and a registry that has read them once.
struct Registry {
    Registry() {
        for (int d = 0; d < 2; ++d) {
            world.desktop.addDisplay("Display", 1440, 900);
            for (int i = 0; i < 8; ++i) world.desktop.addSpace(static_cast<std::size_t>(d));
        }
        manager().reload();
    }
    zonelet::SpaceManager& manager() { return zonelet::SpaceManager::shared(); }

    sim::World world;
    zonelet::AppContext context{world.services()};
};

void BM_ReloadUnchanged(benchmark::State& state) {
    Registry r;
    for (auto _ : state) r.manager().reload();
    benchmark::DoNotOptimize(r.manager().spaces().data());
}
BENCHMARK(BM_ReloadUnchanged);

// Every reload finds another active Space, so both announcements go out.
void BM_ReloadAfterSwitch(benchmark::State& state) {
    Registry r;
    auto desktops = r.world.desktop.ordinaryDesktops();
    std::size_t next = 0;
    for (auto _ : state) {
        r.world.desktop.makeCurrent(desktops[next++ % desktops.size()].id, false);
        r.manager().reload();
    }
}
BENCHMARK(BM_ReloadAfterSwitch);

// The last desktop of the second display: the longest walk through the list.
void BM_DisplayNameNumbered(benchmark::State& state) {
    Registry r;
    auto last = r.manager().spaces().back();
    for (auto _ : state) benchmark::DoNotOptimize(r.manager().displayName(last));
}
BENCHMARK(BM_DisplayNameNumbered);

void BM_DisplayNameChosen(benchmark::State& state) {
    Registry r;
    auto last = r.manager().spaces().back();
    r.manager().setName("Mail", last);
    for (auto _ : state) benchmark::DoNotOptimize(r.manager().displayName(last));
}
BENCHMARK(BM_DisplayNameChosen);

}  // namespace
