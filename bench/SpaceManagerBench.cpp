// The registry's hot paths: every active-Space change reloads it, and every menu, sign and
// status-item refresh asks it for names.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <optional>

#include "AppContext.h"
#include "SpaceManager.h"
#include "platform/Defaults.h"
#include "platform/sim/World.h"

namespace {

// 16 desktops on 2 displays, 8 each, and a registry that has read them once.
struct Registry {
    explicit Registry(std::optional<std::filesystem::path> defaultsDirectory = std::nullopt)
        : world(options(std::move(defaultsDirectory))) {
        for (int d = 0; d < 2; ++d) {
            world.desktop.addDisplay("Display", 1440, 900);
            for (int i = 0; i < 8; ++i) world.desktop.addSpace(static_cast<std::size_t>(d));
        }
        manager().reload();
    }
    zonelet::SpaceManager& manager() { return zonelet::SpaceManager::shared(); }
    static sim::WorldOptions options(std::optional<std::filesystem::path> defaultsDirectory) {
        sim::WorldOptions o;
        o.defaultsDirectory = std::move(defaultsDirectory);
        return o;
    }

    sim::World world;
    zonelet::AppContext context{world.services()};
};

void BM_ReloadUnchanged(benchmark::State& state) {
    Registry r;
    for (auto _ : state) r.manager().reload();
    benchmark::DoNotOptimize(r.manager().spaces().data());
}
BENCHMARK(BM_ReloadUnchanged);

// The same with the defaults kept as a file, as the program keeps them: an unchanged reload
// finds the stored desktops as they were, so it neither writes the file nor waits for the
// disk. Wall time, since waiting for the disk costs no CPU. A file replaced during the loop
// (a write, even of the same bytes, renames a new file over it) fails the benchmark.
void BM_ReloadUnchanged_FileDefaults(benchmark::State& state) {
    QTemporaryDir home;
    if (!home.isValid()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::filesystem::path dir = home.path().toStdString();
    Registry r(dir);
    auto* file = dynamic_cast<platform::FileDefaults*>(r.world.defaults.get());
    if (!file) {
        state.SkipWithError("the defaults are not file-backed");
        return;
    }
    file->flush();
    const auto path = file->fileFor(file->programDomain());
    auto identity = [&]() -> std::optional<std::pair<dev_t, ino_t>> {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return {};
        return std::pair{info.st_dev, info.st_ino};
    };
    const auto before = identity();
    if (!before) {
        state.SkipWithError("the first reload wrote no defaults file");
        return;
    }
    for (auto _ : state) r.manager().reload();
    file->flush();
    if (identity() != before) state.SkipWithError("an unchanged reload rewrote the defaults file");
}
BENCHMARK(BM_ReloadUnchanged_FileDefaults)->UseRealTime();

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
