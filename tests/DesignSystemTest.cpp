// The form building blocks: the document view's height, the self-hiding scroller, the margins
// at every width, row alignment, control widths, wrapping notes and the slider's real values.

#include <QApplication>
#include <QColorDialog>
#include <cmath>
#include <QComboBox>
#include <QScrollBar>

#include "DesignSystem.h"
#include "SimFixture.h"

namespace {

using namespace zonelet;

// Builds settings forms off screen, lays them out and checks the resulting geometry in whole
// pixels. A layout test fills a SettingsForm first and then hands it to show(), which builds the
// tab, forces the layout and returns the scroll view. The test then reads positions from the
// view's document, the form's grid or single cells, and resize() repeats the layout at another
// size. Scroller timing runs on the simulated world's clock, so no test waits in real time. The
// font, slider and color well tests need no tab and work on those pieces directly.
class DesignSystemTest : public testing_support::SimTest {
protected:
    // Runs before the test body, so whatever context() sets up is in place before the first widget
    // is built.
    DesignSystemTest() { context(); }
    // The tab is still null in tests that never call show(), and deleting null does nothing. A
    // form local to a test body is already gone by now, so the tab outlives it.
    ~DesignSystemTest() override { delete tab; }

    // Call it once per test and only after the rows are added: the tab is built here, and the
    // fixture keeps and deletes just the last one. The attribute has to be set before show(), so
    // that the widget counts as visible and gets laid out without appearing on a screen.
    FormScrollView* show(SettingsForm& form, int width = 400, int height = 300) {
        tab = form.buildTab();
        tab->setAttribute(Qt::WA_DontShowOnScreen, true);
        tab->resize(width, height);
        tab->show();
        // Qt posts layout requests instead of running them at once. Without this dispatch the
        // tests would read geometry from before the layout.
        QCoreApplication::sendPostedEvents();
        return tab->findChild<FormScrollView*>();
    }
    void resize(int width, int height) {
        tab->resize(width, height);
        QCoreApplication::sendPostedEvents();
    }
    // The rectangle of w in the coordinates of ancestor, which must be one of its parents, as
    // mapTo() requires. QRect::right() and bottom() name the last pixel inside, hence the extra "-
    // 1" wherever a gap is measured.
    static QRect in(QWidget* w, QWidget* ancestor) { return {w->mapTo(ancestor, QPoint(0, 0)), w->size()}; }

    QWidget* tab = nullptr;
};

TEST_F(DesignSystemTest, FontsAreTheSystemFontAtTheirSizes) {
    EXPECT_DOUBLE_EQ(DS::sizeOf(DS::headerFont()), 13);
    EXPECT_EQ(DS::headerFont().weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(DS::sizeOf(DS::noteFont()), 11);
    EXPECT_EQ(DS::noteFont().weight(), QFont::Normal);
    EXPECT_NEAR(DS::sizeOf(DS::systemFont(12.5)), 12.5, 1e-6);
}

TEST_F(DesignSystemTest, AnEmptyFormIsFortyPointsHighAndDoesNotScroll) {
    SettingsForm form;
    auto* view = show(form);
    // With no rows only the margins are left: 20 above and 20 below.
    EXPECT_EQ(view->document()->height(), 40);
    EXPECT_FALSE(view->hasScroller());
    EXPECT_FALSE(view->isScrollerShown());
}

TEST_F(DesignSystemTest, ATallFormShowsItsScrollerWhileScrollingAndNeverScrollsSideways) {
    SettingsForm form;
    // The 12-pixel gaps between 30 rows already take 29 * 12 = 348, so the document outgrows a
    // 200-pixel view whatever the font.
    for (int i = 0; i < 30; ++i) form.full(DS::label("Row " + std::to_string(i)));
    auto* view = show(form, 400, 200);
    ASSERT_TRUE(view->hasScroller());
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->document()->width(), view->viewport()->width());
    EXPECT_TRUE(view->isScrollerShown());  // flashed when the document first outgrows the view
    // Just past the delay, so the initial flash has to be over before scrolling is tested on its
    // own.
    world->runFor(FormScrollView::scrollerFadeDelay + 0.01);
    EXPECT_FALSE(view->isScrollerShown());

    // Scrolling must show the scroller again and restart the delay. At 0.1 short of it the
    // scroller is still there; 0.2 later the total is 0.1 past it and the scroller is gone.
    view->verticalScrollBar()->setValue(50);
    EXPECT_TRUE(view->isScrollerShown());
    EXPECT_EQ(view->scroller()->value(), 50);
    world->runFor(FormScrollView::scrollerFadeDelay - 0.1);
    EXPECT_TRUE(view->isScrollerShown());
    world->runFor(0.2);
    EXPECT_FALSE(view->isScrollerShown());
}

TEST_F(DesignSystemTest, TheGridStaysTwentyPointsInsideAtEveryWidth) {
    SettingsForm form;
    form.row("Name:", new QComboBox, 220);
    std::string words;
    // Long enough to wrap, so the grid's height changes with the width and the height check below
    // means something.
    for (int i = 0; i < 100; ++i) words += "word ";
    form.note(words);
    auto* view = show(form, 500, 300);
    // The first width equals the one shown, then the form grows and shrinks, so a layout that
    // adapts in one direction only would fail.
    for (int width : {500, 640, 380}) {
        resize(width, 300);
        auto r = in(form.grid(), view->document());
        EXPECT_EQ(r.left(), 20) << width;
        // In a document 500 wide, a grid from 20 to 479 gives 500 - 479 - 1 = 20.
        EXPECT_EQ(view->document()->width() - r.right() - 1, 20) << width;
        EXPECT_EQ(r.top(), 20) << width;
        EXPECT_EQ(view->document()->height(), r.height() + 40) << width;
    }
}

TEST_F(DesignSystemTest, SliderRowsAreCentredAndPopUpRowsShareTheTextBaseline) {
    SettingsForm form;
    auto* slider = new Slider(0, 1, 0.5);
    auto sliderRow = form.row("Opacity:", slider, 220);
    auto* popUp = new QComboBox;
    popUp->addItem("Ember");
    auto popUpRow = form.row("Colors:", popUp, 220);
    auto* view = show(form);
    (void)view;
    auto* grid = form.grid();
    // The row's control decides its placement: a slider has no text to line up with, so its row is
    // centred, while a combo box shares its label's baseline.
    EXPECT_EQ(grid->rowYPlacement(sliderRow.index), GridView::YPlacement::center);
    EXPECT_EQ(grid->rowYPlacement(popUpRow.index), GridView::YPlacement::firstBaseline);

    auto* sliderLabel = grid->cellView(sliderRow.index, 0);
    // Centres are whole pixels, so an odd and an even height can differ by one.
    EXPECT_NEAR(in(sliderLabel, grid).center().y(), in(slider, grid).center().y(), 1);
    auto* popUpLabel = grid->cellView(popUpRow.index, 0);
    EXPECT_EQ(popUpLabel->y() + GridView::firstBaseline(popUpLabel), popUp->y() + GridView::firstBaseline(popUp));
    // Labels stand right-aligned against their controls.
    EXPECT_EQ(sliderLabel->geometry().right(), popUpLabel->geometry().right());
    EXPECT_EQ(slider->x(), popUp->x());
    // The gap between the label column and the control column.
    EXPECT_EQ(slider->x() - sliderLabel->geometry().right() - 1, 12);
}

TEST_F(DesignSystemTest, AControlKeepsItsNaturalWidthUnlessOneIsGiven) {
    SettingsForm form;
    auto* natural = DS::label("1.0.0");
    form.row("Version:", natural);
    auto* fixed = new QComboBox;
    form.row("Theme:", fixed, 220);
    show(form, 500, 300);
    // The tab is far wider than this label, so the spare width must not be handed to the control.
    EXPECT_EQ(natural->width(), natural->sizeHint().width());
    EXPECT_EQ(fixed->width(), 220);
}

TEST_F(DesignSystemTest, AHeaderStandsSixteenPointsFurtherDown) {
    SettingsForm form;
    auto* first = DS::label("First");
    form.full(first);
    auto header = form.header("Section");
    auto* plain = DS::label("Plain");
    form.full(plain);
    show(form);
    auto* label = form.grid()->cellView(header.index, 0);
    EXPECT_EQ(form.grid()->rowTopPadding(header.index), 16);
    EXPECT_EQ(label->font(), DS::headerFont());
    // The usual 12 between rows plus the header's own 16 gives 28. Below the header only the 12
    // remain, so the extra space belongs to the top alone.
    EXPECT_EQ(label->y() - first->geometry().bottom() - 1, 12 + 16);
    EXPECT_EQ(plain->y() - label->geometry().bottom() - 1, 12);
}

TEST_F(DesignSystemTest, ANoteWrapsWithinTheFormAndFollowsItsWidth) {
    SettingsForm form;
    std::string text;
    for (int i = 0; i < 40; ++i) text += "wrapping words ";
    auto note = form.note(text);
    auto* view = show(form, 400, 600);
    auto* label = qobject_cast<WrappingLabel*>(form.grid()->cellView(note.index, 0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->width(), form.grid()->width());
    EXPECT_LE(in(label, view->document()).right(), view->document()->width() - 20);
    int narrowHeight = label->height();
    resize(700, 600);
    EXPECT_EQ(label->width(), form.grid()->width());
    // A wider label needs fewer lines, so its height must drop, which happens only if the wrapping
    // width is updated along with the real one.
    EXPECT_LT(label->height(), narrowHeight);
    EXPECT_EQ(label->preferredMaxLayoutWidth(), label->width());
}

TEST_F(DesignSystemTest, TheSliderKeepsRealValuesWithinItsRange) {
    Slider slider(60, 300, 160);
    double reported = 0;
    QObject::connect(&slider, &Slider::userChanged, [&](double v) { reported = v; });
    slider.performUserChange(123.456);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 123.456);
    EXPECT_DOUBLE_EQ(reported, 123.456);
    slider.performUserChange(5000);
    // Both ways in are held to 60..300: a user change to 5000 ends at 300, and setDoubleValue(10)
    // ends at 60.
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 300);
    slider.setDoubleValue(10);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 60);
    // A drag lands on positions between whole numbers too.
    slider.setValue(slider.maximum() / 3);
    // A third of the way through 60..300 is 60 + 240 / 3 = 140. The integer division of maximum()
    // drops a remainder, so the value lands close to 140 but not on it, which the next check
    // relies on.
    EXPECT_NEAR(slider.doubleValue(), 140, 0.01);
    EXPECT_NE(slider.doubleValue(), std::round(slider.doubleValue()));
}

TEST_F(DesignSystemTest, TheColorWellTakesThePickersChoice) {
    ColorWell well(QColor(255, 0, 0));
    // Starts as an invalid color, so the last check can pass only if the signal was delivered.
    QColor chosen;
    QObject::connect(&well, &ColorWell::colorChosen, [&](QColor c) { chosen = c; });
    well.click();
    ASSERT_NE(well.picker(), nullptr);
    // Setting the current color must reach the well right away; the dialog is never accepted here.
    well.picker()->setCurrentColor(QColor(0, 128, 255));
    EXPECT_EQ(well.color(), QColor(0, 128, 255));
    EXPECT_EQ(chosen, QColor(0, 128, 255));
}

}  // namespace
