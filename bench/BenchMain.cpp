// Entry of the benchmark program; each bench/*.cpp file registers its own benchmarks. After the
// run it prints each hot path against its goal: a ratio to a baseline measured in the same run
// (a bare loop of the same comparisons), or a time. Both use CPU time per iteration, which a
// machine shared with other work disturbs less than wall time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Goal {
    const char* measured;
    const char* baseline;  // null: `limit` is a time in nanoseconds
    double limit;
};

const Goal kGoals[] = {
    {"BM_HotCornerHandler", "BM_HotCornerZoneTest", 3},
    {"BM_LabelPointerMove_AtRest", "BM_LabelOneFrameTest", 3},
    {"BM_LabelPointerMove_AllShownMissingEvery", "BM_Label16FrameTests", 3},
    {"BM_RecordEngagement_SameDesktop", "BM_OneUuidCompare", 3},
    {"BM_MissionControlRule_200Windows3Screens", nullptr, 2000},
    {"BM_MenuNeedsUpdate_16DesktopsWithColours", nullptr, 500'000},
    {"BM_MenuNeedsUpdate_16DesktopsWithColoursAfterSwitch", nullptr, 500'000},
    // Linear in desktops: four times the desktops, about four times the time (the registry's
    // sorted look-ups and a larger working set allow a little more; a quadratic rebuild is 16x).
    {"BM_MenuNeedsUpdate_64DesktopsWithColours", "BM_MenuNeedsUpdate_16DesktopsWithColours", 5},
    {"BM_MenuNeedsUpdate_64DesktopsWithColoursAfterSwitch", "BM_MenuNeedsUpdate_16DesktopsWithColoursAfterSwitch", 5},
};

// The console output as usual, plus each benchmark's CPU time per iteration in nanoseconds.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (auto& run : runs) {
            if (run.error_occurred) {
                failed = true;
                continue;
            }
            // With repetitions the median stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            double ns = run.GetAdjustedCPUTime() * scale(run.time_unit);
            nanoseconds_[run.run_name.function_name] = ns;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& goal : kGoals) {
            auto measured = nanoseconds_.find(goal.measured);
            if (measured == nanoseconds_.end()) continue;
            if (!goal.baseline) {
                std::printf("%-44s %10.1f ns CPU  goal under %.0f ns: %s\n", goal.measured, measured->second,
                            goal.limit, measured->second < goal.limit ? "met" : "NOT MET");
                continue;
            }
            auto baseline = nanoseconds_.find(goal.baseline);
            if (baseline == nanoseconds_.end() || baseline->second <= 0) continue;
            double ratio = measured->second / baseline->second;
            std::printf("%-44s %5.2fx %s  goal within %gx: %s\n", goal.measured, ratio, goal.baseline,
                        goal.limit, ratio <= goal.limit ? "met" : "NOT MET");
        }
    }

private:
    static double scale(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        }
        return 1;
    }
    std::map<std::string, double> nanoseconds_;

public:
    bool failed = false;  // some benchmark stopped with an error (work found where none may be)
};

}  // namespace

int main(int argc, char** argv) {
    // The widget benchmarks need the application object: headless, and gone before the exit
    // handlers run (destroyed among them, it crashed on the way out).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
