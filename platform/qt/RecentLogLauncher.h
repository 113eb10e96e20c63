#pragma once
// Programs on a desktop without the system log reader: the reader's path answers from the
// program's own SystemLog, with the lines stamped with the local time of day they were written;
// every other program starts for real.

#include <memory>

#include "platform/ChildProcess.h"
#include "platform/SystemLog.h"

namespace platform::qt {

class RecentLogLauncher : public ProcessLauncher {
public:
    // `others` starts every program but the log reader.
    RecentLogLauncher(const SystemLog& log, ProcessLauncher& others);
    Started start(const std::string& executable, const std::vector<std::string>& arguments) override;

    // A log time as the local time of day, "HH:MM:SS.mmm".
    std::string timeOfDay(double logTime) const;

private:
    const SystemLog& log_;
    ProcessLauncher& others_;
    double wallMinusLog_;  // wall-clock seconds at log time zero
};

}  // namespace platform::qt
