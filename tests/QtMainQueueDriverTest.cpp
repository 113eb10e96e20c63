#include "platform/qt/QtMainQueueDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>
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

// At rest the loop wakes once for two repeating timers where their firings meet (40 and 60 ms on
// a 20 ms grid: every 120 ms).
TEST(QtMainQueueDriverTest, TimersWhoseFiringsMeetShareTheWakeUp) {
    RealClock clock;
    MainQueue queue(clock);
    QtMainQueueDriver driver(queue);
    {
        // The program's idle poll starts on the driver's grid.
        auto poll = queue.scheduleRepeating(0, 0.3, [] {});
        double steps = *queue.nextDueTime() / QtMainQueueDriver::timerGrid;
        EXPECT_NEAR(steps, std::round(steps), 1e-6);
    }
    queue.setTimerGrid(0.02);
    int fast = 0, slow = 0;
    std::size_t atStart = 0;
    auto a = queue.scheduleRepeating(0, 0.04, [&] { ++fast; });
    auto b = queue.scheduleRepeating(0, 0.06, [&] {
        // Both first fire on the same grid step, the fast one first.
        if (++slow == 1) {
            fast = 0;
            atStart = driver.wakeUps();
        }
    });
    // From there on: twelve firings of the slow timer and eighteen of the fast one, meeting six
    // times.
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return slow == 13; }));
    EXPECT_EQ(fast, 18);
    EXPECT_EQ(driver.wakeUps() - atStart, 12u + 18u - 6u);
}

}  // namespace
