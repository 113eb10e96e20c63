#pragma once
// The simulated desktop's background queue: deterministic, on the calling thread. A job runs
// as soon as it is queued, so its result (handed back with MainQueue::async) is due before
// the main queue's next turn and a scenario's `wait` always sees it. Holding the queue keeps
// jobs back until release(), the stand-in for work that takes a while.

#include <deque>
#include <functional>

#include "platform/BackgroundQueue.h"

namespace sim {

class SimBackgroundQueue : public platform::BackgroundQueue {
public:
    void async(std::function<void()> job) override;

    void hold() { held_ = true; }
    // Stops holding and runs every job kept back, in order.
    void release();
    std::size_t pendingCount() const { return pending_.size(); }

private:
    void drain();

    std::deque<std::function<void()>> pending_;
    bool held_ = false;
    bool draining_ = false;
};

}  // namespace sim
