// The label parts of the scenario runner, run as its users run it: the misplace verb's errors
// and the snapshot drawing label windows at their opacity.

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "SimProcess.h"

namespace {

using testing_support::runSim;

TEST(LabelVerbsTest, MisplaceNeedsALaunchedProgramAndASign) {
    auto before = runSim("display Main 1440x900 desktops 2\nmisplace 1 5\n");
    EXPECT_EQ(before.exitCode, 2);
    EXPECT_NE(before.err.find("needs 'launch' first"), std::string::npos) << before.err;

    auto noSign = runSim("display Main 1440x900 desktops 2\nactive 1\nlaunch\nmisplace 2 3\n");
    EXPECT_EQ(noSign.exitCode, 2);
    EXPECT_NE(noSign.err.find("desktop 2 has no sign"), std::string::npos) << noSign.err;

    auto bad = runSim("display Main 1440x900 desktops 2\nlaunch\nmisplace 1 -4\n");
    EXPECT_EQ(bad.exitCode, 2);
}

TEST(LabelVerbsTest, MisplacedSignIsListedOnBothSpaces) {
    auto run = runSim(
        "display Main 1440x900 desktops 2\nactive 1\nlaunch\nmisplace 1 5\n"
        "expect signs.1.spaces.2 = 5\nexpect signs.1.bound = false\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST(LabelVerbsTest, SnapshotDrawsTheActiveDesktopsSignAtItsOpacity) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Desktop 1's sign waits at the swipe opacity; arriving on it starts its fade.
    auto run = runSim(
        "display Main 1440x900 desktops 2\nactive 1\nlaunch\nwait 20\nactive 2\nwait 1\n"
        "active 1\nexpect signs.1.alpha = 0.78\nsnapshot arriving\nwait 1\nsnapshot arrived\n",
        {"--out", dir.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QImage arriving(dir.filePath("arriving.png")), arrived(dir.filePath("arrived.png"));
    ASSERT_FALSE(arriving.isNull());
    ASSERT_FALSE(arrived.isNull());
    // The sign is centred; its fill ("Ember" cold: black at 0.78) darkens the middle of the
    // picture while it shows, and nothing of it is left once it has faded.
    QPoint inside(720, 310);
    QColor shown = arriving.pixelColor(inside), gone = arrived.pixelColor(inside);
    EXPECT_LT(shown.lightness(), gone.lightness() - 40);
    // Outside the sign the picture is the same in both.
    EXPECT_EQ(arriving.pixelColor(QPoint(20, 450)), arrived.pixelColor(QPoint(20, 450)));
}

TEST(LabelVerbsTest, SnapshotsShowEveryDisplaySideBySideOrOneAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The right display's second desktop is reached: its sign shows on the right screen only.
    auto run = runSim(
        "display Left 1440x900 desktops 2\ndisplay Right 1920x1080 desktops 2\nactive 1\nlaunch\nwait 20\n"
        "switch 4\nexpect signs.4.alpha = 0.78\nexpect signs.4.display = 2\nexpect signs.4.screen = 2\n"
        "snapshot all\nsnapshot left display 1\nsnapshot right display 2\nwait 1\nsnapshot right-later display 2\n",
        {"--out", dir.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QImage all(dir.filePath("all.png")), left(dir.filePath("left.png")), right(dir.filePath("right.png")),
        later(dir.filePath("right-later.png"));
    ASSERT_FALSE(all.isNull() || left.isNull() || right.isNull() || later.isNull());
    EXPECT_EQ(all.size(), QSize(1440 + 1920, 1080));
    EXPECT_EQ(left.size(), QSize(1440, 900));
    EXPECT_EQ(right.size(), QSize(1920, 1080));
    // The sign darkens the middle of the right screen while it shows, and is gone after its fade.
    QPoint middle(960, 560);
    EXPECT_LT(right.pixelColor(middle).lightness(), later.pixelColor(middle).lightness() - 40);
    // Side by side: the left screen sits at the bottom left, the right one beside it.
    EXPECT_EQ(all.pixelColor(QPoint(1440 + 960, 560)), right.pixelColor(middle));
    EXPECT_EQ(all.pixelColor(QPoint(700, 180 + 450)), left.pixelColor(QPoint(700, 450)));
    EXPECT_EQ(all.pixelColor(QPoint(700, 90)), QColor(Qt::black)) << "above the lower left screen";

    auto bad = runSim("display Left 1440x900 desktops 1\ndisplay Right 1440x900 desktops 1\nlaunch\n"
                      "snapshot x display 3\n",
                      {"--out", dir.path()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("there is no display 3"), std::string::npos) << bad.err;
}

}  // namespace
