// The diagnostic gather's own work after the tool has exited: decoding its output and counting
// lines, on a log of ten busy minutes (20000 lines, about 1.3 MB), and the whole gather through
// the simulated desktop's log tool.

#include <benchmark/benchmark.h>

#include "AppContext.h"
#include "DiagnosticLog.h"
#include "platform/sim/World.h"

namespace {

std::string busyLog(bool withInvalidBytes) {
    std::string out;
    for (int i = 0; i < 20000; ++i) {
        out += "00:09:59.123 Df Zonelet [Zonelet] desktop \xE2\x80\x9CMail\xE2\x80\x9D became active, line ";
        out += std::to_string(i);
        if (withInvalidBytes && i % 100 == 0) out += " \xFF\xC0";
        out += '\n';
    }
    return out;
}

void BM_DecodeValidLog(benchmark::State& state) {
    auto log = busyLog(false);
    for (auto _ : state) benchmark::DoNotOptimize(zonelet::DiagnosticLog::decodeLossily(log));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_DecodeValidLog);

void BM_DecodeLogWithInvalidBytes(benchmark::State& state) {
    auto log = busyLog(true);
    for (auto _ : state) benchmark::DoNotOptimize(zonelet::DiagnosticLog::decodeLossily(log));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_DecodeLogWithInvalidBytes);

void BM_CountLines(benchmark::State& state) {
    auto log = busyLog(false);
    for (auto _ : state) benchmark::DoNotOptimize(zonelet::DiagnosticLog::countLines(log));
}
BENCHMARK(BM_CountLines);

void BM_GatherFromSimulatedLogTool(benchmark::State& state) {
    sim::World world;
    zonelet::AppContext context(world.services());
    for (int i = 0; i < 20000; ++i) zonelet::logLine("desktop became active, line " + std::to_string(i));
    for (auto _ : state) benchmark::DoNotOptimize(zonelet::DiagnosticLog::gatherDiagnosticLog());
}
BENCHMARK(BM_GatherFromSimulatedLogTool);

}  // namespace
