#include "platform/qt/QtMainQueueDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EventLoopWait.h"

namespace {

using platform::MainQueue;
using platform::qt::QtMainQueueDriver;
using platform::qt::RealClock;

// The queue on the real clock inside Qt's event loop: whoever schedules a block (code outside
// the queue, a block of the queue, another thread while the loop waits), it runs, in order.
TEST(QtMainQueueDriverTest, RunsWhatEveryKindOfCallerSchedules) {
    RealClock clock;
    MainQueue queue(clock);
    QtMainQueueDriver driver(queue);
    QEventLoop loop;
    std::vector<std::string> ran;
    std::thread other;

    queue.async([&] {
        ran.push_back("outside");
        queue.async([&] { ran.push_back("from a block"); });
        queue.asyncAfter(0.01, [&] {
            ran.push_back("later from a block");
            other = std::thread([&] {
                queue.async([&] {
                    ran.push_back("from another thread");
                    loop.quit();
                });
            });
        });
    });
    // A safety net only: the blocks above end the loop long before.
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
    if (other.joinable()) other.join();
    EXPECT_EQ(ran, (std::vector<std::string>{"outside", "from a block", "later from a block",
                                             "from another thread"}));
}

// The driver's one timer follows the queue: an item due before the timer's next tick wakes the
// loop earlier, a timer that is cancelled stops waking it, and the ticks go on in due order.
TEST(QtMainQueueDriverTest, WakesForTheEarliestItemAsTimersComeAndGo) {
    RealClock clock;
    MainQueue queue(clock);
    QtMainQueueDriver driver(queue);
    QEventLoop loop;
    std::vector<std::string> ran;
    int ticks = 0;
    auto slow = queue.scheduleRepeating(0.2, 0.2, [&] { ran.push_back("slow tick"); });
    platform::Timer fast;
    fast = queue.scheduleRepeating(0.01, 0.01, [&] {
        if (++ticks == 3) {
            ran.push_back("fast stops");
            fast.cancel();
            queue.asyncAfter(0.005, [&] { ran.push_back("soon"); });
        }
    });
    queue.asyncAfter(0.3, [&] {
        ran.push_back("end");
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"fast stops", "soon", "slow tick", "end"}));
}

// An idle program's ticks: a repeating timer of whole milliseconds is woken for by a Qt timer of
// its own period, which stays in place from tick to tick; when the timer is cancelled its Qt
// timer goes at its next tick, which finds nothing due.
TEST(QtMainQueueDriverTest, ARepeatingTimerKeepsOneQtTimerOfItsPeriod) {
    using testing_support::processEventsUntil;
    RealClock clock;
    MainQueue queue(clock);
    QtMainQueueDriver driver(queue);
    int ticks = 0;
    auto timer = queue.scheduleRepeating(0, 0.02, [&] { ++ticks; });
    ASSERT_TRUE(processEventsUntil([&] { return driver.repeats().size() == 1; }));
    auto repeat = driver.repeats().front();
    EXPECT_EQ(repeat.interval, 0.02);
    int before = ticks;
    ASSERT_TRUE(processEventsUntil([&] { return ticks >= before + 5; }));
    ASSERT_EQ(driver.repeats().size(), 1u);
    EXPECT_EQ(driver.repeats().front().id, repeat.id) << "the same Qt timer, not one per tick";

    timer.cancel();
    EXPECT_TRUE(processEventsUntil([&] { return driver.repeats().empty(); }));
    int atCancel = ticks;
    bool later = false;
    queue.asyncAfter(0.1, [&] { later = true; });
    EXPECT_TRUE(processEventsUntil([&] { return later; })) << "the queue still wakes for blocks";
    EXPECT_EQ(ticks, atCancel);
}

// Periods Qt cannot keep exactly, and a thread that stalls past several firings: the ticks go on
// through the one-off timer, and after the stall no stale Qt timer is left beside a new one.
TEST(QtMainQueueDriverTest, TicksGoOnAfterAStallAndForPeriodsOfPartMilliseconds) {
    using testing_support::processEventsUntil;
    RealClock clock;
    MainQueue queue(clock);
    QtMainQueueDriver driver(queue);
    int odd = 0;
    auto oddTimer = queue.scheduleRepeating(0, 0.0125, [&] { ++odd; });
    ASSERT_TRUE(processEventsUntil([&] { return odd >= 5; }));
    EXPECT_TRUE(driver.repeats().empty()) << "12.5 ms is no whole number of milliseconds";
    oddTimer.cancel();

    int ticks = 0;
    auto timer = queue.scheduleRepeating(0, 0.02, [&] {
        // The third firing holds the thread past three more due times.
        if (++ticks == 3) std::this_thread::sleep_for(std::chrono::milliseconds(70));
    });
    ASSERT_TRUE(processEventsUntil([&] { return ticks >= 12; }));
    EXPECT_TRUE(processEventsUntil([&] { return driver.repeats().size() == 1; }));
    int before = ticks;
    EXPECT_TRUE(processEventsUntil([&] { return ticks >= before + 3; }));
    EXPECT_LE(driver.repeats().size(), 1u);
}

// Two repeating timers whose firings meet (40 and 60 ms: every 120 ms) share those wake-ups. When
// both Qt timers tick at once, the first tick runs both firings and the second finds nothing
// due; it keeps its timer all the same, so that the meetings cost no new registration.
TEST(QtMainQueueDriverTest, TimersWhoseFiringsMeetKeepTheirQtTimers) {
    using testing_support::processEventsUntil;
    RealClock clock;
    MainQueue queue(clock);
    QtMainQueueDriver driver(queue);
    int fast = 0, slow = 0;
    auto a = queue.scheduleRepeating(0, 0.04, [&] { ++fast; });
    auto b = queue.scheduleRepeating(0.003, 0.06, [&] { ++slow; });
    ASSERT_TRUE(processEventsUntil([&] { return driver.repeats().size() == 2; }));
    auto started = driver.repeatsStarted();
    int from = slow;
    ASSERT_TRUE(processEventsUntil([&] { return slow >= from + 12; })) << "six meetings";
    EXPECT_EQ(driver.repeats().size(), 2u);
    EXPECT_EQ(driver.repeatsStarted(), started);
    EXPECT_GE(fast, 18);
}

}  // namespace
