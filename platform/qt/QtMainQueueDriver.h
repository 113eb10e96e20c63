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

class QtMainQueueDriver : public QObject {
    Q_OBJECT
public:
    explicit QtMainQueueDriver(MainQueue& queue);
    ~QtMainQueueDriver() override;

    // A repeating timer of the queue is woken for by a Qt timer of its own period, started as one
    // of its firings is woken for: its ticks come at most this long after the firings' due times.
    static constexpr double repeatSlack = 0.005;
    // The grid the queue's repeating timers start on under this driver.
    static constexpr double timerGrid = 0.01;

    // The Qt timers waking for repeating timers of the queue, one per period and phase in use.
    struct Repeat {
        int id;
        double interval;
        double next;  // the queue clock's time of its next tick
    };
    const std::vector<Repeat>& repeats() const { return repeats_; }
    // How many such Qt timers were started (ids are reused, so the list alone cannot tell).
    std::size_t repeatsStarted() const { return repeatsStarted_; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void arm();
    bool covered(double due) const;  // a repeat ticks at, or just after, `due`
    void startRepeat(double due, double interval);
    std::size_t fire();
    MainQueue& queue_;
    // One precise object timer, for an earliest item no repeat wakes for: a tick costs no signal
    // emission and no second stop of a single-shot timer.
    int timerId_ = 0;
    bool armed_ = false;   // registered with the event dispatcher
    double armedFor_ = 0;       // the due time it wakes for
    double armedInterval_ = 0;  // the period of the repeating timer due then (0: a block)
    // Repeating timers keep their Qt timer from tick to tick, so an idle tick registers and
    // releases nothing with the event dispatcher.
    std::vector<Repeat> repeats_;
    std::size_t repeatsStarted_ = 0;
    const std::thread::id owner_ = std::this_thread::get_id();
    bool running_ = false;  // inside fire(): arm() follows the run
};

}  // namespace platform::qt
