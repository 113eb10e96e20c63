// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/ProcessRuntime.h"

namespace platform::qt {

namespace {
// The options point to the clock and do not own it: it must outlive the runtime.
RuntimeOptions processOptions(const Clock& clock) {
    RuntimeOptions options;
    options.realClock = &clock;
    options.echoLog = true;
    options.defaultsDirectory = FileDefaults::standardDirectory();
    return options;
}
}  // namespace

ProcessRuntime::ProcessRuntime() : runtime(processOptions(clock)) {
    runtime.log.setListener([this](const SystemLog::Entry& entry) {
        logFile.append(QDateTime::currentDateTimeUtc(), entry.process, entry.message);
    });
}

// The three replaced entries point to members of this object, so the result must not be used after
// it is gone.
Services ProcessRuntime::services() {
    auto s = runtime.services();
    s.pasteboard = &pasteboard;
    s.background = &background;
    s.processes = &logReader;
    return s;
}

}  // namespace platform::qt
