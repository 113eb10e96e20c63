#include "platform/sim/SimProcesses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {

namespace {

constexpr double kLastSeconds = 10 * 60;
constexpr int kUsageStatus = 64;

class FinishedChild : public platform::ChildProcess {
public:
    explicit FinishedChild(ToolRun run) : run_(std::move(run)) {}
    std::string readToEnd() override {
        auto out = std::move(pipe_);
        pipe_.clear();
        return out;
    }
    platform::Termination waitUntilExit() override { return {platform::Termination::Reason::exit, run_.exitStatus}; }

private:
    ToolRun run_;
    std::string pipe_ = run_.standardOutput + run_.standardError;
};

std::vector<std::string> logQuery(const std::string& process) {
    return {"show", "--predicate", "process == \"" + process + "\"", "--last", "10m", "--style", "compact"};
}

}  // namespace

SimProcessLauncher::SimProcessLauncher(const platform::SystemLog& log) : log_(log) { installLogTool(); }

void SimProcessLauncher::installLogTool() {
    install(kLogToolPath, [&log = log_](const std::vector<std::string>& arguments) { return runLogTool(log, arguments); });
}

platform::ProcessLauncher::Started SimProcessLauncher::start(const std::string& executable,
                                                             const std::vector<std::string>& arguments) {
    Tool tool;
    {
        std::lock_guard lock(mutex_);
        launches_.push_back({executable, arguments});
        auto it = tools_.find(executable);
        if (it != tools_.end()) tool = it->second;
    }
    if (!tool)
        return {nullptr, "The program \"" + executable + "\" could not be started: No such file or directory."};
    return {std::make_unique<FinishedChild>(tool(arguments)), {}};
}

void SimProcessLauncher::install(const std::string& path, Tool tool) {
    std::lock_guard lock(mutex_);
    tools_[path] = std::move(tool);
}

void SimProcessLauncher::uninstall(const std::string& path) {
    std::lock_guard lock(mutex_);
    tools_.erase(path);
}

std::vector<SimProcessLauncher::Launch> SimProcessLauncher::launches() const {
    std::lock_guard lock(mutex_);
    return launches_;
}

ToolRun SimProcessLauncher::runLogTool(const platform::SystemLog& log, const std::vector<std::string>& arguments) {
    if (arguments != logQuery(log.processName())) {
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
        if (entry.process == log.processName()) run.standardOutput += compactLine(entry) + "\n";
    return run;
}

std::string SimProcessLauncher::compactLine(const platform::SystemLog::Entry& entry) {
    auto ms = static_cast<long long>(std::llround(std::max(0.0, entry.time) * 1000));
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return std::string(stamp) + " Df " + entry.process + " " + entry.message;
}

}  // namespace sim
