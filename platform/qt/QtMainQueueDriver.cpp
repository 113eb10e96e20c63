#include "platform/qt/QtMainQueueDriver.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

namespace platform::qt {

QtMainQueueDriver::QtMainQueueDriver(MainQueue& queue) : queue_(queue) {
    // Repeating timers of whole multiples of the grid (the idle ticks of 0.3 and 0.5 s) fall due
    // together where their firings meet, and share the wake-up; a timer's first firing comes at
    // most one grid step later for it.
    queue_.setTimerGrid(timerGrid);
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
}

QtMainQueueDriver::~QtMainQueueDriver() {
    queue_.setWakeUp(nullptr);
    queue_.setTimerGrid(0);
}

bool QtMainQueueDriver::covered(double due) const {
    return std::any_of(repeats_.begin(), repeats_.end(),
                       [due](const Repeat& r) { return r.next >= due && r.next <= due + repeatSlack; });
}

void QtMainQueueDriver::arm() {
    auto due = queue_.nextDue();
    if (!due || covered(due->time)) return;
    if (armed_ && armedFor_ <= due->time) return;  // already waking for it, or earlier
    int ms = static_cast<int>(std::ceil(std::max(0.0, due->time - queue_.now()) * 1000));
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
    armedFor_ = due->time;
    armedInterval_ = due->interval;
}

// Woken for a repeating timer's firing due at `due`: a Qt timer of the same period started now
// ticks a little after each of its later firings. Periods Qt cannot keep exactly (not whole
// milliseconds), and a wake-up too late to line up, go on through the one-off timer.
void QtMainQueueDriver::startRepeat(double due, double interval) {
    double ms = interval * 1000;
    if (ms < 1 || ms > 1e9 || std::abs(ms - std::round(ms)) > 1e-6) return;
    double now = queue_.now();
    if (now < due || now > due + repeatSlack || covered(due + interval)) return;
    if (int id = startTimer(static_cast<int>(std::round(ms)), Qt::PreciseTimer)) {
        repeats_.push_back({id, interval, now + interval});
        ++repeatsStarted_;
    }
}

void QtMainQueueDriver::timerEvent(QTimerEvent* event) {
    int id = event->timerId();
    if (id == timerId_) {
        // Qt's timers repeat; this one wakes once for the item it was armed for.
        if (auto* dispatcher = thread()->eventDispatcher()) dispatcher->unregisterTimer(timerId_);
        armed_ = false;
        // Started before the run, so that the handlers' time does not shift its ticks.
        if (armedInterval_ > 0) startRepeat(armedFor_, armedInterval_);
        fire();
        arm();
        return;
    }
    auto find = [this, id] {
        return std::find_if(repeats_.begin(), repeats_.end(), [id](const Repeat& r) { return r.id == id; });
    };
    auto r = find();
    if (r == repeats_.end()) return QObject::timerEvent(event);
    // Qt keeps a precise timer on its grid and, after a stall, starts the grid again from now.
    double now = queue_.now();
    r->next += r->interval;
    if (r->next < now) r->next = now + r->interval;
    // Looked up again after the run: a handler's nested event loop may have changed the list.
    // A tick that finds its firing already run by another repeat ticking at the same moment
    // keeps its timer while a firing waits for its next tick.
    if (fire() == 0 && (r = find()) != repeats_.end() &&
        !queue_.hasItemDueBetween(r->next - repeatSlack, r->next)) {
        // Nothing of the queue waits for this timer: its timer was cancelled, or a stall moved it
        // off this grid and the one-off timer lines up a new one.
        killTimer(id);
        repeats_.erase(r);
    }
    arm();
}

std::size_t QtMainQueueDriver::fire() {
    running_ = true;
    auto ran = queue_.runDue();
    running_ = false;
    return ran;
}

}  // namespace platform::qt
