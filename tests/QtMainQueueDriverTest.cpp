#include "platform/qt/QtMainQueueDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

// A repeating timer of whole milliseconds ticks on a Qt timer of its own, with nothing left on
// the queue, and stops at its next tick once cancelled; another period stays on the queue.
TEST(QtMainQueueDriverTest, ARepeatingTimerTicksOnAQtTimerOfItsOwn) {
    RealClock clock;
    MainQueue queue(clock);
    QtMainQueueDriver driver(queue);
    QEventLoop loop;
    int ticks = 0, oddTicks = 0;
    bool splitAsExpected = false;
    platform::Timer odd = queue.scheduleRepeating(0, 0.0105, [&] { ++oddTicks; });
    platform::Timer timer;
    timer = queue.scheduleRepeating(0, 0.01, [&] {
        if (++ticks < 5) return;
        // Only the odd period's next firing is queued.
        splitAsExpected = driver.adoptedTimers() == 1 && queue.hasPendingItems();
        timer.cancel();
        odd.cancel();
        queue.asyncAfter(0.05, [&] { loop.quit(); });
    });
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_EQ(ticks, 5) << "no tick after the cancel";
    EXPECT_GE(oddTicks, 1);
    EXPECT_TRUE(splitAsExpected);
    EXPECT_EQ(driver.adoptedTimers(), 0u) << "a cancelled timer's Qt timer goes at its next tick";
}

// Dropping the queue's pending items drops the timers the driver took as well.
TEST(QtMainQueueDriverTest, DiscardingThePendingItemsStopsTheTimersItTook) {
    RealClock clock;
    MainQueue queue(clock);
    QtMainQueueDriver driver(queue);
    QEventLoop loop;
    int ticks = 0;
    auto timer = queue.scheduleRepeating(0, 0.01, [&] { ++ticks; });
    QTimer::singleShot(50, &loop, [&] {
        EXPECT_EQ(driver.adoptedTimers(), 1u);
        queue.discardPending();
        int seen = ticks;
        QTimer::singleShot(100, &loop, [&, seen] {
            EXPECT_EQ(ticks, seen);
            loop.quit();
        });
    });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(driver.adoptedTimers(), 0u);
}

}  // namespace
