// Animation groups of window opacity on the virtual clock.

#include <memory>
#include <vector>

#include "SimFixture.h"
#include "platform/Animator.h"

namespace {

using platform::AnimationContext;
using platform::Window;

// Checks opacity fades by driving a virtual clock: a test starts an animation group, advances time
// with runFor() and compares the window's opacity and the number of completions. make() puts
// windows on the simulated desktop, while OpaqueHost stands in for a desktop that may not blend
// and records the opacity changes it is told of, so that frames can be counted and timed.
class AnimatorTest : public testing_support::SimTest {
protected:
    std::shared_ptr<Window> make(double alpha) {
        auto w = std::make_shared<Window>(&world->windowHost, platform::Rect{0, 0, 10, 10});
        w->setAlphaValue(alpha);
        return w;
    }
    // The setup block captures by reference, so it has to run before runAnimationGroup() returns;
    // `done` is moved because the group needs it later.
    void fade(Window& w, double to, double duration, std::function<void()> done = {}) {
        animator.runAnimationGroup(
            [&](AnimationContext& c) {
                c.setDuration(duration);
                c.animateAlpha(w, to);
            },
            std::move(done));
    }
    // Built after the base class, so `world` already exists to supply the queue.
    platform::Animator animator{world->queue};
};

TEST_F(AnimatorTest, FadesLinearlyAndArrivesExactlyAtTheEnd) {
    auto w = make(1.0);
    int done = 0;
    fade(*w, 0.0, 0.5, [&] { ++done; });
    // Starting a timed fade leaves the opacity alone until the clock moves.
    EXPECT_DOUBLE_EQ(w->alphaValue(), 1.0);
    world->runFor(0.25);
    EXPECT_NEAR(w->alphaValue(), 0.5, 1e-9);
    EXPECT_EQ(done, 0);
    world->runFor(0.25);
    // Compared exactly, unlike the halfway value: no rounding error may remain at the end.
    EXPECT_EQ(w->alphaValue(), 0.0);
    EXPECT_EQ(done, 1);
}

TEST_F(AnimatorTest, AnewerAnimationSupersedesTheRunningOne) {
    auto w = make(0.0);
    int first = 0;
    fade(*w, 1.0, 0.5, [&] { ++first; });
    world->runFor(0.1);
    // Lands at once, when the first fade has reached about 0.2 (0.1 of its 0.5 seconds).
    fade(*w, 0.3, 0.0);
    EXPECT_DOUBLE_EQ(w->alphaValue(), 0.3);
    // Outlasts the 0.4 seconds the first fade had left, so a frame still coming from it would show
    // as a changed opacity.
    world->runFor(1.0);
    EXPECT_DOUBLE_EQ(w->alphaValue(), 0.3);
    EXPECT_EQ(first, 1);  // the superseded group still completes
}

TEST_F(AnimatorTest, DirectAssignmentSupersedesARunningFade) {
    auto w = make(1.0);
    fade(*w, 0.0, 0.35);
    world->runFor(0.1);
    // Set with 0.25 seconds of the fade to go; the full second that follows would reveal any later
    // frame overwriting it.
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
    // Runs what is queued without advancing time by hand, which is enough for a completion that
    // was put off to the next turn.
    world->queue.runUntilIdle();
    EXPECT_EQ(done, 1);
}

TEST_F(AnimatorTest, ReleasedWindowStopsTheFadeButTheCompletionRuns) {
    auto w = make(1.0);
    int done = 0;
    fade(*w, 0.0, 0.25, [&] { ++done; });
    // Drops the test's own reference in mid-fade; the group must still reach its end with no
    // window left to change.
    w.reset();
    world->runFor(0.3);
    EXPECT_EQ(done, 1);
}

TEST_F(AnimatorTest, CompletionKeepsWhatItHoldsAliveUntilTheEnd) {
    auto w = make(1.0);
    std::weak_ptr<Window> weak = w;
    bool orderedOut = false;
    // After the reset below, this captured copy is what keeps the window alive.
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
    // Holds only if the completion is destroyed once it has run, and its copy of the window with
    // it.
    EXPECT_TRUE(weak.expired());
}

// A host that shows any opacity above 0 as opaque, as an X server without a compositing manager
// does, and notes every opacity it is given with the time.
class OpaqueHost : public platform::WindowHost {
public:
    explicit OpaqueHost(platform::MainQueue& queue) : queue_(queue) {}
    int attach(Window&) override { return ++windows_; }
    void detach(Window&) override {}
    void changed(Window& window, Change what) override {
        // Other kinds of change are left out, so the size of `seen` counts opacity changes alone.
        if (what == Change::alpha) seen.push_back({queue_.now(), window.alphaValue()});
    }
    bool blendsAlpha(const Window&) const override { return blends; }

    struct Seen {
        double at, alpha;
    };
    std::vector<Seen> seen;
    bool blends = false;

private:
    platform::MainQueue& queue_;
    int windows_ = 0;
};

TEST_F(AnimatorTest, WithoutBlendingOnlyTheFramesThatCanBeSeenRun) {
    struct Case {
        double from, to;
        // The opacities given after the start: the first frame's (when it shows the window)
        // and the last, at the exact end.
        std::vector<OpaqueHost::Seen> frames;
    };
    // Thirty frames in half a second, one every 1/60 second, so the first frame of a fade from 0
    // to 1 carries 1/30.
    const double d = 0.5, frame = d / 30;
    // Opacities above 0 look alike on this host, so steps between them are skipped. Only a fade
    // that starts at 0 and rises needs its first frame too; 0 to 0 still gets its final
    // assignment.
    const Case cases[] = {
        {1.0, 0.0, {{d, 0.0}}},                        // an arrival's fade out: shown until the end
        {0.0, 1.0, {{frame, 1.0 / 30}, {d, 1.0}}},     // a fade in shows at the first frame
        {0.4, 0.8, {{d, 0.8}}},
        {0.0, 0.0, {{d, 0.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        OpaqueHost host(world->queue);
        auto w = std::make_shared<Window>(&host, platform::Rect{0, 0, 10, 10});
        w->setAlphaValue(c.from);
        // Forgets anything recorded while the starting opacity was set, leaving only what the fade
        // sends.
        host.seen.clear();
        double start = world->queue.now();
        int done = 0;
        fade(*w, c.to, d, [&] { ++done; });
        // Stops 1 millisecond short of the end to show that the completion is not early; the next
        // 2 milliseconds step past it.
        world->runFor(d - 0.001);
        EXPECT_EQ(done, 0);
        world->runFor(0.002);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(w->alphaValue(), c.to);
        // Has to stop the test on a mismatch, as the loop below indexes `seen` by the expected
        // count.
        ASSERT_EQ(host.seen.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_NEAR(host.seen[i].at - start, c.frames[i].at, 1e-6) << i;
            EXPECT_NEAR(host.seen[i].alpha, c.frames[i].alpha, 1e-9) << i;
        }
    }
}

// Frames are chosen for the group as a whole: the blending window needs all 30, so the other
// window gets them too, although its host would show no difference before the last.
TEST_F(AnimatorTest, AGroupWithOneBlendingWindowRunsEveryFrameForAll) {
    OpaqueHost opaque(world->queue);
    auto plain = std::make_shared<Window>(&opaque, platform::Rect{0, 0, 10, 10});
    auto blended = make(1.0);  // the simulated desktop blends
    animator.runAnimationGroup([&](AnimationContext& c) {
        c.setDuration(0.5);
        c.animateAlpha(*plain, 0.0);
        c.animateAlpha(*blended, 0.0);
    });
    world->runFor(0.25);
    EXPECT_NEAR(plain->alphaValue(), 0.5, 1e-9);
    EXPECT_NEAR(blended->alphaValue(), 0.5, 1e-9);
    world->runFor(0.25);
    EXPECT_EQ(opaque.seen.size(), 30u);
}

TEST_F(AnimatorTest, AHostThatStartsBlendingSeesTheNextFadeFrameByFrame) {
    OpaqueHost host(world->queue);
    auto w = std::make_shared<Window>(&host, platform::Rect{0, 0, 10, 10});
    fade(*w, 0.0, 0.5);
    world->runFor(0.5);
    EXPECT_EQ(host.seen.size(), 1u);
    // Changed between two fades on the same window, so the animator has to ask blendsAlpha() again
    // for the second: one recorded change becomes 30.
    host.blends = true;
    host.seen.clear();
    fade(*w, 1.0, 0.5);
    world->runFor(0.25);
    EXPECT_NEAR(w->alphaValue(), 0.5, 1e-9);
    world->runFor(0.25);
    EXPECT_EQ(host.seen.size(), 30u);
}

}  // namespace
