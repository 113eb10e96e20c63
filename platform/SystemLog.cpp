/*
 * Stamps each message with the clock's time and keeps it in a bounded queue, which readers copy
 * out. One mutex guards both the queue and the listener.
 */
#include "platform/SystemLog.h"

#include <cstdio>

namespace platform {

namespace {
// Plenty for the ten minutes the diagnostics read back; older lines are dropped first.
constexpr std::size_t kMaxEntries = 20000;
}

SystemLog::SystemLog(const Clock& clock, std::string process, bool echo)
    : clock_(clock), process_(std::move(process)), echo_(echo) {}

void SystemLog::log(std::string_view message) {
    Entry entry{clock_.now(), process_, std::string(message)};
    std::function<void(const Entry&)> listener;
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
        if (entries_.size() > kMaxEntries) entries_.pop_front();
        listener = listener_;
    }
    if (echo_) std::fprintf(stderr, "%.3f %s: %s\n", entry.time, process_.c_str(), entry.message.c_str());
    // Runs on a copy after the lock is released, so the listener may read the entries or replace
    // itself; under the non-recursive mutex such a call would deadlock.
    if (listener) listener(entry);
}

std::vector<SystemLog::Entry> SystemLog::entries() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

std::vector<SystemLog::Entry> SystemLog::entriesSince(double time) const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> out;
    // Times are taken before the lock, so entries from two threads may stand out of time order;
    // hence the full scan.
    for (auto& e : entries_)
        if (e.time >= time) out.push_back(e);
    return out;
}

void SystemLog::setListener(std::function<void(const Entry&)> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

}  // namespace platform
