// SIGINT and SIGTERM reach the program as a call on its main thread, and the signals' earlier
// handling is back once the watcher is gone.

#include <QCoreApplication>
#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EventLoopWait.h"
#include "platform/qt/QuitSignals.h"

namespace {

using platform::qt::QuitSignals;
using testing_support::processEventsUntil;

class QuitSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignalsTest, ASignalIsACallOnTheWatchersThreadWithItsNumber) {
    std::vector<int> received;
    std::vector<std::thread::id> threads;
    QuitSignals watcher([&](int number) {
        received.push_back(number);
        threads.push_back(std::this_thread::get_id());
    });
    ASSERT_TRUE(watcher.isWatching());
    // The raise itself does not run the callback in a way the test may rely on, since the call
    // arrives through the event loop, so the test processes events until `received` is filled.
    std::raise(GetParam());
    ASSERT_TRUE(processEventsUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int>{GetParam()});
    // The callback stores the id of the thread it runs on, so this fails if the call is made
    // directly on some helper thread instead of being handed to the test's own.
    EXPECT_EQ(threads.front(), std::this_thread::get_id());
    std::raise(GetParam());
    EXPECT_TRUE(processEventsUntil([&] { return received.size() == 2; })) << "the watcher stopped after one";
}

// An atomic at namespace scope, because the handler that writes it is a plain function pointer:
// its lambda can capture nothing, and a signal handler may only touch suitable atomics.
std::atomic<int> g_earlier{0};

TEST_P(QuitSignalsTest, TheEarlierHandlerIsBackAfterwards) {
    g_earlier = 0;
    // This handler has to be in place before the watcher is made, so that there is an earlier
    // handling to put back. With the default action restored instead, the raise after the block
    // would end the test process.
    auto* before = std::signal(GetParam(), [](int number) { g_earlier = number; });
    int calls = 0;
    {
        QuitSignals watcher([&](int) { ++calls; });
        std::raise(GetParam());
        ASSERT_TRUE(processEventsUntil([&] { return calls == 1; }));
        EXPECT_EQ(g_earlier, 0);
    }
    std::raise(GetParam());
    EXPECT_EQ(g_earlier, GetParam());
    // Runs whatever might still be queued, so that a late call to the destroyed watcher's callback
    // would show up as a second count.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    std::signal(GetParam(), before);
}

TEST(QuitSignals, ACallStillPostedWhenTheWatcherGoesIsDropped) {
    int calls = 0;
    {
        QuitSignals watcher([&](int) { ++calls; });
        std::raise(SIGTERM);
        // Let the waiter post the call, then leave before the loop runs it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalsTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

}  // namespace
