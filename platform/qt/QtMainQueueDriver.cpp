#include "platform/qt/QtMainQueueDriver.h"

#include <QMetaObject>
#include <cmath>

namespace platform::qt {

QtMainQueueDriver::QtMainQueueDriver(MainQueue& queue) : queue_(queue) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &QtMainQueueDriver::fire);
    // Scheduling may happen on any thread; re-arming always happens on this object's thread.
    queue_.setWakeUp([this] { QMetaObject::invokeMethod(this, [this] { arm(); }, Qt::QueuedConnection); });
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
    queue_.runDue();
    arm();
}

}  // namespace platform::qt
