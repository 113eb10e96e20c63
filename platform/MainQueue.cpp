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

bool Timer::Handle::fire() const {
    auto s = state_.lock();
    if (!s || s->cancelled) return false;
    // `s` keeps the handler alive while it runs, even if it cancels or replaces its timer.
    s->handler();
    return true;
}

MainQueue::MainQueue(const Clock& clock)
    : clock_(clock), virtualClock_(dynamic_cast<VirtualClock*>(const_cast<Clock*>(&clock))) {}

void MainQueue::schedule(double due, Item item) {
    // The node is made here, outside the lock, and moved onto the queue.
    Items made;
    enqueue(made.extract(made.emplace(Key{due, 0}, std::move(item)).first), due);
}

void MainQueue::enqueue(Items::node_type node, double due, bool wake) {
    std::function<void()> wakeUp;
    {
        std::lock_guard lock(mutex_);
        node.key() = Key{due, nextSeq_++};
        items_.insert(std::move(node));
        if (wake) wakeUp = wakeUp_;
    }
    if (wakeUp) wakeUp();
}

void MainQueue::async(std::function<void()> block) { schedule(clock_.now(), {std::move(block), {}}); }

void MainQueue::asyncAfter(double seconds, std::function<void()> block) {
    schedule(clock_.now() + std::max(0.0, seconds), {std::move(block), {}});
}

void MainQueue::asyncAt(double time, std::function<void()> block) {
    schedule(std::max(time, clock_.now()), {std::move(block), {}});
}

void MainQueue::asyncAfter(double seconds, std::shared_ptr<WorkItem> item) {
    asyncAfter(seconds, [item = std::move(item)] { item->perform(); });
}

Timer MainQueue::scheduleRepeating(double firstDelay, double interval,
                                   std::function<void()> handler) {
    auto state = std::make_shared<Timer::State>(Timer::State{interval, std::move(handler)});
    state->start = clock_.now() + std::max(0.0, firstDelay);
    schedule(state->start, {{}, state});
    return Timer(state);
}

// The index of the timer's first due time after `now`; on time that is simply n + 1. Due times
// are start + n * interval, so a long-running timer does not drift. After a stall (the thread
// blocked past several due times) the timer fires once and goes on at the next due time still
// ahead, rather than once for every period it missed.
std::uint64_t MainQueue::firingAfter(const Timer::State& s, double now) {
    auto next = s.n + 1;
    if (s.start + static_cast<double>(next) * s.interval > now) return next;
    double periods = std::floor((now - s.start) / s.interval);
    if (periods >= 0x1p62) return next;  // no clock runs that long; keep counting on
    next = std::max(next, static_cast<std::uint64_t>(periods));
    while (s.start + static_cast<double>(next) * s.interval <= now) ++next;
    return next;
}

void MainQueue::fireTimer(Items::node_type node) {
    auto s = node.mapped().timer.lock();
    if (!s || s->cancelled) return;
    // A timer without a positive interval fires once; repeating it at the same instant would
    // never let the clock move on. The next firing is queued before the handler runs, so what
    // the handler schedules for the same instant runs after it.
    if (s->interval > 0) {
        // Handed over before the handler runs, so that the host's period starts at this firing.
        bool adopted = !virtualClock_ && repeatingTimerHost_ &&
                       repeatingTimerHost_->adopt(Timer::Handle(s), s->interval);
        if (!adopted) {
            s->n = firingAfter(*s, now());
            enqueue(std::move(node), s->start + static_cast<double>(s->n) * s->interval, false);
        }
    }
    // `s` keeps the handler alive while it runs, even if it cancels or replaces its timer.
    s->handler();
}

bool MainQueue::runNext(double limit) {
    Items::node_type node;
    {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return false;
        auto it = items_.begin();
        if (it->first.due > limit) return false;
        if (virtualClock_ && it->first.due > virtualClock_->now()) virtualClock_->set(it->first.due);
        node = items_.extract(it);
    }
    // A block and what it holds go after it has run, outside the lock.
    if (node.mapped().block) {
        node.mapped().block();
    } else {
        fireTimer(std::move(node));
    }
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
    Items dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(items_);
    }
    if (repeatingTimerHost_) repeatingTimerHost_->dropAll();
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

void MainQueue::setRepeatingTimerHost(RepeatingTimerHost* host) { repeatingTimerHost_ = host; }

void MainQueue::setWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

}  // namespace platform
