/*
 * Delivers named notifications to callbacks whose lifetime is tied to an Observation. The centre
 * owns the entries and a handle holds only a weak reference, so it can tell when its entry is
 * gone.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace platform {

Observation& Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        reset();
        entry_ = std::move(other.entry_);
        other.entry_.reset();
    }
    return *this;
}

void Observation::reset() {
    if (auto entry = entry_.lock()) entry->center->remove(entry);
    entry_.reset();
}

NotificationCenter::~NotificationCenter() {
    for (auto& e : entries_) e->removed = true;
}

Observation NotificationCenter::addObserver(std::string name, std::function<void()> callback) {
    auto entry = std::make_shared<Observation::Entry>(
        Observation::Entry{this, std::move(name), std::move(callback)});
    entries_.push_back(entry);
    return Observation(entry);
}

void NotificationCenter::remove(const std::shared_ptr<Observation::Entry>& entry) {
    // Snapshots in a running post share the entry, so the flag silences it there too; erasing
    // alone would not.
    entry->removed = true;
    std::erase(entries_, entry);
}

void NotificationCenter::post(std::string_view name) {
    if (recording_) posted_.emplace_back(name);
    // A snapshot, so observers may add or remove observers while being notified.
    auto snapshot = entries_;
    for (auto& e : snapshot) {
        if (!e->removed && e->name == name) e->callback();
    }
}

}  // namespace platform
