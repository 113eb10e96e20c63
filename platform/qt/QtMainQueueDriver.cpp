#include "platform/qt/QtMainQueueDriver.h"

#include <QMetaObject>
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
    if (timerId_ && armedFor_ <= *due) return;  // already waking for it, or earlier
    if (timerId_) killTimer(timerId_);
    double wait = std::max(0.0, *due - queue_.now());
    timerId_ = startTimer(static_cast<int>(std::ceil(wait * 1000)), Qt::PreciseTimer);
    armedFor_ = *due;
}

void QtMainQueueDriver::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId_) return QObject::timerEvent(event);
    killTimer(timerId_);
    timerId_ = 0;
    fire();
}

void QtMainQueueDriver::fire() {
    running_ = true;
    queue_.runDue();
    running_ = false;
    arm();
}

}  // namespace platform::qt
