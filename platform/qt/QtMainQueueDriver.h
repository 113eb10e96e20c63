#pragma once
// Drives the main queue from Qt's event loop on the real monotonic clock.

#include <QObject>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/MainQueue.h"

namespace platform::qt {

class RealClock : public Clock {
public:
    double now() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class QtMainQueueDriver : public QObject, public RepeatingTimerHost {
    Q_OBJECT
public:
    explicit QtMainQueueDriver(MainQueue& queue);
    // The timers it took stop with it.
    ~QtMainQueueDriver() override;

    // A repeating timer of whole milliseconds goes on a precise Qt timer of its period.
    bool adopt(Timer::Handle timer, double interval) override;
    void dropAll() override;
    std::size_t adoptedTimers() const { return repeats_.size(); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void arm();
    void fire();
    MainQueue& queue_;
    // One precise object timer, for the earliest due item: a tick costs no signal emission and
    // no second stop of a single-shot timer.
    int timerId_ = 0;
    bool armed_ = false;   // registered with the event dispatcher
    double armedFor_ = 0;  // the due time it wakes for
    // The queue's repeating timers, each on a Qt timer of its own: an idle tick registers,
    // releases and queues nothing. A cancelled one goes at its next tick.
    struct Repeat {
        int id;
        Timer::Handle timer;
    };
    std::vector<Repeat> repeats_;
    const std::thread::id owner_ = std::this_thread::get_id();
    bool running_ = false;  // inside fire(): arm() follows the run
};

}  // namespace platform::qt
