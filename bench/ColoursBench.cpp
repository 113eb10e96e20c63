// The heat tracker's engagement handler (every click and key press in other applications), a
// settings getter (read afresh on every use) and the "SpaceColors" document's coding.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AppContext.h"
#include "PreferencesStore.h"
#include "SpaceHeatTracker.h"
#include "SpaceManager.h"
#include "platform/Defaults.h"
#include "platform/sim/World.h"

namespace {

// The in-memory defaults, counting every access to them.
class CountingDefaults : public platform::Defaults {
public:
    explicit CountingDefaults(platform::Defaults& inner) : inner_(inner) {}
    platform::Value keyList(std::string_view domain) const override {
        ++accesses;
        return inner_.keyList(domain);
    }
    platform::Value appValue(std::string_view key, std::string_view domain) const override {
        ++accesses;
        return inner_.appValue(key, domain);
    }
    void setAppValue(std::string_view key, platform::Value value, std::string_view domain) override {
        ++accesses;
        inner_.setAppValue(key, std::move(value), domain);
        bumpGeneration();  // readers that key a decode on the generation see every write
    }
    std::string programDomain() const override { return inner_.programDomain(); }
    mutable long accesses = 0;

private:
    platform::Defaults& inner_;
};

struct Program {
    Program() : world(std::make_unique<sim::World>()), defaults(*world->services().defaults) {
        auto services = world->services();
        services.defaults = &defaults;
        context = std::make_unique<zonelet::AppContext>(services);
    }
    std::unique_ptr<sim::World> world;
    CountingDefaults defaults;
    std::unique_ptr<zonelet::AppContext> context;
};

// Ten desktops; the active one was engaged last, so each call stops at the first comparison
// and touches neither the defaults nor the notification centre.
void BM_RecordEngagement_SameDesktop(benchmark::State& state) {
    Program p;
    p.world->desktop.addDisplay("Main", 1440, 900);
    for (int i = 0; i < 10; ++i) p.world->desktop.addSpace(0);
    zonelet::SpaceManager::shared().reload();
    auto& tracker = zonelet::SpaceHeatTracker::shared();
    tracker.recordEngagement();
    auto before = p.defaults.accesses;
    for (auto _ : state) tracker.recordEngagement();
    if (tracker.recency().size() != 1) state.SkipWithError("the engagement did not stay put");
    if (p.defaults.accesses != before) state.SkipWithError("an engagement on the same desktop used the defaults");
}
BENCHMARK(BM_RecordEngagement_SameDesktop);

// The baseline: one comparison of two equal 36-character uuids in separate strings.
void BM_OneUuidCompare(benchmark::State& state) {
    std::string a = "5A1D0001-0000-4000-8000-00000000A1B2";
    std::string b = a;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(a == b);
    }
}
BENCHMARK(BM_OneUuidCompare);

// A boolean setting stored in the in-memory defaults.
void BM_PreferencesGetter_HeatMapSigns(benchmark::State& state) {
    Program p;
    auto& store = zonelet::PreferencesStore::shared();
    store.setHeatMapSigns(true);
    for (auto _ : state) benchmark::DoNotOptimize(store.heatMapSigns());
}
BENCHMARK(BM_PreferencesGetter_HeatMapSigns);

zonelet::SpaceColors sixtyFourRecords() {
    zonelet::SpaceColors colors;
    for (int i = 0; i < 64; ++i) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "5A1D%04X-0000-4000-8000-%012X", i, i * 7919);
        double v = i / 64.0;
        colors[uuid] = {{v, 0.5, 1 - v, 1}, {0.25, v, 0.75, 0.9}};
    }
    return colors;
}

void BM_SpaceColors_Decode64(benchmark::State& state) {
    auto text = *zonelet::PreferencesStore::encodeSpaceColors(sixtyFourRecords());
    for (auto _ : state) benchmark::DoNotOptimize(zonelet::PreferencesStore::decodeSpaceColors(text));
}
BENCHMARK(BM_SpaceColors_Decode64);

void BM_SpaceColors_Encode64(benchmark::State& state) {
    auto colors = sixtyFourRecords();
    for (auto _ : state) benchmark::DoNotOptimize(zonelet::PreferencesStore::encodeSpaceColors(colors));
}
BENCHMARK(BM_SpaceColors_Encode64);

void BM_SpaceColors_DecodeEncode64(benchmark::State& state) {
    auto text = *zonelet::PreferencesStore::encodeSpaceColors(sixtyFourRecords());
    for (auto _ : state) {
        auto colors = zonelet::PreferencesStore::decodeSpaceColors(text);
        benchmark::DoNotOptimize(zonelet::PreferencesStore::encodeSpaceColors(*colors));
    }
}
BENCHMARK(BM_SpaceColors_DecodeEncode64);

}  // namespace
