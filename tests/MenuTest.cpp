// Menus and the simulated status bar: item layout at the right end of the menu bar, opening,
// selecting, key equivalents and the keys an open menu receives.

#include "SimFixture.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/TextInput.h"
#include "platform/qt/QtMenuPresenter.h"

namespace {

using platform::Menu;
using platform::MenuItem;
using platform::StatusItem;

// Refills the menu each time it is asked, counts the requests, and gives the one item an action
// that records whether the menu was still open when it ran. The action refers to both the filler
// and the menu, so both must still exist when it runs.
class Filler : public platform::MenuDelegate {
public:
    void menuNeedsUpdate(Menu& menu) override {
        ++calls;
        // Without this, a second opening would add another "Open" below the first.
        menu.removeAllItems();
        menu.addItem(std::make_unique<MenuItem>("Open", [this, &menu] { openAtAction = menu.isTracking(); }, "o"));
    }
    int calls = 0;
    // Starts as true, so a test that expects false also fails when the action never ran at all.
    bool openAtAction = true;
};

class MenuTest : public testing_support::SimTest {
protected:
    // The frame tests below rely on this size: x 1440 is the right end of the menu bar and y 900
    // its top, as y grows upwards.
    void SetUp() override { addDisplay(1, 1440, 900); }
};

// Each item's right edge is worked out from the one made before it: the first ends at 1440 less
// the margin, the second at the first's left edge less the spacing, the third likewise from the
// second.
TEST_F(MenuTest, ItemsSitAtTheRightEndNewestLeftmost) {
    auto& bar = world->statusBar;
    auto& first = bar.statusItem(StatusItem::squareLength);
    auto& second = bar.statusItem(140);
    auto& third = bar.statusItem(StatusItem::variableLength);
    // A variable-length item takes its width from its title, so the title is set before the frames
    // are read.
    third.button()->setTitle("Desktop 1");
    auto f1 = *bar.frameOf(first), f2 = *bar.frameOf(second), f3 = *bar.frameOf(third);
    EXPECT_EQ(f1.maxX(), 1440 - bar.rightMargin);
    EXPECT_EQ(f1.width, bar.thickness());
    EXPECT_EQ(f1.maxY(), 900);
    EXPECT_EQ(f2.width, 140);
    EXPECT_EQ(f2.maxX(), f1.minX() - bar.spacing);
    EXPECT_GT(f3.width, 2 * bar.itemPadding);  // the title's width plus padding
    EXPECT_EQ(f3.maxX(), f2.minX() - bar.spacing);
    third.button()->setTitle("Desktop 1 with a much longer name");
    // f3 is a copy from before the title changed, so this compares the new width with the old one.
    EXPECT_GT(bar.widthOf(third), f3.width);
}

// Follows one item through three clicks. The first opens the menu and fills it, choosing "Open"
// closes it, the second click opens it again and the third closes it.
TEST_F(MenuTest, OpeningAsksTheDelegateAndSelectingClosesBeforeTheAction) {
    auto& item = world->statusBar.statusItem(StatusItem::variableLength);
    item.setMenu(std::make_unique<Menu>());
    Filler filler;
    item.menu()->setDelegate(&filler);
    world->statusBar.click(item);
    EXPECT_EQ(filler.calls, 1);
    EXPECT_TRUE(item.menu()->isTracking());
    EXPECT_EQ(world->statusBar.openMenu(), item.menu());
    EXPECT_TRUE(world->desktop.programMenuOpen);
    // The action reads isTracking() while it runs, so openAtAction turns false only if the menu
    // closed first.
    item.menu()->performActionForItem(0);
    EXPECT_FALSE(filler.openAtAction);
    EXPECT_FALSE(item.menu()->isTracking());
    EXPECT_FALSE(world->desktop.programMenuOpen);
    // The last menu stays known after it has closed, when no menu is open.
    EXPECT_EQ(world->statusBar.lastMenu(), item.menu());
    // A second click on an open item closes it.
    world->statusBar.click(item);
    world->statusBar.click(item);
    EXPECT_FALSE(item.menu()->isTracking());
    // Two openings in three clicks: the click that closes the menu does not ask the delegate
    // again.
    EXPECT_EQ(filler.calls, 2);
}

TEST_F(MenuTest, AnOpenMenuTakesEscapeAndItsKeyEquivalents) {
    auto& item = world->statusBar.statusItem(StatusItem::variableLength);
    item.setMenu(std::make_unique<Menu>());
    Filler filler;
    item.menu()->setDelegate(&filler);
    world->statusBar.click(item);
    // Escape needs no character and no modifier; the key code alone closes the menu.
    world->events.deliverInput({platform::nsevent::keyDown, {}, platform::keycode::escape, {}, 0});
    EXPECT_FALSE(item.menu()->isTracking());
    world->statusBar.click(item);
    world->events.deliverInput({platform::nsevent::keyDown, {}, 31, "o", 0});  // without Command
    EXPECT_TRUE(item.menu()->isTracking());
    // The same key as before, now with Command: the menu closes first and then the item's action
    // runs, which is what turns openAtAction false.
    world->events.deliverInput({platform::nsevent::keyDown, {}, 31, "o", platform::nsevent::modifierCommand});
    EXPECT_FALSE(item.menu()->isTracking());
    EXPECT_FALSE(filler.openAtAction);
}

// The header takes up an index like any other item: it is item 0 and "Open" is item 1. That is why
// the test must show that choosing index 0 does nothing.
TEST_F(MenuTest, ASectionHeaderIsShownButCannotBeChosen) {
    auto& item = world->statusBar.statusItem(StatusItem::variableLength);
    item.setMenu(std::make_unique<Menu>());
    // Set before the click that opens the menu, because the test needs this presenter's row frames
    // and its clicks at a point.
    world->statusBar.setPresenter(std::make_unique<platform::qt::QtMenuPresenter>(world->appearance));
    int chosen = 0;
    class Headed : public platform::MenuDelegate {
    public:
        explicit Headed(int& chosen) : chosen_(chosen) {}
        void menuNeedsUpdate(Menu& menu) override {
            menu.removeAllItems();
            menu.addItem(MenuItem::sectionHeader("Right-hand display"));
            menu.addItem(std::make_unique<MenuItem>("Open", [this] { ++chosen_; }));
        }
        int& chosen_;
    } headed(chosen);
    item.menu()->setDelegate(&headed);
    world->statusBar.click(item);
    auto* header = item.menu()->itemAt(0);
    // Stops the test here if the header is missing, since the next lines use the pointer.
    ASSERT_TRUE(header && header->isSectionHeader());
    EXPECT_EQ(header->title(), "Right-hand display");
    EXPECT_FALSE(header->action());
    EXPECT_FALSE(item.menu()->itemAt(1)->isSectionHeader());
    // Drawn as its own row, above the item, in the presenter's header height.
    auto* presenter = world->statusBar.presenter();
    auto headerFrame = *presenter->frameOfItem(*item.menu(), 0);
    auto itemFrame = *presenter->frameOfItem(*item.menu(), 1);
    EXPECT_EQ(headerFrame.height, platform::qt::QtMenuPresenter::sectionHeaderHeight);
    // With y growing upwards, the header's lower edge is the item's upper edge, so the rows touch
    // without a gap.
    EXPECT_EQ(headerFrame.minY(), itemFrame.maxY());
    // A click on it, or choosing it by index, keeps the menu open and runs nothing.
    presenter->simulateClick(*item.menu(), {headerFrame.midX(), headerFrame.midY()});
    item.menu()->performActionForItem(0);
    EXPECT_TRUE(item.menu()->isTracking());
    EXPECT_EQ(chosen, 0);
    // The same kind of click on the real item does run its action, which shows that the zero above
    // comes from the header and not from clicks being lost.
    presenter->simulateClick(*item.menu(), {itemFrame.midX(), itemFrame.midY()});
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(item.menu()->isTracking());
}

// The lookup starts from a widget nested inside the item's view, not from the view itself.
// Ownership passes along with it: the child belongs to the view, the view to the item, and the
// item to the menu.
TEST_F(MenuTest, AViewFindsItsEnclosingItem) {
    Menu menu;
    auto entry = std::make_unique<MenuItem>();
    auto view = std::make_unique<QWidget>();
    auto* child = new QWidget(view.get());
    entry->setView(std::move(view));
    // The entry has been moved from after this call, so the returned reference is the way to reach
    // the item.
    auto& added = menu.addItem(std::move(entry));
    EXPECT_EQ(MenuItem::enclosingMenuItem(child), &added);
    EXPECT_EQ(added.menu(), &menu);
    QWidget stray;
    // A widget outside any menu item gives null.
    EXPECT_EQ(MenuItem::enclosingMenuItem(&stray), nullptr);
}

// A menu taller than its screen ends above the screen's bottom and scrolls: the first items show
// at first, the wheel brings the last into view, and clicking it there performs it.
TEST_F(MenuTest, AMenuTallerThanItsScreenScrollsToEveryItem) {
    struct Case {
        int items;
        bool scrolls;
    };
    // The menu hangs from the anchor's lower edge at y 876. Ten items fit in the room below it,
    // while 60 and 200 do not and must scroll.
    for (auto [count, scrolls] : {Case{10, false}, Case{60, true}, Case{200, true}}) {
        platform::qt::QtMenuPresenter presenter(world->appearance);
        Menu menu;
        // No item has the number -1, so a click that performs nothing cannot pass for item 0.
        int performed = -1;
        for (int i = 0; i < count; ++i)
            menu.addItem(std::make_unique<MenuItem>("Item " + std::to_string(i), [&performed, i] { performed = i; }));
        platform::Rect screen{0, 0, 1440, 900};
        platform::Rect anchor{1200, 876, 80, 24};
        menu.popUp(anchor, screen, &presenter);
        auto frame = *presenter.frame(menu);
        EXPECT_GE(frame.minY(), screen.y + platform::qt::QtMenuPresenter::screenMargin - 0.5) << count;
        EXPECT_EQ(frame.maxY(), anchor.minY()) << count;
        std::size_t last = static_cast<std::size_t>(count - 1);
        EXPECT_TRUE(presenter.isItemVisible(menu, 0)) << count;
        EXPECT_EQ(presenter.isItemVisible(menu, last), !scrolls) << count;
        // The limit makes a menu that never shows its last item fail at the check below instead of
        // looping forever. With ten items the last is visible at once, so nothing is scrolled and
        // the offset stays 0.
        for (int i = 0; i < 1000 && !presenter.isItemVisible(menu, last); ++i)
            presenter.simulateScroll(menu, {frame.midX(), frame.midY()}, 1);
        ASSERT_TRUE(presenter.isItemVisible(menu, last)) << count;
        EXPECT_EQ(presenter.scrollOffset(menu) > 0, scrolls) << count;
        // Read after scrolling, because the click must land where the row is now, inside the
        // menu's frame.
        auto item = *presenter.frameOfItem(menu, last);
        EXPECT_TRUE(frame.contains({item.midX(), item.midY()})) << count;
        presenter.simulateClick(menu, {item.midX(), item.midY()});
        EXPECT_EQ(performed, count - 1) << count;
        // Scrolling further than the end, or back past the start, stops there.
        menu.popUp(anchor, screen, &presenter);
        presenter.simulateScroll(menu, {frame.midX(), frame.midY()}, -5);
        EXPECT_EQ(presenter.scrollOffset(menu), 0) << count;
        menu.cancelTracking();
    }
}

// The menu's panel is drawn for the size and appearance of each opening: an opening with more
// items, or in the other appearance, never shows the last opening's panel.
TEST_F(MenuTest, ThePanelFollowsTheSizeAndAppearanceOfEachOpening) {
    platform::qt::QtMenuPresenter presenter(world->appearance);
    Menu menu;
    platform::Rect screen{0, 0, 1440, 900};
    platform::Rect anchor{1200, 876, 80, 24};
    // Opens the menu afresh with the given number of items and appearance, and returns a picture
    // of its window. The same menu and presenter serve every call, so anything kept from the last
    // opening would show in the picture.
    auto open = [&](int items, bool dark) {
        // The menu is still open from the call before, so it is closed before its items are
        // replaced.
        menu.cancelTracking();
        menu.removeAllItems();
        for (int i = 0; i < items; ++i) menu.addItem(std::make_unique<MenuItem>("Item " + std::to_string(i), [] {}));
        menu.setAppearance(dark);
        menu.popUp(anchor, screen, &presenter);
        return presenter.window(menu)->grab().toImage();
    };
    // Samples the middle column: row 2 lies on the panel's face near the top, and the last row on
    // its edge.
    auto red = [](const QImage& image, int y) { return image.pixelColor(image.width() / 2, y).red(); };
    QImage light = open(3, false);
    int lightFace = red(light, 2);
    EXPECT_GT(lightFace, 200);
    EXPECT_LT(red(light, light.height() - 1), lightFace - 20) << "the edge at the bottom";
    QImage dark = open(3, true);
    // Three items again give the same size, so only the appearance differs. A panel reused because
    // its size matched would still be light and fail the next check.
    EXPECT_EQ(dark.size(), light.size());
    EXPECT_LT(red(dark, 2), 80);
    QImage taller = open(6, true);
    // Must hold before the next check, which reads the taller picture at the row where the shorter
    // panel had its bottom edge. That row must now have the colour of the face.
    ASSERT_GT(taller.height(), dark.height());
    EXPECT_EQ(red(taller, dark.height() - 1), red(taller, 2)) << "inside the panel now";
    EXPECT_NE(red(taller, taller.height() - 1), red(taller, 2)) << "the edge at the new bottom";
    menu.cancelTracking();
}

}  // namespace
