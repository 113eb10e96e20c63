/*
 * Runs simulated tools synchronously: start records the launch, looks the path up in the table of
 * installed tools and calls the tool on the spot, so the child it returns has already finished and
 * only replays the stored output and exit status. One mutex guards both the table and the launch
 * list.
 */
#include "platform/sim/SimProcesses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {

namespace {

class FinishedChild : public platform::ChildProcess {
public:
    explicit FinishedChild(ToolRun run) : run_(std::move(run)) {}
    std::string readToEnd() override {
        // Output is handed over once; a second read gives an empty string.
        auto out = std::move(pipe_);
        pipe_.clear();
        return out;
    }
    platform::Termination waitUntilExit() override { return {platform::Termination::Reason::exit, run_.exitStatus}; }

private:
    ToolRun run_;
    // Built from run_, so run_ must stay declared first: members initialise in declaration order.
    std::string pipe_ = run_.standardOutput + run_.standardError;
};

}  // namespace

SimProcessLauncher::SimProcessLauncher(const platform::SystemLog& log) : log_(log) { installLogTool(); }

void SimProcessLauncher::installLogTool() {
    // The capture binds to the log itself, not to this launcher's member.
    install(kLogToolPath, [&log = log_](const std::vector<std::string>& arguments) { return runLogTool(log, arguments); });
}

platform::ProcessLauncher::Started SimProcessLauncher::start(const std::string& executable,
                                                             const std::vector<std::string>& arguments) {
    // The tool is copied under the lock but run after its release, so a tool may itself call
    // install or launches without deadlock.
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

}  // namespace sim
