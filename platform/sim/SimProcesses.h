#pragma once
// The simulated desktop's programs. Only the installed tools exist; starting anything else
// fails as a missing file does. The one tool installed from the start is the system's log
// reader at "/usr/bin/log", which answers from the SystemLog.

#include <functional>
#include <mutex>
#include <map>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/LogReader.h"
#include "platform/SystemLog.h"

namespace sim {

// What one run of a tool wrote and how it ended. Both streams reach the reader through the
// child's pipe, standard output first.
using ToolRun = platform::ToolRun;
using Tool = std::function<ToolRun(const std::vector<std::string>& arguments)>;

class SimProcessLauncher : public platform::ProcessLauncher {
public:
    static constexpr const char* kLogToolPath = platform::logreader::kToolPath;

    explicit SimProcessLauncher(const platform::SystemLog& log);

    Started start(const std::string& executable, const std::vector<std::string>& arguments) override;

    // Puts a tool at `path`, replacing what was there; uninstall makes the path missing.
    void install(const std::string& path, Tool tool);
    void uninstall(const std::string& path);
    // Puts the standard log reader (back) at kLogToolPath.
    void installLogTool();

    // Every start, successful or not, in order.
    struct Launch {
        std::string executable;
        std::vector<std::string> arguments;
    };
    std::vector<Launch> launches() const;

    // The log reader: `show --predicate 'process == "NAME"' --last 10m --style compact` for the
    // log's process, one line per entry of the last ten minutes; anything else is a usage error.
    static ToolRun runLogTool(const platform::SystemLog& log, const std::vector<std::string>& arguments) {
        return platform::logreader::show(log, arguments);
    }
    // One entry in the log reader's compact style: "HH:MM:SS.mmm Df PROCESS MESSAGE".
    static std::string compactLine(const platform::SystemLog::Entry& entry) {
        return platform::logreader::compactLine(entry);
    }

private:
    const platform::SystemLog& log_;
    mutable std::mutex mutex_;  // starts may come from background workers
    std::map<std::string, Tool> tools_;
    std::vector<Launch> launches_;
};

}  // namespace sim
