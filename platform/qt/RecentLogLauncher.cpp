/*
 * Answers a launch of the log reader's path in-process, with a child whose output and status are
 * ready before start returns, and hands every other launch on unchanged.
 */
#include "platform/qt/RecentLogLauncher.h"

#include <QDateTime>
#include <cmath>

#include "platform/LogReader.h"

namespace platform::qt {

namespace {
class FinishedChild : public ChildProcess {
public:
    // Standard error follows the whole of standard output, not interleaved.
    explicit FinishedChild(ToolRun run)
        : pipe_(run.standardOutput + run.standardError), status_(run.exitStatus) {}
    // Empties the text, so a second read returns an empty string.
    std::string readToEnd() override { return std::exchange(pipe_, {}); }
    Termination waitUntilExit() override { return {Termination::Reason::exit, status_}; }

private:
    std::string pipe_;
    int status_;
};
}  // namespace

// The offset is taken once: wall 1000.0 s at log time 40.0 gives 960.0, so log time 41.5 maps to
// 1001.5 even if the wall clock is set later.
RecentLogLauncher::RecentLogLauncher(const SystemLog& log, ProcessLauncher& others)
    : log_(log),
      others_(others),
      wallMinusLog_(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - log.clock().now()) {}

std::string RecentLogLauncher::timeOfDay(double logTime) const {
    auto ms = static_cast<qint64>(std::llround((wallMinusLog_ + logTime) * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms).toString("HH:mm:ss.zzz").toStdString();
}

ProcessLauncher::Started RecentLogLauncher::start(const std::string& executable,
                                                  const std::vector<std::string>& arguments) {
    if (executable != logreader::kToolPath) return others_.start(executable, arguments);
    auto run = logreader::show(log_, arguments, [this](double t) { return timeOfDay(t); });
    return {std::make_unique<FinishedChild>(std::move(run)), {}};
}

}  // namespace platform::qt
