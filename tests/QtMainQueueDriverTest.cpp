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

}  // namespace
