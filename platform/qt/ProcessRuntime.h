// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The runtime of the real process, whatever desktop it runs on: the real clock with Qt's event
// loop driving the main queue, the defaults in their standard directory, the log on standard
// error and in its file, the real clipboard, worker threads and programs, and the recent-log
// reader answering from the log file.

#include "platform/BackgroundQueue.h"
#include "platform/Runtime.h"
#include "platform/Services.h"
#include "platform/qt/LogFile.h"
#include "platform/qt/PosixProcessLauncher.h"
#include "platform/qt/QtMainQueueDriver.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/qt/RecentLogLauncher.h"

namespace platform::qt {

class ProcessRuntime {
public:
    ProcessRuntime();
    ProcessRuntime(const ProcessRuntime&) = delete;
    ProcessRuntime& operator=(const ProcessRuntime&) = delete;

    // The runtime's ports and the real services; a backend fills in the desktop's.
    Services services();

    RealClock clock;
    // It outlives the runtime that logs into it.
    LogFile logFile{LogFile::standardPath()};
    Runtime runtime;
    // The real services go before the runtime's main queue does.
    QtPasteboard pasteboard;
    PosixProcessLauncher programs;
    RecentLogLauncher logLauncher{runtime.log, programs};
    // Answers from the log file, earlier runs included; from this run's lines in memory when the
    // file cannot be written.
    LogFileReader logReader{logFile, runtime.log.processName(), logLauncher};
    ThreadBackgroundQueue background;
    QtMainQueueDriver driver{runtime.queue};
};

}  // namespace platform::qt
