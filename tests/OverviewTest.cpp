// SPDX-License-Identifier: GPL-3.0-or-later
// The overview of the desktops: its tiles as the desktops are, its layout for many desktops on
// small and large screens, the keyboard and the pointer, and the switch it makes.

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <cmath>

#include "OverviewWindowController.h"
#include "PreferencesStore.h"
#include "SimFixture.h"
#include "SpaceHeatTracker.h"
#include "SpaceSignWindowController.h"
#include "platform/DesktopFeatures.h"
#include "platform/sim/World.h"

namespace {

using zonelet::OverviewTile;
using zonelet::OverviewView;
using zonelet::OverviewWindowController;
using zonelet::SpaceManager;

// Only the press is sent, so whatever the view does with a key it must do on the press. The event
// carries no text and no modifiers, and sendEvent returns after the view has handled it, so a test
// can check the result on its next line.
void key(QWidget* view, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
}

// The point is in the view's own coordinates and may lie outside it: the event goes straight to
// the view, with no window system in between to send it elsewhere.
void click(QWidget* view, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    // On a release Qt's set of held buttons no longer holds the one let go, hence NoButton here
    // where the press has LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
}

// Desktop features whose answers a test sets through the two public fields. Both are read anew at
// each call, so a change made after the context is built still counts.
class Windows : public platform::DesktopFeatures {
public:
    bool bindsWindowsWithoutVisiting() const override { return true; }
    bool needsOwnOverview() const override { return true; }
    std::vector<platform::DesktopWindow> desktopWindows() override { return windows; }
    bool popupsTakeFocus() const override { return focused; }
    std::vector<platform::DesktopWindow> windows;
    bool focused = false;
};

class OverviewTest : public testing_support::SimTest {
protected:
    // The display comes first, so that the context and the reload find its desktops. The features
    // must be in the services before the context is made from them.
    void start(int desktops) {
        addDisplay(desktops, 1280, 800);
        auto services = world->services();
        services.features = &features;
        context_ = std::make_unique<zonelet::AppContext>(services);
        SpaceManager::shared().reload();
    }
    // Takes the desktop's number from 1, as the tiles show it, and gives the world's id for it. A
    // number of 0 or one past the last desktop would index outside the list.
    std::uint64_t desktop(int n) const { return world->desktop.ordinaryDesktops()[static_cast<std::size_t>(n - 1)].id; }

    Windows features;
};

TEST_F(OverviewTest, TilesCarryEachDesktopsNumberNameWindowsAndTheCurrentMark) {
    start(3);
    world->desktop.makeCurrent(desktop(2));
    // The change of desktop is run through the world before the reload, so the tiles are built
    // with desktop 2 as the current one.
    world->runFor(0);
    SpaceManager::shared().reload();
    auto& spaces = SpaceManager::shared().spaces();
    SpaceManager::shared().setName("Mail", spaces[0]);
    // The windows are mixed on purpose: desktop 1's two are not neighbours, yet its tile must list
    // them in this order, and the window with desktop 0 must appear on no tile.
    features.windows = {{desktop(1), "Inbox"}, {desktop(3), "Editor"}, {0, "Sticky panel"}, {desktop(1), "Draft"}};

    auto tiles = OverviewWindowController::currentTiles();
    ASSERT_EQ(tiles.size(), 3u);
    struct Expected {
        int number;
        std::string name;
        std::vector<std::string> titles;
        bool current;
    };
    const Expected expected[] = {
        {1, "Mail", {"Inbox", "Draft"}, false},
        {2, "Desktop 2", {}, true},
        {3, "Desktop 3", {"Editor"}, false},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i].number, expected[i].number);
        EXPECT_EQ(tiles[i].name, expected[i].name);
        EXPECT_EQ(tiles[i].titles, expected[i].titles);
        EXPECT_EQ(tiles[i].current, expected[i].current);
        EXPECT_EQ(tiles[i].space.spaceID, desktop(static_cast<int>(i) + 1));
    }
}

TEST_F(OverviewTest, ATilesFillIsItsLabelsHeatTint) {
    start(3);
    world->desktop.makeCurrent(desktop(1));
    world->runFor(0);
    SpaceManager::shared().reload();
    // Engagement counts for the desktop that is current, so this has to come before the move to
    // desktop 3. Desktop 2 is never visited and stays at heat 0.
    zonelet::SpaceHeatTracker::shared().recordEngagement();  // desktop 1 is the warmest
    world->desktop.makeCurrent(desktop(3));
    world->runFor(0);
    SpaceManager::shared().reload();
    auto tiles = OverviewWindowController::currentTiles();
    auto palette = zonelet::PreferencesStore::shared().heatPalette();
    EXPECT_GT(tiles[0].heat, 0.5);
    EXPECT_EQ(tiles[1].heat, 0);
    EXPECT_EQ(tiles[1].fill, palette.cold.color()) << "a cold desktop has the cold fill";
    EXPECT_NE(tiles[0].fill, tiles[1].fill) << "the warm desktop is tinted";
    // The fill is exactly the blend from the cold to the hot colour at the tile's own heat, so the
    // tile and a sign with the same heat match.
    EXPECT_EQ(tiles[0].fill, zonelet::SignView::blend(palette.cold.color(), palette.hot.color(), tiles[0].heat));
}

TEST(OverviewLayout, ManyDesktopsFitTheScreenInNearSquareRows) {
    struct Case {
        int count;
        QSize screen;
        int columns, rows;
        bool fullSize;
    };
    // The columns are the square root of the count rounded up, and the rows are what the count
    // then needs: 5 desktops give 3 columns and 2 rows, with one cell left empty. The same 16
    // desktops keep full-size tiles on the larger screen and get smaller ones on 1280x800.
    const Case cases[] = {
        {1, {1280, 800}, 1, 1, true},
        {4, {1280, 800}, 2, 2, true},
        {5, {1280, 800}, 3, 2, true},
        {16, {1920, 1080}, 4, 4, true},
        {16, {1280, 800}, 4, 4, false},
        {64, {1280, 800}, 8, 8, false},
        {16, {640, 480}, 4, 4, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " on " + std::to_string(c.screen.width()) + "x" +
                     std::to_string(c.screen.height()));
        auto l = OverviewView::layoutFor(c.count, c.screen);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_GE(l.columns * l.rows, c.count);
        // The extra pixel allows for rounding to whole pixels.
        EXPECT_LE(l.panel.width(), c.screen.width() * OverviewView::screenShare + 1);
        // The height is held to the screen's share only while tiles are at least half their full
        // width; the width is held to it in every case.
        if (c.fullSize || l.tile.width() >= OverviewView::tileWidth / 2) {
            EXPECT_LE(l.panel.height(), c.screen.height() * OverviewView::screenShare + 1);
        }
        // Comparing the two truths checks both ways: a full-size case must not shrink, and the
        // others must.
        EXPECT_EQ(l.tile.width() == OverviewView::tileWidth, c.fullSize);
    }
}

// The current desktop is given by its index from 0, while the numbers and names start from 1. The
// band is a light yellow so that the paint test can tell dark lettering from it.
std::vector<OverviewTile> plainTiles(int n, int current) {
    std::vector<OverviewTile> tiles(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        tiles[static_cast<std::size_t>(i)].number = i + 1;
        tiles[static_cast<std::size_t>(i)].name = "Desktop " + std::to_string(i + 1);
        tiles[static_cast<std::size_t>(i)].band = Qt::yellow;
        tiles[static_cast<std::size_t>(i)].fill = Qt::darkGray;
        tiles[static_cast<std::size_t>(i)].current = i == current;
    }
    return tiles;
}

TEST(OverviewKeys, ArrowsMoveTheHighlightInsideTheTilesAndEnterAndEscapeAnswer) {
    OverviewView view;
    view.setContent(plainTiles(7, 1), false);
    // Up and Down move by a whole row, so the column count must be settled before the first key.
    view.fitTo({1280, 800});  // 3 columns: 0 1 2 / 3 4 5 / 6
    EXPECT_EQ(view.highlighted(), 1) << "the current desktop is highlighted first";
    struct Step {
        int key;
        int expected;
    };
    // Right and Left run on across the row ends, as from 2 to 3. A move with no tile to land on
    // leaves the highlight alone: Down and Right at 6, Up at 2, Left at 0.
    const Step steps[] = {
        {Qt::Key_Right, 2}, {Qt::Key_Right, 3}, {Qt::Key_Down, 6}, {Qt::Key_Down, 6}, {Qt::Key_Right, 6},
        {Qt::Key_Up, 3},    {Qt::Key_Left, 2},  {Qt::Key_Up, 2},   {Qt::Key_Home, 0}, {Qt::Key_Left, 0},
        {Qt::Key_End, 6},
    };
    for (auto& s : steps) {
        key(&view, s.key);
        EXPECT_EQ(view.highlighted(), s.expected) << "after key " << s.key;
    }
    std::vector<int> chosen;
    int dismissed = 0;
    view.onChoose = [&](int i) { chosen.push_back(i); };
    view.onDismiss = [&] { ++dismissed; };
    // The last step left the highlight at 6, so Return chooses 6. A digit chooses by the desktop's
    // number whatever is highlighted: 3 gives index 2.
    key(&view, Qt::Key_Return);
    key(&view, Qt::Key_3);
    key(&view, Qt::Key_9);  // no ninth desktop
    key(&view, Qt::Key_Escape);
    EXPECT_EQ(chosen, (std::vector<int>{6, 2}));
    EXPECT_EQ(dismissed, 1);
}

TEST(OverviewPointer, AClickOnATileChoosesItAndAClickOutsideDismisses) {
    OverviewView view;
    view.setContent(plainTiles(4, 0), true);
    view.fitTo({1280, 800});
    std::vector<int> chosen;
    int dismissed = 0;
    view.onChoose = [&](int i) { chosen.push_back(i); };
    view.onDismiss = [&] { ++dismissed; };
    click(&view, view.tileRect(3).center());
    // This click must do neither: it chooses nothing and does not dismiss, which is why the count
    // below is 1 and not 2.
    click(&view, QPoint(2, 2));  // the panel, between the tiles
    click(&view, QPoint(view.width() + 30, 10));
    EXPECT_EQ(chosen, std::vector<int>{3});
    EXPECT_EQ(dismissed, 1);
}

TEST(OverviewBody, TitlesThatDoNotFitEndInACountOfTheRest) {
    // Three titles fill three lines exactly. With five, the last line goes to the count, so two
    // titles show and the other three are counted. With no lines at all there is not even a count.
    EXPECT_EQ(OverviewView::bodyLines({"a", "b"}, 3), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(OverviewView::bodyLines({"a", "b", "c"}, 3), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(OverviewView::bodyLines({"a", "b", "c", "d", "e"}, 3), (std::vector<std::string>{"a", "b", "+3 more"}));
    EXPECT_EQ(OverviewView::bodyLines({"a", "", "b"}, 3), (std::vector<std::string>{"a", "b"})) << "untitled windows take no line";
    EXPECT_TRUE(OverviewView::bodyLines({"a"}, 0).empty());
}

TEST(OverviewPaint, TheCurrentAndTheHighlightedTilesAreRingedAndNamesAreDrawnOnTheirBand) {
    OverviewView view;
    auto tiles = plainTiles(2, 0);
    tiles[1].name = std::string(300, 'W');  // a long name stays on its band
    view.setContent(tiles, false);
    view.fitTo({1280, 800});
    // The highlight starts on the current tile; moving it to the other one puts each ring on a
    // tile of its own.
    view.setHighlighted(1);
    QImage shot = view.grab().toImage();
    auto r0 = view.tileRect(0), r1 = view.tileRect(1);
    // A spot near the bottom left corner, clear of the tiles, gives the panel's colour to compare
    // with.
    QColor panel = shot.pixelColor(4, view.height() - 4);
    // Just outside each tile's left edge, at mid height: a ring, not the panel.
    EXPECT_NE(shot.pixelColor(r0.left() - 3, r0.center().y()), panel) << "the current desktop has no ring";
    EXPECT_NE(shot.pixelColor(r1.left() - 4, r1.center().y()), panel) << "the highlighted tile has no ring";
    // Dark text on the yellow band, inside the tile only.
    int dark = 0;
    // One row of pixels through the middle of the band is scanned. Pure yellow has a lightness of
    // 127 out of 255, so a pixel under 100 belongs to the lettering and not to the band.
    for (int x = r1.left(); x < r1.right(); ++x)
        if (shot.pixelColor(x, r1.top() + OverviewView::bandHeight / 2).lightness() < 100) ++dark;
    EXPECT_GT(dark, 20) << "the name is not drawn on its band";
    EXPECT_EQ(shot.pixelColor(r1.right() + 8, r1.top() + OverviewView::bandHeight / 2), panel)
        << "a long name runs past its tile";
}

TEST(OverviewPaint, ANameTooLongForItsBandIsSetSmallerBeforeItIsElided) {
    const std::string name = "Zonelet: code, build and release";
    const int band = OverviewView::bandHeight;
    // A width this large never forces a smaller size, so this is the font at the band's full size,
    // the measure for all the cases.
    const QFont full = OverviewView::nameFont(name, band, 100000);
    const double fullWidth = QFontMetricsF(full).horizontalAdvance(QString::fromStdString(name));
    auto widthIn = [&](const QFont& f) { return QFontMetricsF(f).horizontalAdvance(QString::fromStdString(name)); };
    struct Case {
        const char* what;
        double share;     // of the width the name takes at the band's size
        bool smaller;     // set smaller than the band's size
        bool whole;       // and then fits whole
    };
    const Case cases[] = {
        {"room for it", 1.0, false, true},
        {"a little short", 0.9, true, true},
        {"far too short: the smallest, elided", 0.5, true, false},
    };
    for (const auto& c : cases) {
        // Rounded up, so that at a share of 1.0 the whole-pixel width is not a fraction too small
        // for the name, which would set it smaller.
        const int width = static_cast<int>(std::ceil(fullWidth * c.share));
        const QFont f = OverviewView::nameFont(name, band, width);
        EXPECT_EQ(f.pixelSize() < full.pixelSize(), c.smaller) << c.what;
        EXPECT_EQ(widthIn(f) <= width, c.whole) << c.what;
        // Whole-number arithmetic rounds the floor down: a full size of 22 pixels would allow 16.
        // At half the width even that smallest size is too wide, so the name no longer fits whole.
        EXPECT_GE(f.pixelSize(), full.pixelSize() * 3 / 4) << c.what << ": smaller than three quarters";
    }
}

TEST_F(OverviewTest, ChoosingATileClosesTheOverviewThenSwitchesThere) {
    start(4);
    world->desktop.makeCurrent(desktop(1));
    world->runFor(0);
    auto& overview = OverviewWindowController::shared();
    overview.open(QGuiApplication::primaryScreen());
    ASSERT_TRUE(overview.isOpen());
    EXPECT_EQ(overview.view().highlighted(), 0);
    // Two steps from index 0 reach index 2, which is desktop 3.
    key(&overview.view(), Qt::Key_Right);
    key(&overview.view(), Qt::Key_Right);
    key(&overview.view(), Qt::Key_Return);
    EXPECT_FALSE(overview.isOpen()) << "the overview stays open";
    // This must be checked before the world runs again: Return has closed the overview, but the
    // switch is still waiting and happens during the run below.
    EXPECT_EQ(world->desktop.activeSpace(), desktop(1)) << "the switch starts after it has closed";
    world->runFor(5);
    EXPECT_EQ(world->desktop.activeSpace(), desktop(3));
}

TEST_F(OverviewTest, ItOpensCentredOnTheScreenAskedAndOnceAtATime) {
    start(2);
    auto& overview = OverviewWindowController::shared();
    auto* screen = QGuiApplication::primaryScreen();
    overview.open(screen);
    ASSERT_TRUE(overview.isOpen());
    auto frame = overview.view().frameGeometry();
    auto area = screen->availableGeometry();
    // One pixel of slack, since an odd difference in size cannot be halved exactly.
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
    // Opening it again while open must leave the same window in place; the toggle after it then
    // closes it.
    overview.open(screen);
    EXPECT_EQ(overview.view().frameGeometry(), frame);
    overview.toggle();
    EXPECT_FALSE(overview.isOpen());
}

// A popup holds the keyboard and a click elsewhere closes it; where the desktop gives a popup
// neither (a compositor's own window has them), the overview is a window that takes the
// keyboard and closes when another window gets it, as the popup would on a click elsewhere.
TEST_F(OverviewTest, WhereAPopupGetsNoKeyboardTheOverviewIsAWindowThatClosesWhenItLosesIt) {
    start(2);
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "a window that takes the keyboard" : "a popup");
        features.focused = focused;
        // A fresh program on the same desktop: the overview's window is made once per program.
        auto services = world->services();
        services.features = &features;
        // The old context is let go before the new one is built, so the two never exist together.
        // Assigning alone would build the second while the first was still alive.
        context_.reset();
        context_ = std::make_unique<zonelet::AppContext>(services);
        auto& overview = OverviewWindowController::shared();
        overview.open(QGuiApplication::primaryScreen());
        ASSERT_TRUE(overview.isOpen());
        auto& view = overview.view();
        EXPECT_EQ(view.windowType(), focused ? Qt::Window : Qt::Popup);
        EXPECT_TRUE(view.windowFlags().testFlag(Qt::FramelessWindowHint));
        // The loss of the keyboard is sent by hand, so the test does not depend on another window
        // really taking it. The popup must ignore it and stay open.
        QEvent deactivated(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&view, &deactivated);
        EXPECT_EQ(overview.isOpen(), !focused) << "closed when another window got the keyboard";
        // The popup is still open at this point, so it is closed before the next pass replaces the
        // context.
        overview.close();
    }
}

}  // namespace
