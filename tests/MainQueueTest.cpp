#include "platform/MainQueue.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::MainQueue;
using platform::VirtualClock;

class MainQueueTest : public ::testing::Test {
protected:
    // Records the block's name with the time it ran at.
    std::function<void()> note(std::string name) {
        return [this, name] { ran.push_back(name + "@" + std::to_string(clock.now())); };
    }
    static std::string at(const std::string& name, double t) { return name + "@" + std::to_string(t); }

    VirtualClock clock;
    MainQueue queue{clock};
    std::vector<std::string> ran;
};

TEST_F(MainQueueTest, ItemsRunInDueOrderAndTiesInSchedulingOrder) {
    queue.asyncAfter(0.3, note("c"));
    queue.asyncAfter(0.1, note("b1"));
    queue.async(note("a"));
    queue.asyncAfter(0.1, note("b2"));
    queue.asyncAfter(-5, note("negative delay is now"));
    queue.runFor(1);
    EXPECT_EQ(ran, (std::vector<std::string>{at("a", 0), at("negative delay is now", 0), at("b1", 0.1),
                                             at("b2", 0.1), at("c", 0.3)}));
    EXPECT_EQ(clock.now(), 1.0);
}

TEST_F(MainQueueTest, RunForStopsAtItsEndAndIncludesItemsDueExactlyThen) {
    queue.asyncAfter(0.5, note("edge"));
    queue.asyncAfter(0.75, note("later"));
    queue.runFor(0.5);
    EXPECT_EQ(ran, std::vector<std::string>{at("edge", 0.5)});
    EXPECT_EQ(clock.now(), 0.5);
    EXPECT_EQ(queue.nextDueTime(), 0.75);
    queue.runFor(0.25);
    EXPECT_EQ(ran.back(), at("later", 0.75));
    EXPECT_FALSE(queue.hasPendingItems());
}

TEST_F(MainQueueTest, BlocksScheduledWhileRunningRunAtTheirOwnTime) {
    queue.asyncAfter(0.2, [this] {
        ran.push_back(at("outer", clock.now()));
        queue.async(note("now from outer"));
        queue.asyncAfter(0.3, note("0.3 after outer"));
    });
    queue.asyncAfter(0.2, note("sibling"));
    queue.runFor(1);
    EXPECT_EQ(ran, (std::vector<std::string>{at("outer", 0.2), at("sibling", 0.2), at("now from outer", 0.2),
                                             at("0.3 after outer", 0.5)}));
}

TEST_F(MainQueueTest, RunUntilIdleRunsWhatIsDueNowOnly) {
    queue.async([this] { queue.async(note("chained")); });
    queue.asyncAfter(0.01, note("future"));
    queue.runUntilIdle();
    EXPECT_EQ(ran, std::vector<std::string>{at("chained", 0)});
    EXPECT_EQ(clock.now(), 0.0);
}

TEST_F(MainQueueTest, ACancelledWorkItemDoesNotRun) {
    auto kept = std::make_shared<platform::WorkItem>(note("kept"));
    auto dropped = std::make_shared<platform::WorkItem>(note("dropped"));
    queue.asyncAfter(1, kept);
    queue.asyncAfter(1, dropped);
    queue.runFor(0.5);
    dropped->cancel();
    queue.runFor(1);
    EXPECT_EQ(ran, std::vector<std::string>{at("kept", 1)});
    kept->cancel();  // after it ran: nothing to undo
    EXPECT_TRUE(kept->isCancelled());
}

TEST_F(MainQueueTest, RepeatingTimersFireOnTheirGridWithoutDrift) {
    std::vector<double> times;
    auto timer = queue.scheduleRepeating(0.5, 0.3, [&] { times.push_back(clock.now()); });
    queue.runFor(1.5);
    EXPECT_EQ(times, (std::vector<double>{0.5, 0.5 + 0.3, 0.5 + 2 * 0.3, 0.5 + 3 * 0.3}));
    queue.runFor(3000);
    ASSERT_EQ(times.size(), 10004u);  // n = 0 ... 10003: 0.5 + n * 0.3 up to 3001.5
    EXPECT_EQ(times.back(), 0.5 + 10003 * 0.3);
}

// A stall is the main thread kept busy past many due times: the clock jumps between two runs
// of the queue, during another block, or during the timer's own handler. The timer fires at
// 0.5 + n * 0.25; each stall lasts 60 s (240 periods).
TEST(MainQueueStallTest, ARepeatingTimerFiresOnceAfterAStallAndResumesOnItsGrid) {
    enum class Stall { betweenRuns, inAnotherBlock, inItsOwnHandler };
    struct Case {
        Stall stall;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // Runs to 1.0, the clock jumps to 61.1, the queue runs what is due, then 0.4 s more.
        {Stall::betweenRuns, {0.5, 0.75, 1.0, 61.1, 61.25, 61.5}},
        // A block at 1.1 takes 60 s: the tick due at 1.25 runs late, once.
        {Stall::inAnotherBlock, {0.5, 0.75, 1.0, 61.1, 61.25, 61.5}},
        // The second firing takes 60 s: the tick due at 1.0 runs when it returns, once.
        {Stall::inItsOwnHandler, {0.5, 0.75, 60.75, 61.0, 61.25}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stall));
        VirtualClock clock;
        MainQueue queue{clock};
        std::vector<double> times;
        auto timer = queue.scheduleRepeating(0.5, 0.25, [&] {
            times.push_back(clock.now());
            if (c.stall == Stall::inItsOwnHandler && times.size() == 2) clock.set(clock.now() + 60);
        });
        switch (c.stall) {
        case Stall::betweenRuns:
            queue.runFor(1.0);
            clock.set(61.1);
            queue.runDue();
            queue.runFor(0.4);
            break;
        case Stall::inAnotherBlock:
            queue.asyncAfter(1.1, [&] { clock.set(61.1); });
            queue.runFor(1.5);
            EXPECT_EQ(clock.now(), 61.1);  // the clock does not go back to the end of the run
            queue.runFor(0.4);
            break;
        case Stall::inItsOwnHandler:
            queue.runFor(1.0);
            queue.runFor(0.5);
            break;
        }
        EXPECT_EQ(times, c.expected);
    }
}

TEST_F(MainQueueTest, TimersStopWhenCancelledDestroyedOrCancellingThemselves) {
    int a = 0, b = 0, c = 0;
    auto ta = queue.scheduleRepeating(0.1, 0.1, [&] { ++a; });
    std::optional<platform::Timer> tb = queue.scheduleRepeating(0.1, 0.1, [&] { ++b; });
    platform::Timer tc;
    tc = queue.scheduleRepeating(0.1, 0.1, [&] {
        if (++c == 3) tc.cancel();
    });
    queue.runFor(0.25);
    ta.cancel();
    tb.reset();
    EXPECT_FALSE(ta.isActive());
    queue.runFor(1);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_FALSE(queue.hasPendingItems());
}

TEST_F(MainQueueTest, ATimerWithoutAPositiveIntervalFiresOnce) {
    int fired = 0;
    auto timer = queue.scheduleRepeating(0.2, 0, [&] { ++fired; });
    queue.runFor(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(MainQueueTest, AsyncFromOtherThreadsIsSafeAndKeepsEachThreadsOrder) {
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<int>> seen(kThreads);
    int wakeUps = 0;
    std::mutex wakeMutex;
    queue.setWakeUp([&] {
        std::lock_guard lock(wakeMutex);
        ++wakeUps;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) queue.async([&, t, i] { seen[static_cast<std::size_t>(t)].push_back(i); });
        });
    for (auto& th : threads) th.join();
    queue.runUntilIdle();
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<std::size_t>(kEach));
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    }
    EXPECT_EQ(wakeUps, kThreads * kEach);
}

// A clock the test moves by hand, standing in for the real one.
class ManualClock : public platform::Clock {
public:
    double now() const override { return t; }
    double t = 10;
};

TEST(MainQueueRealClockTest, RunDueRunsOnlyWhatTheClockHasReached) {
    ManualClock clock;
    MainQueue queue(clock);
    std::vector<int> ran;
    queue.asyncAfter(0.5, [&] { ran.push_back(2); });
    queue.async([&] { ran.push_back(1); });
    queue.runDue();
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_EQ(queue.nextDueTime(), 10.5);
    queue.runDue();
    EXPECT_EQ(ran, std::vector<int>{1}) << "nothing more is due yet";
    clock.t = 10.5;
    queue.runDue();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_THROW(queue.runFor(1), std::logic_error) << "only a virtual clock can be advanced";
}

// The driver re-arms after every run, so a timer's next firing, queued by the run, calls no
// wake-up; scheduling does.
TEST(MainQueueRealClockTest, ATimersNextFiringCallsNoWakeUp) {
    ManualClock clock;
    MainQueue queue(clock);
    int wakeUps = 0, ticks = 0;
    queue.setWakeUp([&] { ++wakeUps; });
    auto timer = queue.scheduleRepeating(0.25, 0.25, [&] { ++ticks; });
    queue.asyncAfter(0.375, [] {});
    EXPECT_EQ(wakeUps, 2);
    clock.t = 10.25;
    queue.runDue();
    EXPECT_EQ(ticks, 1);
    clock.t = 10.5;
    queue.runDue();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(wakeUps, 2);
    EXPECT_EQ(queue.nextDueTime(), 10.75);
}

// Stands in for the Qt driver: takes what it is offered, or refuses everything.
struct RecordingHost : platform::RepeatingTimerHost {
    bool adopt(platform::Timer::Handle timer, double interval) override {
        offered.push_back(interval);
        if (!accepts) return false;
        taken.push_back(timer);
        return true;
    }
    void dropAll() override {
        taken.clear();
        ++drops;
    }
    bool accepts = true;
    std::vector<double> offered;
    std::vector<platform::Timer::Handle> taken;
    int drops = 0;
};

// On the real clock a repeating timer leaves the queue at its first firing: the host fires it
// from then on, until it is cancelled or dropped; a one-off timer is never offered.
TEST(MainQueueRealClockTest, ARepeatingTimerMovesToTheHostAtItsFirstFiring) {
    ManualClock clock;
    MainQueue queue(clock);
    RecordingHost host;
    queue.setRepeatingTimerHost(&host);
    int ticks = 0, once = 0;
    auto timer = queue.scheduleRepeating(0.25, 0.25, [&] { ++ticks; });
    auto single = queue.scheduleRepeating(0.25, 0, [&] { ++once; });
    clock.t = 10.25;
    queue.runDue();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(host.offered, std::vector<double>{0.25});
    EXPECT_FALSE(queue.hasPendingItems()) << "the later firings are the host's";
    ASSERT_EQ(host.taken.size(), 1u);
    EXPECT_TRUE(host.taken[0].fire());
    EXPECT_EQ(ticks, 2);
    timer.cancel();
    EXPECT_FALSE(host.taken[0].fire()) << "a cancelled timer";
    EXPECT_EQ(ticks, 2);

    std::optional<platform::Timer> dropped = queue.scheduleRepeating(0, 0.5, [&] { ++ticks; });
    queue.runDue();
    ASSERT_EQ(host.taken.size(), 2u);
    dropped.reset();
    EXPECT_FALSE(host.taken[1].fire()) << "a destroyed timer";
    EXPECT_EQ(ticks, 3);

    queue.discardPending();
    EXPECT_EQ(host.drops, 1);
    EXPECT_TRUE(host.taken.empty());
}

TEST(MainQueueRealClockTest, ATimerTheHostRefusesStaysOnTheQueue) {
    ManualClock clock;
    MainQueue queue(clock);
    RecordingHost host;
    host.accepts = false;
    queue.setRepeatingTimerHost(&host);
    int ticks = 0;
    auto timer = queue.scheduleRepeating(0.25, 0.25, [&] { ++ticks; });
    clock.t = 10.25;
    queue.runDue();
    EXPECT_EQ(queue.nextDueTime(), 10.5);
    clock.t = 10.5;
    queue.runDue();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(host.offered, (std::vector<double>{0.25, 0.25}));
}

// A virtual clock's timers stay on the queue, where every firing is exact.
TEST_F(MainQueueTest, AVirtualClocksTimersStayOnTheQueue) {
    RecordingHost host;
    queue.setRepeatingTimerHost(&host);
    auto timer = queue.scheduleRepeating(0.1, 0.1, note("tick"));
    queue.runFor(0.25);
    EXPECT_EQ(ran, (std::vector<std::string>{at("tick", 0.1), at("tick", 0.2)}));
    EXPECT_TRUE(host.offered.empty());
    EXPECT_TRUE(queue.hasPendingItems());
}

}  // namespace
