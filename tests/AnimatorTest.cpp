// Animation groups of window opacity on the virtual clock.

#include <memory>

#include "SimFixture.h"
#include "platform/Animator.h"

namespace {

using platform::AnimationContext;
using platform::Window;

class AnimatorTest : public testing_support::SimTest {
protected:
    std::shared_ptr<Window> make(double alpha) {
        auto w = std::make_shared<Window>(&world->windowHost, platform::Rect{0, 0, 10, 10});
        w->setAlphaValue(alpha);
        return w;
    }
    void fade(Window& w, double to, double duration, std::function<void()> done = {}) {
        animator.runAnimationGroup(
            [&](AnimationContext& c) {
                c.setDuration(duration);
                c.animateAlpha(w, to);
            },
            std::move(done));
    }
    platform::Animator animator{world->queue};
};

TEST_F(AnimatorTest, FadesLinearlyAndArrivesExactlyAtTheEnd) {
    auto w = make(1.0);
    int done = 0;
    fade(*w, 0.0, 0.5, [&] { ++done; });
    EXPECT_DOUBLE_EQ(w->alphaValue(), 1.0);
    world->runFor(0.25);
    EXPECT_NEAR(w->alphaValue(), 0.5, 1e-9);
    EXPECT_EQ(done, 0);
    world->runFor(0.25);
    EXPECT_EQ(w->alphaValue(), 0.0);
    EXPECT_EQ(done, 1);
}

TEST_F(AnimatorTest, AnewerAnimationSupersedesTheRunningOne) {
    auto w = make(0.0);
    int first = 0;
    fade(*w, 1.0, 0.5, [&] { ++first; });
    world->runFor(0.1);
    fade(*w, 0.3, 0.0);
    EXPECT_DOUBLE_EQ(w->alphaValue(), 0.3);
    world->runFor(1.0);
    EXPECT_DOUBLE_EQ(w->alphaValue(), 0.3);
    EXPECT_EQ(first, 1);  // the superseded group still completes
}

TEST_F(AnimatorTest, DirectAssignmentSupersedesARunningFade) {
    auto w = make(1.0);
    fade(*w, 0.0, 0.35);
    world->runFor(0.1);
    w->setAlphaValue(0.78);
    world->runFor(1.0);
    EXPECT_DOUBLE_EQ(w->alphaValue(), 0.78);
}

TEST_F(AnimatorTest, ZeroLengthGroupAssignsAtOnceAndCompletesOnTheNextTurn) {
    auto w = make(1.0);
    int done = 0;
    fade(*w, 0.2, 0.0, [&] { ++done; });
    EXPECT_DOUBLE_EQ(w->alphaValue(), 0.2);
    EXPECT_EQ(done, 0);
    world->queue.runUntilIdle();
    EXPECT_EQ(done, 1);
}

TEST_F(AnimatorTest, ReleasedWindowStopsTheFadeButTheCompletionRuns) {
    auto w = make(1.0);
    int done = 0;
    fade(*w, 0.0, 0.25, [&] { ++done; });
    w.reset();
    world->runFor(0.3);
    EXPECT_EQ(done, 1);
}

TEST_F(AnimatorTest, CompletionKeepsWhatItHoldsAliveUntilTheEnd) {
    auto w = make(1.0);
    std::weak_ptr<Window> weak = w;
    bool orderedOut = false;
    fade(*w, 0.0, 0.25, [w, &orderedOut] {
        w->orderOut();
        orderedOut = true;
    });
    w.reset();
    ASSERT_FALSE(weak.expired());
    world->runFor(0.2);
    EXPECT_GT(weak.lock()->alphaValue(), 0.0);
    world->runFor(0.05);
    EXPECT_TRUE(orderedOut);
    EXPECT_TRUE(weak.expired());
}

}  // namespace
