#pragma once
// The system log: every line goes to standard error with its time and is kept, so that the
// log tool can read the program's recent lines back.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MainQueue.h"

namespace platform {

class SystemLog {
public:
    struct Entry {
        double time;           // seconds on the log's clock
        std::string process;   // the writing process's name
        std::string message;
    };

    // `echo` writes each line to standard error as "<time> <process>: <message>".
    SystemLog(const Clock& clock, std::string process, bool echo);

    void log(std::string_view message);

    std::vector<Entry> entries() const;
    std::vector<Entry> entriesSince(double time) const;
    // Called for every new line (the simulator prints its timeline from here).
    void setListener(std::function<void(const Entry&)> listener);

    const Clock& clock() const { return clock_; }
    const std::string& processName() const { return process_; }

private:
    const Clock& clock_;
    std::string process_;
    bool echo_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::function<void(const Entry&)> listener_;
};

}  // namespace platform
