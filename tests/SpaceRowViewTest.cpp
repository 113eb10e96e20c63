// The desktop row inside an open menu: its dot, hover look, clicks, and renaming in place.

#include <QPainter>
#include <cmath>

#include "PreferencesStore.h"
#include "SimFixture.h"
#include "SpaceRowView.h"
#include "platform/TextInput.h"
#include "platform/qt/QtMenuPresenter.h"

namespace {

using zonelet::SpaceRowView;
using platform::keycode::escape;
using platform::keycode::keypadEnter;
using platform::keycode::returnKey;

// Builds one open menu holding a row for each of three desktops, and records what the rows report
// through their callbacks. Tests drive the rows through the simulated pointer, keyboard and clock,
// then look at the widgets and at the recorded lists.
class SpaceRowViewTest : public testing_support::SimTest {
protected:
    void SetUp() override {
        addDisplay(3);
        context();
        // The registry has to read the new display's desktops before ordinarySpaces() is asked for
        // them below, or there would be no rows to build.
        zonelet::SpaceManager::shared().reload();
        item_ = &world->statusBar.statusItem(platform::StatusItem::variableLength);
        item_->button()->setTitle("Desktops");
        item_->setMenu(std::make_unique<platform::Menu>());
        world->statusBar.setPresenter(std::make_unique<platform::qt::QtMenuPresenter>(world->appearance));
        auto spaces = zonelet::SpaceManager::shared().ordinarySpaces();
        for (std::size_t i = 0; i < spaces.size(); ++i) {
            auto row = std::make_unique<SpaceRowView>(spaces[i], "Desktop " + std::to_string(i + 1),
                                                      QColor(Qt::red), i == 0, std::nullopt);
            // The index is captured by value, since the callback runs long after the loop has
            // ended. The menu's state is noted inside the callback, because only there can a test
            // see whether the menu had closed before the switch.
            row->onSwitch = [this, i] {
                switched.push_back(i);
                menuOpenAtSwitch = menu().isTracking();
            };
            row->onCommitRename = [this](const std::string& text) { committed.push_back(text); };
            // The plain pointer is taken before the row moves into its menu item. From then on the
            // item owns the row, so these pointers are good only until the menu's items are
            // removed.
            rows.push_back(row.get());
            auto entry = std::make_unique<platform::MenuItem>();
            entry->setView(std::move(row));
            menu().addItem(std::move(entry));
        }
        // Opens the menu, so a test body starts with it tracking and with the rows laid out.
        world->statusBar.click(*item_);
    }
    // Destroys the rows while the fixture's members still exist, because their callbacks write
    // into those members.
    void TearDown() override { menu().removeAllItems(); }

    platform::Menu& menu() { return *item_->menu(); }
    platform::Rect frame(std::size_t i) { return *world->statusBar.presenter()->frameOfItem(menu(), i); }
    platform::Point centre(std::size_t i) { return {frame(i).midX(), frame(i).midY()}; }
    // Converts the pencil's place in the widget, where y grows downwards, to the screen, where y
    // grows upwards. With the row's top edge at 500 and the pencil's centre 12 below it, the
    // result is 488.
    platform::Point pencil(std::size_t i) {
        QRect g = rows[i]->renameButton()->geometry();
        return {frame(i).x + g.center().x(), frame(i).maxY() - g.center().y()};
    }
    // Moves the desktop's pointer as well, so code that asks for the pointer's position gets the
    // point that was clicked.
    void click(platform::Point p) {
        world->desktop.pointer = p;
        world->statusBar.presenter()->simulateClick(menu(), p);
    }
    // Rows notice the pointer on a timer and not on the move itself, so one full interval has to
    // pass before the hover look is there.
    void hover(std::size_t i) {
        world->events.movePointer(centre(i));
        world->runFor(SpaceRowView::hoverInterval);
    }
    void key(std::uint16_t code, std::string chars = {}, std::uint64_t modifiers = 0) {
        world->events.deliverInput({platform::nsevent::keyDown, world->desktop.pointer, code, std::move(chars), modifiers});
    }
    // The characters travel in the event's text. The key code is 49 for a space and 0 for the
    // rest. The five bytes of an ideographic space and a no-break space thus become two key
    // presses.
    void type(const std::string& text) {
        // One key per character, not per byte of its UTF-8.
        for (char32_t c : QString::fromStdString(text).toUcs4())
            key(c == U' ' ? 49 : 0, QString::fromUcs4(&c, 1).toStdString());
    }
    // Hovering comes first because the pencil is hidden, and cannot be clicked, until its row is
    // highlighted. A failed ASSERT here leaves this helper but not the test that called it.
    void startRenaming(std::size_t i) {
        hover(i);
        click(pencil(i));
        ASSERT_TRUE(rows[i]->isEditing());
    }

    platform::StatusItem* item_ = nullptr;
    std::vector<SpaceRowView*> rows;
    std::vector<std::size_t> switched;
    // Starts as true, so finding it false proves that the switch callback ran and saw a closed
    // menu.
    bool menuOpenAtSwitch = true;
    std::vector<std::string> committed;
};

TEST_F(SpaceRowViewTest, ClickingTheNameSwitchesOnlyAfterTheMenuHasClosed) {
    click(centre(1));
    EXPECT_FALSE(menu().isTracking());
    EXPECT_TRUE(switched.empty());  // scheduled, not yet run
    // Running for zero seconds carries out work that is already due without moving the clock,
    // which is enough for the deferred switch.
    world->runFor(0);
    EXPECT_EQ(switched, std::vector<std::size_t>{1});
    EXPECT_FALSE(menuOpenAtSwitch);
}

TEST_F(SpaceRowViewTest, ClickingTheDotSwitchesToo) {
    auto f = frame(2);
    click({f.x + 21, f.midY()});
    world->runFor(0);
    EXPECT_EQ(switched, std::vector<std::size_t>{2});
}

TEST_F(SpaceRowViewTest, ThePencilStartsRenamingWithTheNameSelectedAndDoesNotSwitch) {
    startRenaming(2);
    // A switch that had been scheduled by mistake would run within this second, so the empty list
    // below means that none was.
    world->runFor(1);
    EXPECT_TRUE(switched.empty());
    EXPECT_TRUE(menu().isTracking());
    EXPECT_TRUE(rows[2]->editField()->isVisible());
    EXPECT_FALSE(rows[2]->label()->isVisible());
    EXPECT_FALSE(rows[2]->renameButton()->isVisible());
    EXPECT_EQ(rows[2]->editField()->selectedText(), "Desktop 3");
    EXPECT_TRUE(rows[2]->isHighlighted());  // the hover look stays as it was
}

TEST_F(SpaceRowViewTest, TheHiddenPencilCannotBeClicked) {
    // Without hovering first the pencil is hidden: its place belongs to the row.
    world->desktop.pointer = {0, 0};
    world->runFor(SpaceRowView::hoverInterval);
    auto p = pencil(0);
    // Calls the presenter directly because click() would also move the pointer onto the row. With
    // the pointer left at the corner, the click counts as one on the row and closes the menu.
    world->statusBar.presenter()->simulateClick(menu(), p);
    EXPECT_FALSE(rows[0]->isEditing());
    EXPECT_FALSE(menu().isTracking());
}

struct CommitCase {
    std::string typed;
    std::uint16_t key;
    // What the label shows afterwards. It differs from the typed text when that is nothing but
    // white space.
    std::string shown;
};

// The cases run on the same row without reopening the menu, so a commit must leave the menu open.
// The first case leaves "  Mail " on the label and the second still falls back to "Desktop 2": the
// old name is the one the row was made with, not the last one shown.
TEST_F(SpaceRowViewTest, ConfirmingShowsTheTextOrTheOldNameAndPassesItUntrimmed) {
    const CommitCase cases[] = {
        {"  Mail ", returnKey, "  Mail "},
        {"   ", returnKey, "Desktop 2"},
        {"\xe3\x80\x80\xc2\xa0", returnKey, "Desktop 2"},  // ideographic and no-break spaces
        {"\xe2\x80\xa8\xe2\x80\x83", returnKey, "Desktop 2"},  // a line separator and an em space
        {"Work", keypadEnter, "Work"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.typed);
        committed.clear();
        startRenaming(1);
        type(c.typed);
        key(c.key);
        EXPECT_FALSE(rows[1]->isEditing());
        // The callback gets the typed text exactly, even when the label falls back. It also shows
        // that typing replaced the selected name and did not add to it.
        EXPECT_EQ(committed, std::vector<std::string>{c.typed});
        EXPECT_EQ(rows[1]->label()->text().toStdString(), c.shown);
        EXPECT_TRUE(rows[1]->label()->isVisible());
        EXPECT_FALSE(rows[1]->editField()->isVisible());
        EXPECT_FALSE(rows[1]->renameButton()->isVisible());
    }
    EXPECT_TRUE(switched.empty());
}

TEST_F(SpaceRowViewTest, EscapeRestoresTheLabelAndReportsNothing) {
    startRenaming(0);
    type("Scratch");
    key(escape);
    EXPECT_FALSE(rows[0]->isEditing());
    EXPECT_TRUE(committed.empty());
    EXPECT_EQ(rows[0]->label()->text(), "Desktop 1");
    EXPECT_TRUE(rows[0]->label()->isVisible());
    // Keys go back to the rest of the program: the row's monitor is gone.
    EXPECT_EQ(world->events.localMonitorCount(), 0u);
}

// Keys reach the field through the row's own handling while the menu is tracking. "Mai" loses its
// last letter and gains "il", giving "Mail".
TEST_F(SpaceRowViewTest, TypingWhileTheMenuIsOpenEditsTheField) {
    startRenaming(1);
    type("Mai");
    key(platform::keycode::deleteBackward);
    type("il");
    EXPECT_EQ(rows[1]->editField()->text(), "Mail");
    // The cursor moves to just before the "l", so the next letter lands inside the word and not at
    // its end.
    key(platform::keycode::leftArrow);
    type("x");
    EXPECT_EQ(rows[1]->editField()->text(), "Maixl");
    // Command-A selects the whole text, so the next letter replaces all of it.
    key(0, "a", platform::nsevent::modifierCommand);
    type("Z");
    EXPECT_EQ(rows[1]->editField()->text(), "Z");
}

TEST_F(SpaceRowViewTest, ClicksOnTheRowWhileRenamingDoNothing) {
    startRenaming(1);
    auto f = frame(1);
    click({f.x + 21, f.midY()});  // the dot
    // Gives a deferred switch its chance to run before the checks, since a click on the dot
    // normally schedules one.
    world->runFor(0);
    EXPECT_TRUE(rows[1]->isEditing());
    EXPECT_TRUE(menu().isTracking());
    EXPECT_TRUE(switched.empty());
    // A click in the edit field goes to the field.
    click(centre(1));
    EXPECT_TRUE(rows[1]->isEditing());
    EXPECT_TRUE(switched.empty());
}

// Closing the menu hides the row but does not end the rename: Return still commits afterwards,
// while ordinary letters no longer reach the field. The second half releases a row in the middle
// of a rename, which must take its key monitor away too.
TEST_F(SpaceRowViewTest, ARenameOutlivesTheMenuUntilTheRowIsReleased) {
    startRenaming(2);
    type("Mail");
    menu().cancelTracking();
    world->desktop.programFrontmost = true;  // another window of the program has the keys
    key(0, "x");  // without a field editor the key passes on
    EXPECT_EQ(rows[2]->editField()->text(), "Mail");
    key(returnKey);
    EXPECT_EQ(committed, std::vector<std::string>{"Mail"});
    // Opens the menu again, because the pencil can be reached only in an open menu.
    world->statusBar.click(*item_);
    startRenaming(0);
    menu().removeAllItems();
    // The rows went with the menu items, so the pointers left here would dangle.
    rows.clear();
    EXPECT_EQ(world->events.localMonitorCount(), 0u);
    // A monitor left behind would receive this key and call into the destroyed row.
    key(returnKey);  // the released row is never touched
}

TEST_F(SpaceRowViewTest, EscapeAfterTheMenuHasClosedCancelsTheRename) {
    startRenaming(2);
    type("Mail");
    menu().cancelTracking();
    EXPECT_TRUE(rows[2]->isEditing()) << "closing the menu does not end the rename";
    world->desktop.programFrontmost = true;  // another window of the program has the keys
    key(escape);
    EXPECT_FALSE(rows[2]->isEditing());
    EXPECT_TRUE(committed.empty());
    EXPECT_EQ(rows[2]->label()->text(), "Desktop 3");
    EXPECT_EQ(world->events.localMonitorCount(), 0u);
    // Return commits a rename that is still running, so the empty list shows that Escape ended
    // this one for good.
    key(returnKey);
    EXPECT_TRUE(committed.empty()) << "nothing left to commit";
}

TEST_F(SpaceRowViewTest, HoverFollowsThePointerOnTheTimerAndEndsWithTheMenu) {
    world->events.movePointer(centre(1));
    // One millisecond short of the 0.05 second interval. The clock has stood still since the menu
    // opened, so the first timer tick is due exactly at the end of the next step.
    world->runFor(0.049);
    EXPECT_FALSE(rows[1]->isHighlighted());
    world->runFor(0.001);
    EXPECT_TRUE(rows[1]->isHighlighted());
    EXPECT_TRUE(rows[1]->renameButton()->isVisible());
    EXPECT_FALSE(rows[0]->isHighlighted());
    world->events.movePointer(centre(0));
    world->runFor(SpaceRowView::hoverInterval);
    EXPECT_FALSE(rows[1]->isHighlighted());
    EXPECT_FALSE(rows[1]->renameButton()->isVisible());
    EXPECT_TRUE(rows[0]->isHighlighted());
    menu().cancelTracking();
    // Checked without running the clock: closing the menu clears the highlight itself and does not
    // wait for another tick.
    EXPECT_FALSE(rows[0]->isHighlighted());
    EXPECT_FALSE(rows[0]->renameButton()->isVisible());
    // The pointer still rests where row 0 was, so a surviving timer would highlight the row again.
    world->runFor(1);  // no timer is left polling
    EXPECT_FALSE(rows[0]->isHighlighted());
}

TEST_F(SpaceRowViewTest, TheHoverBackgroundIsTheThemeAccentAtLowAlpha) {
    // Set after the rows were made, so the row has to follow the current theme and not one
    // remembered from its construction.
    zonelet::PreferencesStore::shared().setThemeName("Coral");
    hover(0);
    QImage picture(rows[0]->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    // Empty render flags leave out the window background and the child widgets, so the picture
    // holds just what the row itself paints over the white.
    rows[0]->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    QColor pixel = picture.pixelColor(100, 12);
    // Coral's accent (1, 0.39, 0.39) at alpha 0.16 over white.
    EXPECT_NEAR(pixel.redF(), 1.0, 0.01);
    // Accent and white mix to 1 - 0.16 * 0.61, about 0.902. Red stays at 1 because both colours
    // have full red.
    EXPECT_NEAR(pixel.greenF(), 1 - 0.16 * (1 - 0.39), 0.01);
}

// The opacity of a dot picture at a point given in points.
int alphaAt(const QImage& image, double x, double y) {
    // Points are scaled by the picture's pixel ratio and cut down to whole pixels. At a ratio of
    // 2, the point (1.5, 7) reads pixel (3, 14).
    return qAlpha(image.pixel(int(x * image.devicePixelRatio()), int(y * image.devicePixelRatio())));
}

TEST(SpaceRowDot, SolidForTheActiveDesktopRingOtherwiseFilledWithTheGlow) {
    sim::World world;
    // The rows use the shared services, so a display and a context must exist before the first one
    // is built.
    world.desktop.addDisplay("Main", 800, 600);
    zonelet::AppContext context(world.services());
    zonelet::SpaceInfo space{1, "U", "D", 0};
    QImage active = SpaceRowView(space, "A", Qt::blue, true, std::nullopt).makeDot();
    QImage glowing = SpaceRowView(space, "B", Qt::blue, false, QColor(255, 128, 0, 200)).makeDot();
    QImage bare = SpaceRowView(space, "C", Qt::blue, false, std::nullopt).makeDot();
    EXPECT_EQ(active.deviceIndependentSize(), QSizeF(14, 14));
    // Pixel (14, 14) is the centre, since the 14-point picture has two pixels to the point.
    EXPECT_EQ(active.pixelColor(14, 14), QColor(Qt::blue));
    EXPECT_EQ(alphaAt(active, 1.5, 7), 255);  // the solid dot reaches the square's edge
    EXPECT_EQ(alphaAt(bare, 7, 7), 0);        // a bare ring is empty inside
    EXPECT_EQ(alphaAt(bare, 0.3, 0.3), 0);    // and a circle leaves the corners free
    EXPECT_GT(alphaAt(bare, 1.1, 7), 100);    // the ring itself
    QColor centre = glowing.pixelColor(14, 14);
    EXPECT_EQ(centre.red(), 255);
    // The glow keeps its own alpha of 200 in the middle of the ring, with a little room for
    // rounding.
    EXPECT_NEAR(centre.alpha(), 200, 2);
}

// Pastel rings on a light menu keep an outline that stands out from the menu at 3:1 or more;
// strong colours need none and are drawn as they are.
TEST(SpaceRowDot, PaleRingsKeepAVisibleOutlineOnLightMenus) {
    sim::World world;
    world.desktop.addDisplay("Main", 800, 600);
    zonelet::AppContext context(world.services());
    zonelet::PreferencesStore::shared().setThemeName("Alpine");  // a light menu
    zonelet::SpaceInfo space{1, "U", "D", 0};
    // Relative luminance as WCAG defines it: each channel is made linear first, then weighted by
    // how bright it looks. Black gives 0 and white gives 1.
    auto luminance = [](QColor c) {
        auto ch = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    QColor menu = SpaceRowView::menuBackground(false);
    // Paints the dot over the menu colour and returns the highest contrast ratio found in any
    // pixel. Pixels that the dot does not cover equal the menu and give 1, the lowest ratio
    // possible.
    auto strongest = [&](const QImage& dot) {
        QImage onMenu(dot.size(), QImage::Format_RGB32);
        onMenu.fill(menu);
        // The temporary painter ends with this statement, so the picture is finished before its
        // pixels are read.
        QPainter(&onMenu).drawImage(0, 0, dot);
        double best = 1;
        for (int y = 0; y < onMenu.height(); ++y)
            for (int x = 0; x < onMenu.width(); ++x) {
                double a = luminance(onMenu.pixelColor(x, y)), b = luminance(menu);
                // Taking the larger luminance over the smaller makes the ratio work for outlines
                // darker or lighter than the menu. Black against white would give 1.05 / 0.05,
                // which is 21.
                best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
            }
        return best;
    };
    for (auto& palette : zonelet::PreferencesStore::palettes()) {
        if (palette.name != "Pastel") continue;
        for (auto& colour : palette.colors)
            for (bool active : {false, true}) {
                SpaceRowView row(space, "A", colour.color(), active, std::nullopt);
                EXPECT_GE(strongest(row.makeDot()), 3.0) << colour.color().name().toStdString() << (active ? " active" : "");
            }
    }
    // Strong blue stands out without help, so the row reports no outline colour for it.
    EXPECT_FALSE(SpaceRowView(space, "B", Qt::blue, false, std::nullopt).dotOutline());
}

// The active desktop's dot is solid to its edge; a hot desktop's glow sits inside its ring with
// a clear gap, even when the glow is as strong and as coloured as the ring.
TEST(SpaceRowDot, HotAndActiveAreToldApart) {
    sim::World world;
    world.desktop.addDisplay("Main", 800, 600);
    zonelet::AppContext context(world.services());
    zonelet::SpaceInfo space{1, "U", "D", 0};
    QImage active = SpaceRowView(space, "A", Qt::red, true, std::nullopt).makeDot();
    QImage hot = SpaceRowView(space, "B", Qt::red, false, QColor(Qt::red)).makeDot();
    // 2.8 points from the centre: inside the ring, outside the glow.
    EXPECT_EQ(alphaAt(active, 7, 7 - 4.4), 255);
    // The same point is covered in the active dot and empty here. This gap tells the two apart
    // when ring and glow share one colour.
    EXPECT_EQ(alphaAt(hot, 7, 7 - 4.4), 0);
    EXPECT_EQ(alphaAt(hot, 7, 7), 255);
}

}  // namespace
