#include "platform/qt/QtMainQueueDriver.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QThread>
#include <QTimerEvent>
#include <cmath>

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
}

QtMainQueueDriver::~QtMainQueueDriver() { queue_.setWakeUp(nullptr); }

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
    if (event->timerId() != timerId_) return QObject::timerEvent(event);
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
