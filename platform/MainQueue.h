#pragma once
// The one scheduler of the program. Items run in due-time order, ties in scheduling order.
// The clock is real in the program and virtual in tests and the simulator, where runFor()
// advances it, so every delay is exact and a 20-second wait takes microseconds.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;  // seconds
};

class VirtualClock : public Clock {
public:
    // Atomic: another thread may read the time while scheduling onto the main queue.
    double now() const override { return now_.load(std::memory_order_relaxed); }
    void set(double t) { now_.store(t, std::memory_order_relaxed); }

private:
    std::atomic<double> now_{0};
};

// A block that can be cancelled before it runs.
class WorkItem {
public:
    explicit WorkItem(std::function<void()> block) : block_(std::move(block)) {}
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    void perform() {
        if (!cancelled_ && block_) block_();
    }

private:
    std::function<void()> block_;
    bool cancelled_ = false;
};

class MainQueue;

// A repeating timer; it stops when cancelled or destroyed.
class Timer {
public:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    Timer(Timer&& other) noexcept : state_(std::move(other.state_)) {}
    Timer& operator=(Timer&& other) noexcept {
        cancel();
        state_ = std::move(other.state_);
        return *this;
    }
    ~Timer() { cancel(); }
    void cancel();
    bool isActive() const { return state_ && !state_->cancelled; }

private:
    friend class MainQueue;
    struct State {
        double interval;
        std::function<void()> handler;
        bool cancelled = false;
        double start = 0;     // the due time of firing 0; firing n is due at start + n * interval
        std::uint64_t n = 0;  // the firing pending on the queue
    };

public:
    // A weak hold on a timer, for a driver that fires it from a timer of its own.
    class Handle {
    public:
        // Runs the handler; false when the timer was cancelled or dropped (its handler gone).
        bool fire() const;

    private:
        friend class MainQueue;
        explicit Handle(std::weak_ptr<State> s) : state_(std::move(s)) {}
        std::weak_ptr<State> state_;
    };

private:
    explicit Timer(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
};

// Takes a repeating timer's later firings off the queue, onto a repeating timer of the thread's
// own event loop: on the real clock an idle tick then runs through no queue at all.
class RepeatingTimerHost {
public:
    virtual ~RepeatingTimerHost() = default;
    // Called on the thread that runs the queue, as `timer` fires: its later firings, every
    // `interval` seconds from now, are the host's to make. False: the host cannot keep that
    // period, and the queue keeps the timer.
    virtual bool adopt(Timer::Handle timer, double interval) = 0;
    // Drops every timer it took, unfired.
    virtual void dropAll() = 0;
};

class MainQueue {
public:
    explicit MainQueue(const Clock& clock);
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    double now() const { return clock_.now(); }

    // Safe to call from any thread.
    void async(std::function<void()> block);
    void asyncAfter(double seconds, std::function<void()> block);
    void asyncAfter(double seconds, std::shared_ptr<WorkItem> item);
    // At an absolute time of the clock (now, when that time has passed).
    void asyncAt(double time, std::function<void()> block);
    // First firing after `firstDelay`, then every `interval` seconds (once when it is not
    // positive).
    [[nodiscard]] Timer scheduleRepeating(double firstDelay, double interval,
                                          std::function<void()> handler);

    // Runs every item due at or before the clock's current time (the real clock's driver). The
    // next firings of the timers that ran (those no host took) are queued without a wake-up:
    // the caller looks at nextDueTime() after the run.
    void runDue();
    // Virtual clock only: runs everything due within the next `seconds`, moving the clock to
    // each item's due time, and leaves the clock at now + seconds.
    void runFor(double seconds);
    // Virtual clock only: runs what is due now, including items those schedule for now.
    void runUntilIdle() { runFor(0); }

    bool hasPendingItems() const;
    // Drops every pending item unrun (an owner of the queue going away first lets what the
    // items hold go while the services they may touch still exist), and the timers a host
    // took; with a host, called on the thread that runs the queue.
    void discardPending();
    // Due time of the earliest item, if any.
    std::optional<double> nextDueTime() const;
    // Called (from any thread) whenever an item is scheduled; the real driver re-arms its timer.
    void setWakeUp(std::function<void()> wakeUp);
    // On the real clock only (a virtual clock's timers stay on the queue, exact): repeating
    // timers move to the host at their first firing, and discardPending() drops them there too.
    // Set and cleared on the thread that runs the queue.
    void setRepeatingTimerHost(RepeatingTimerHost* host);

private:
    struct Key {
        double due;
        std::uint64_t seq;
        bool operator<(const Key& o) const { return due < o.due || (due == o.due && seq < o.seq); }
    };
    // A one-off block, or the next firing of a repeating timer. A timer's firing is the same
    // map node from one firing to the next, re-keyed, so a tick allocates nothing.
    struct Item {
        std::function<void()> block;
        std::weak_ptr<Timer::State> timer;  // held weakly: a dropped timer stops at its next due time
    };
    using Items = std::map<Key, Item>;
    void schedule(double due, Item item);
    // Puts the node on the queue due at `due`, after everything scheduled so far for that time,
    // and wakes the driver when asked to.
    void enqueue(Items::node_type node, double due, bool wake = true);
    void fireTimer(Items::node_type node);
    static std::uint64_t firingAfter(const Timer::State& s, double now);
    bool runNext(double limit);

    const Clock& clock_;
    VirtualClock* virtualClock_ = nullptr;
    mutable std::mutex mutex_;
    Items items_;
    std::uint64_t nextSeq_ = 0;
    std::function<void()> wakeUp_;
    RepeatingTimerHost* repeatingTimerHost_ = nullptr;
};

}  // namespace platform
