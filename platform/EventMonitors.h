#pragma once
// The event monitors of one kind that a backend keeps, in the order they were added. Delivery
// walks a snapshot of the ids, so a handler may add or remove monitors (its own included) while
// an event is being delivered.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

template <class Handler>
class EventMonitors {
public:
    int add(std::uint64_t mask, Handler handler) {
        int id = nextID_++;
        entries_.push_back({id, mask, std::move(handler)});
        return id;
    }
    void remove(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // Every event kind some monitor asks for.
    std::uint64_t mask() const {
        std::uint64_t all = 0;
        for (const auto& e : entries_) all |= e.mask;
        return all;
    }
    // Calls deliver(handler) for each monitor whose mask has `bit`, in order, while it returns
    // true. The handler is a copy, so it survives its own removal.
    template <class Deliver>
    void each(std::uint64_t bit, Deliver&& deliver) {
        std::vector<int> ids;
        ids.reserve(entries_.size());
        for (const auto& e : entries_) ids.push_back(e.id);
        for (int id : ids) {
            auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
            if (it == entries_.end() || !(it->mask & bit)) continue;
            Handler handler = it->handler;
            if (!deliver(handler)) return;
        }
    }

private:
    struct Entry {
        int id;
        std::uint64_t mask;
        Handler handler;
    };
    std::vector<Entry> entries_;
    int nextID_ = 1;
};

}  // namespace platform
