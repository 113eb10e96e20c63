#pragma once
// The log's lines on disk, so that they outlive the process: one line each,
// "<UTC time, ISO 8601 with milliseconds> <process>: <message>", a message's further lines
// continued on lines that start with a tab. The file is kept below a bound by dropping its
// older half.

#include <QDateTime>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ChildProcess.h"

namespace platform::qt {

class LogFile {
public:
    static constexpr std::int64_t defaultMaxBytes = 1024 * 1024;

    // $XDG_STATE_HOME/zonelet/zonelet.log (~/.local/state/zonelet/zonelet.log when unset or
    // relative); empty without a home, and then nothing is written.
    static std::string standardPath();

    explicit LogFile(std::string path, std::int64_t maxBytes = defaultMaxBytes);

    // Appends one line, making missing directories with mode 0700 and the file with 0600; a
    // symbolic link or anything but a regular file in its place is not written. Once the file
    // has grown past the bound, only its newer half is kept. Returns false when the line could
    // not be written.
    // Safe to call from any thread.
    bool append(const QDateTime& time, std::string_view process, std::string_view message);

    struct Line {
        QDateTime time;  // UTC
        std::string process;
        std::string message;
    };
    // The lines written at or after `since`, oldest first. Lines that do not parse are skipped;
    // a missing file has none.
    std::vector<Line> linesSince(const QDateTime& since) const;

    const std::string& path() const { return path_; }
    std::int64_t maxBytes() const { return maxBytes_; }
    // Whether the latest line reached the file (false before the first).
    bool lastAppendSucceeded() const { return lastAppendSucceeded_; }

private:
    void dropOlderHalf();

    std::string path_;
    std::int64_t maxBytes_;
    mutable std::mutex mutex_;
    std::atomic<bool> lastAppendSucceeded_{false};
};

// The system's log reader on a real desktop, answering from the log file, so that the lines of
// an earlier run are there too: `show --predicate 'process == "NAME"' --last 10m --style
// compact` for `process` prints one line per line of the last ten minutes,
// "HH:MM:SS.mmm Df PROCESS MESSAGE" in local time. Every other start goes to `fallback`, and so
// does the query while the file is not being written.
class LogFileReader : public ProcessLauncher {
public:
    LogFileReader(const LogFile& file, std::string process, ProcessLauncher& fallback);
    Started start(const std::string& executable, const std::vector<std::string>& arguments) override;

    // What the query prints at `now`.
    std::string show(const QDateTime& now) const;

private:
    const LogFile& file_;
    std::string process_;
    ProcessLauncher& fallback_;
};

}  // namespace platform::qt
