#pragma once
// The system's log reader, answering from a SystemLog: `show --predicate 'process == "NAME"'
// --last 10m --style compact` for the log's own process prints one line per entry of the last
// ten minutes, "HH:MM:SS.mmm Df PROCESS MESSAGE"; any other query is a usage error.

#include <functional>
#include <string>
#include <vector>

#include "platform/SystemLog.h"

namespace platform {

// What one run of a tool wrote and how it ended.
struct ToolRun {
    std::string standardOutput;
    std::string standardError;
    int exitStatus = 0;
};

namespace logreader {
inline constexpr const char* kToolPath = "/usr/bin/log";
inline constexpr double kLastSeconds = 10 * 60;
inline constexpr int kUsageStatus = 64;

// Turns a log time (seconds on the log's clock) into the line's "HH:MM:SS.mmm".
using Stamp = std::function<std::string(double logTime)>;
// The log time itself as hours, minutes and seconds: the simulated desktop's clock.
std::string elapsedStamp(double seconds);

ToolRun show(const SystemLog& log, const std::vector<std::string>& arguments, const Stamp& stamp = elapsedStamp);
std::string compactLine(const SystemLog::Entry& entry, const Stamp& stamp = elapsedStamp);
}  // namespace logreader

}  // namespace platform
