#include "platform/MainQueue.h"

#include <cassert>
#include <stdexcept>

namespace platform {

void Timer::cancel() {
    if (state_) state_->cancelled = true;
    state_.reset();
}

MainQueue::MainQueue(const Clock& clock)
    : clock_(clock), virtualClock_(dynamic_cast<VirtualClock*>(const_cast<Clock*>(&clock))) {}

void MainQueue::schedule(double due, std::function<void()> block) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        items_.emplace(Key{due, nextSeq_++}, std::move(block));
        wake = wakeUp_;
    }
    if (wake) wake();
}

void MainQueue::async(std::function<void()> block) { schedule(clock_.now(), std::move(block)); }

void MainQueue::asyncAfter(double seconds, std::function<void()> block) {
    schedule(clock_.now() + std::max(0.0, seconds), std::move(block));
}

void MainQueue::asyncAt(double time, std::function<void()> block) {
    schedule(std::max(time, clock_.now()), std::move(block));
}

void MainQueue::asyncAfter(double seconds, std::shared_ptr<WorkItem> item) {
    asyncAfter(seconds, [item = std::move(item)] { item->perform(); });
}

Timer MainQueue::scheduleRepeating(double firstDelay, double interval,
                                   std::function<void()> handler) {
    auto state = std::make_shared<Timer::State>(Timer::State{interval, std::move(handler)});
    // The chain holds the state weakly: a dropped timer stops at its next due time. Due times
    // are start + n * interval, so a long-running timer does not drift.
    struct Fire {
        MainQueue* queue;
        std::weak_ptr<Timer::State> weak;
        double start;
        std::uint64_t n;
        void operator()() const {
            auto s = weak.lock();
            if (!s || s->cancelled) return;
            // A timer without a positive interval fires once; repeating it at the same instant
            // would never let the clock move on.
            if (s->interval > 0)
                queue->schedule(start + static_cast<double>(n + 1) * s->interval,
                                Fire{queue, weak, start, n + 1});
            auto handler = s->handler;  // the handler may cancel the timer
            handler();
        }
    };
    double start = clock_.now() + std::max(0.0, firstDelay);
    schedule(start, Fire{this, state, start, 0});
    return Timer(state);
}

bool MainQueue::runNext(double limit) {
    std::function<void()> block;
    {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return false;
        auto it = items_.begin();
        if (it->first.due > limit) return false;
        if (virtualClock_ && it->first.due > virtualClock_->now()) virtualClock_->set(it->first.due);
        block = std::move(it->second);
        items_.erase(it);
    }
    block();
    return true;
}

void MainQueue::runDue() {
    double limit = clock_.now();
    while (runNext(limit)) {
    }
}

void MainQueue::runFor(double seconds) {
    if (!virtualClock_) throw std::logic_error("MainQueue::runFor needs a virtual clock");
    double end = virtualClock_->now() + std::max(0.0, seconds);
    while (runNext(end)) {
    }
    virtualClock_->set(end);
}

void MainQueue::discardPending() {
    std::map<Key, std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(items_);
    }
    // `dropped` goes here, outside the lock: what the blocks hold may schedule or cancel.
}

bool MainQueue::hasPendingItems() const {
    std::lock_guard lock(mutex_);
    return !items_.empty();
}

std::optional<double> MainQueue::nextDueTime() const {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    return items_.begin()->first.due;
}

void MainQueue::setWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

}  // namespace platform
