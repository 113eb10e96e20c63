#include "platform/BackgroundQueue.h"

namespace platform {

ThreadBackgroundQueue::ThreadBackgroundQueue(std::size_t maxThreads)
    : maxThreads_(maxThreads == 0 ? 1 : maxThreads) {}

ThreadBackgroundQueue::~ThreadBackgroundQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
}

void ThreadBackgroundQueue::async(std::function<void()> job) {
    if (!job) return;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // A job may block for long (it waits for a child process), so a busy pool grows.
        if (idle_ < jobs_.size() && workers_.size() < maxThreads_)
            workers_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void ThreadBackgroundQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;  // stopping, nothing left
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace platform
