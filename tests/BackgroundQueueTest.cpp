// Background work on real threads, with results handed back through the main queue.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/BackgroundQueue.h"
#include "platform/MainQueue.h"

namespace {

TEST(ThreadBackgroundQueue, JobsRunOffTheCallingThreadAndReportThroughTheMainQueue) {
    platform::VirtualClock clock;
    platform::MainQueue mainQueue(clock);
    const auto mainThread = std::this_thread::get_id();
    std::set<int> delivered;
    bool anyOnMainThread = false;
    {
        platform::ThreadBackgroundQueue background(3);
        for (int i = 0; i < 50; ++i)
            background.async([&mainQueue, &anyOnMainThread, &delivered, mainThread, i] {
                bool onMain = std::this_thread::get_id() == mainThread;
                mainQueue.async([&, onMain, i] {
                    anyOnMainThread = anyOnMainThread || onMain;
                    delivered.insert(i);
                });
            });
    }  // waits for every queued job
    EXPECT_TRUE(delivered.empty());  // nothing runs until the main queue takes its turn
    mainQueue.runUntilIdle();
    EXPECT_EQ(delivered.size(), 50u);
    EXPECT_FALSE(anyOnMainThread);
}

}  // namespace
