/*
 * Answers one fixed log query from the entries of a SystemLog and refuses everything else. The
 * arguments are first compared with the accepted list; a match yields recent entries as lines on
 * standard output, a mismatch a usage text on standard error and a non-zero status.
 */
#include "platform/LogReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::logreader {

namespace {
std::vector<std::string> query(const std::string& process) {
    return {"show", "--predicate", "process == \"" + process + "\"", "--last", "10m", "--style", "compact"};
}
}  // namespace

std::string elapsedStamp(double seconds) {
    // Negative times print as zero. Hours do not wrap at 24. For example, 3725.0426 seconds rounds
    // to 3725043 ms and gives 01:02:05.043.
    auto ms = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1000));
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return stamp;
}

ToolRun show(const SystemLog& log, const std::vector<std::string>& arguments, const Stamp& stamp) {
    // The whole list must be equal, so the same options in another order are refused too.
    if (arguments != query(log.processName())) {
        std::string given;
        for (auto& a : arguments) given += (given.empty() ? "" : " ") + a;
        return {{},
                "log: unsupported query: " + (given.empty() ? std::string("(no arguments)") : given) +
                    "\nusage: log show --predicate 'process == \"" + log.processName() +
                    "\"' --last 10m --style compact\n",
                kUsageStatus};
    }
    ToolRun run;
    for (auto& entry : log.entriesSince(log.clock().now() - kLastSeconds))
        if (entry.process == log.processName()) run.standardOutput += compactLine(entry, stamp) + "\n";
    return run;
}

std::string compactLine(const SystemLog::Entry& entry, const Stamp& stamp) {
    return stamp(entry.time) + " Df " + entry.process + " " + entry.message;
}

}  // namespace platform::logreader
