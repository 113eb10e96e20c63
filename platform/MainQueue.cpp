#include "platform/MainQueue.h"

#include <algorithm>
#include <cassert>
#include <cmath>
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
    // are start + n * interval, so a long-running timer does not drift. After a stall (the
    // thread blocked past several due times) the timer fires once and goes on at the next due
    // time still ahead, rather than once for every period it missed.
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
            if (s->interval > 0) {
                auto next = nextAfter(queue->now(), s->interval);
                queue->schedule(start + static_cast<double>(next) * s->interval,
                                Fire{queue, weak, start, next});
            }
            auto handler = s->handler;  // the handler may cancel the timer
            handler();
        }
        // The index of the first due time after `now`; on time that is simply n + 1.
        std::uint64_t nextAfter(double now, double interval) const {
            auto next = n + 1;
            if (start + static_cast<double>(next) * interval > now) return next;
            double periods = std::floor((now - start) / interval);
            if (periods >= 0x1p62) return next;  // no clock runs that long; keep counting on
            next = std::max(next, static_cast<std::uint64_t>(periods));
            while (start + static_cast<double>(next) * interval <= now) ++next;
            return next;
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
    // A block may have moved the clock past the end (a simulated stall); time never goes back.
    if (virtualClock_->now() < end) virtualClock_->set(end);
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
