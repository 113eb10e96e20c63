#include "platform/sim/SimBackgroundQueue.h"

namespace sim {

void SimBackgroundQueue::async(std::function<void()> job) {
    if (!job) return;
    pending_.push_back(std::move(job));
    if (!held_) drain();
}

void SimBackgroundQueue::release() {
    held_ = false;
    drain();
}

void SimBackgroundQueue::drain() {
    // A job that queues another leaves it to this loop instead of nesting.
    if (draining_) return;
    draining_ = true;
    while (!pending_.empty() && !held_) {
        auto job = std::move(pending_.front());
        pending_.pop_front();
        job();
    }
    draining_ = false;
}

}  // namespace sim
