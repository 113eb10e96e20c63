/*
 * Checks when the screen frames kept by `platform::Screens` are read again from its backend. The
 * fake backend derives its answers from one settable main frame and counts the reads that reach
 * it. When it has registered its change counter, a test must raise that counter after altering the
 * frame, or the kept value stays in use. Without a registered counter, each request goes through
 * to the backend.
 */
#include "platform/Screens.h"

#include <gtest/gtest.h>

namespace {

// A backend whose main screen is whatever `main` holds, counting how often it is asked.
class CountingScreens : public platform::Screens {
public:
    explicit CountingScreens(bool countsChanges) {
        // Runs in the constructor body, after the member initialisers, so `changes` already holds
        // 0 when it is handed over. The tests later raise the member itself, and the base sees the
        // new count.
        if (countsChanges) countChangesWith(changes);
    }
    std::vector<platform::Rect> screenFrames() const override {
        ++frameReads;
        // The second screen starts where the main one ends: a main frame 1440 wide puts it at x =
        // 1440. With no main frame there are no screens at all.
        return main ? std::vector{*main, platform::Rect{main->maxX(), 0, 800, 600}} : std::vector<platform::Rect>{};
    }
    std::optional<platform::Rect> mainScreenFrame() const override {
        ++reads;
        return main;
    }
    std::optional<platform::Rect> main = platform::Rect{0, 0, 1440, 900};
    std::uint64_t changes = 0;
    mutable int reads = 0;
    mutable int frameReads = 0;
};

TEST(ScreensTest, TheKeptMainFrameIsReadAgainOnlyAfterACountedChange) {
    CountingScreens screens(true);
    EXPECT_EQ(screens.currentMainScreenFrame(), (platform::Rect{0, 0, 1440, 900}));
    EXPECT_EQ(screens.currentMainScreenFrame(), (platform::Rect{0, 0, 1440, 900}));
    EXPECT_EQ(screens.reads, 1);

    screens.main = platform::Rect{0, 0, 1920, 1080};
    ++screens.changes;
    EXPECT_EQ(screens.currentMainScreenFrame(), (platform::Rect{0, 0, 1920, 1080}));
    screens.main.reset();  // unplugged
    ++screens.changes;
    EXPECT_EQ(screens.currentMainScreenFrame(), std::nullopt);
    EXPECT_EQ(screens.currentMainScreenFrame(), std::nullopt);
    // Five requests made three reads: one for the first two, one after the resize and one after
    // the unplugging. The repeated nullopt shows that "no main screen" is kept as an answer too.
    EXPECT_EQ(screens.reads, 3);
}

TEST(ScreensTest, TheKeptScreenFramesChangeTogetherWithTheMainFrame) {
    CountingScreens screens(true);
    auto expected = std::vector<platform::Rect>{{0, 0, 1440, 900}, {1440, 0, 800, 600}};
    EXPECT_EQ(screens.currentScreenFrames(), expected);
    EXPECT_EQ(screens.currentMainScreenFrame(), (platform::Rect{0, 0, 1440, 900}));
    EXPECT_EQ(screens.currentScreenFrames(), expected);
    // Asking for the main frame in between must not make the kept list be read again.
    EXPECT_EQ(screens.frameReads, 1);

    screens.main = platform::Rect{0, 0, 1920, 1080};
    ++screens.changes;
    expected = {{0, 0, 1920, 1080}, {1920, 0, 800, 600}};
    EXPECT_EQ(screens.currentScreenFrames(), expected);
    EXPECT_EQ(screens.currentMainScreenFrame(), (platform::Rect{0, 0, 1920, 1080}));
    screens.main.reset();
    ++screens.changes;
    EXPECT_TRUE(screens.currentScreenFrames().empty());
    EXPECT_EQ(screens.frameReads, 3);
}

TEST(ScreensTest, ABackendThatCountsNoChangesIsAskedEveryTime) {
    CountingScreens screens(false);
    EXPECT_EQ(screens.currentMainScreenFrame(), (platform::Rect{0, 0, 1440, 900}));
    // No count is raised here, and the new frame must still be returned by the next request.
    screens.main = platform::Rect{0, 0, 800, 600};
    EXPECT_EQ(screens.currentMainScreenFrame(), (platform::Rect{0, 0, 800, 600}));
    EXPECT_EQ(screens.reads, 2);
}

}  // namespace
