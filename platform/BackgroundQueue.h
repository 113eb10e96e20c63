#pragma once
// Work that must not block the main thread (a child process the program waits for). A job
// hands its result back with MainQueue::async, the one entry that is safe from any thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class BackgroundQueue {
public:
    virtual ~BackgroundQueue() = default;
    // Runs `job` concurrently with the main thread, as soon as a worker is free.
    virtual void async(std::function<void()> job) = 0;
};

// Worker threads, started as jobs arrive, up to a limit. Destruction runs the jobs already
// queued to the end and joins every worker.
class ThreadBackgroundQueue : public BackgroundQueue {
public:
    explicit ThreadBackgroundQueue(std::size_t maxThreads = 4);
    ~ThreadBackgroundQueue() override;
    ThreadBackgroundQueue(const ThreadBackgroundQueue&) = delete;
    ThreadBackgroundQueue& operator=(const ThreadBackgroundQueue&) = delete;

    void async(std::function<void()> job) override;

private:
    void work();

    std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace platform
