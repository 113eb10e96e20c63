#include "platform/qt/QtMainQueueDriver.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::qt {

QtMainQueueDriver::QtMainQueueDriver(MainQueue& queue) : queue_(queue) {
    // Scheduling may happen on any thread; re-arming always happens on this object's thread.
    // On that thread it re-arms at once, or not at all while the queue runs (fire() re-arms
    // after), so a timer's tick costs no cross-thread wake-up of the event loop.
    queue_.setWakeUp([this] {
        if (std::this_thread::get_id() != owner_) {
            QMetaObject::invokeMethod(this, [this] { arm(); }, Qt::QueuedConnection);
        } else if (!running_) {
            arm();
        }
    });
    arm();
    queue_.setRepeatingTimerHost(this);
}

QtMainQueueDriver::~QtMainQueueDriver() {
    queue_.setRepeatingTimerHost(nullptr);
    queue_.setWakeUp(nullptr);
}

// The Qt timer's period starts at the firing that hands it over. Like the queue, a precise Qt
// timer that missed several ticks (the thread was blocked) fires once and goes on from there.
bool QtMainQueueDriver::adopt(Timer::Handle timer, double interval) {
    // Qt keeps whole milliseconds; another period stays on the queue, exact.
    double ms = interval * 1000;
    if (std::this_thread::get_id() != owner_ || ms < 1 || ms > std::numeric_limits<int>::max() ||
        std::abs(ms - std::round(ms)) > 1e-6)
        return false;
    int id = startTimer(static_cast<int>(std::round(ms)), Qt::PreciseTimer);
    if (!id) return false;  // no event loop on this thread
    repeats_.push_back({id, std::move(timer)});
    return true;
}

void QtMainQueueDriver::dropAll() {
    for (auto& r : repeats_) killTimer(r.id);
    repeats_.clear();
}

void QtMainQueueDriver::arm() {
    auto due = queue_.nextDueTime();
    if (!due) return;
    if (armed_ && armedFor_ <= *due) return;  // already waking for it, or earlier
    int ms = static_cast<int>(std::ceil(std::max(0.0, *due - queue_.now()) * 1000));
    if (!timerId_) {
        // The one timer id this object keeps for its life.
        timerId_ = startTimer(ms, Qt::PreciseTimer);
        if (!timerId_) return;  // Qt refused (no event loop on this thread)
    } else {
        // Re-armed under the same id with the dispatcher itself: a tick allocates and releases no
        // timer id and leaves this object's list of timers alone.
        auto* dispatcher = thread()->eventDispatcher();
        if (!dispatcher) return;  // the thread's loop is gone: nothing can wake
        if (armed_) dispatcher->unregisterTimer(timerId_);
        dispatcher->registerTimer(timerId_, ms, Qt::PreciseTimer, this);
    }
    armed_ = true;
    armedFor_ = *due;
}

void QtMainQueueDriver::timerEvent(QTimerEvent* event) {
    int id = event->timerId();
    if (id != timerId_) {
        auto find = [this, id] {
            return std::find_if(repeats_.begin(), repeats_.end(), [id](const Repeat& r) { return r.id == id; });
        };
        auto r = find();
        if (r == repeats_.end()) return QObject::timerEvent(event);
        // A copy: the handler may adopt or drop timers, which moves the list.
        auto timer = r->timer;
        if (!timer.fire() && (r = find()) != repeats_.end()) {
            killTimer(id);
            repeats_.erase(r);
        }
        return;
    }
    // Qt's timers repeat; this one wakes once for the item it was armed for.
    if (auto* dispatcher = thread()->eventDispatcher()) dispatcher->unregisterTimer(timerId_);
    armed_ = false;
    fire();
}

void QtMainQueueDriver::fire() {
    running_ = true;
    queue_.runDue();
    running_ = false;
    arm();
}

}  // namespace platform::qt
