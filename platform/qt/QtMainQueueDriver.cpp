#include "platform/qt/QtMainQueueDriver.h"

#include <QMetaObject>
#include <cmath>

namespace platform::qt {

QtMainQueueDriver::QtMainQueueDriver(MainQueue& queue) : queue_(queue) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &QtMainQueueDriver::fire);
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
    double wait = std::max(0.0, *due - queue_.now());
    int ms = static_cast<int>(std::ceil(wait * 1000));
    if (!timer_.isActive() || timer_.remainingTime() > ms) timer_.start(ms);
}

void QtMainQueueDriver::fire() {
    running_ = true;
    queue_.runDue();
    running_ = false;
    arm();
}

}  // namespace platform::qt
