// The preferences window: its tab list, the chrome of Stock and of the themed layouts, the
// navigation geometry, cards, monospaced type, the selected tab, every control's setting and
// the Diagnostics and About tabs.

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include "DesignSystem.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "platform/Window.h"

namespace {

using namespace zonelet;

// The fixture drives the one shared controller against the simulated world of SimTest. References
// that two open calls return are therefore the same object, and the second call replaces the
// content that the first one built.
class PreferencesWindowTest : public testing_support::SimTest {
protected:
    // The order matters: context comes first, then the theme and the tab index are set, and
    // showWindow last, because it builds the content from both. Pointers to buttons or controls
    // taken before a second call belong to the earlier content and should be looked up again.
    PreferencesWindowController& open(const std::string& theme, int tab = 0) {
        context();
        PreferencesStore::shared().setThemeName(theme);
        auto& prefs = PreferencesWindowController::shared();
        prefs.selectedTabIndex = tab;
        prefs.showWindow();
        return prefs;
    }
    // Searches the current content view at any depth by type and object name, so it also finds
    // controls in tabs that are not on show. A miss is only recorded as a failure and null is
    // returned, so a caller that uses the result directly would crash on it.
    template <class T>
    T* control(const char* name) {
        auto* found = PreferencesWindowController::shared().contentView()->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // What a user's choice in a pop-up does.
    static void choose(QComboBox* popUp, const QString& title) {
        // Setting the index from code makes QComboBox emit currentIndexChanged but not activated,
        // which Qt reserves for the user's own choice, so activated is emitted by hand. The
        // assertion leaves only this helper: with an unknown title nothing is chosen and the
        // calling test runs on.
        int index = popUp->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
    }
    platform::Value stored(std::string_view key) { return world->defaults->object(key); }
    // Counts the change notifications in the whole list that posted returns, each match adding 1.
    // Tests take the number before an action and compare it afterwards rather than expecting an
    // absolute count.
    int posts() {
        int n = 0;
        for (auto& name : posted()) n += name == PreferencesStore::didChange;
        return n;
    }
    // Widgets sit at different depths, so their own geometry is relative to different parents.
    // Mapping the origin into root makes frames comparable with fixed window coordinates.
    static QRect frameIn(QWidget* w, QWidget* root) { return {w->mapTo(root, QPoint(0, 0)), w->size()}; }
};

TEST_F(PreferencesWindowTest, TheSixTabsComeInTheirFixedOrder) {
    context();
    auto items = PreferencesWindowController::shared().tabItems();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"sign", "Label"},   {"colors", "Colors"},           {"menubar", "Menu Bar"},
        {"theme", "Theme"}, {"diagnostics", "Diagnostics"}, {"about", "About"}};
    // This has to be an assertion that stops the test, because the loop below indexes expected
    // with the positions of items.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].identifier, expected[i].first);
        EXPECT_EQ(items[i].label, expected[i].second);
        EXPECT_NE(items[i].view, nullptr);
        // The views have not been put into a window here, so the test owns them and deletes each
        // one.
        delete items[i].view;
    }
}

// A build for a picture of one tab: the same six tabs in the same order, but only the selected
// one holds controls; out of range, every tab is built as usual.
TEST_F(PreferencesWindowTest, AOneTabBuildGivesOnlyTheSelectedTabItsControls) {
    context();
    auto& prefs = PreferencesWindowController::shared();
    prefs.buildsSelectedTabOnly = true;
    // 0, 2 and 5 are the first, a middle and the last valid index; 6 and -1 lie just outside the
    // range on either side.
    for (int selected : {0, 2, 5, 6, -1}) {
        prefs.selectedTabIndex = selected;
        auto items = prefs.tabItems();
        ASSERT_EQ(items.size(), 6u);
        const bool inRange = selected >= 0 && selected < 6;
        for (int i = 0; i < 6; ++i) {
            ASSERT_NE(items[i].view, nullptr);
            // A tab that was left out still has a view, only an empty one, so having any
            // descendant widget is what marks it as built.
            bool built = !items[i].view->findChildren<QWidget*>().isEmpty();
            // With 2 selected, only i == 2 may hold controls. With 6, inRange is false, so the
            // expected value is true for all six tabs.
            EXPECT_EQ(built, !inRange || i == selected) << "selected " << selected << ", tab " << i;
            delete items[i].view;
        }
        EXPECT_EQ(items[1].identifier, "colors");
        EXPECT_EQ(items[2].label, "Menu Bar");
    }
}

TEST_F(PreferencesWindowTest, TheWindowIsTitledClosableAndSixHundredByFiveHundredTwenty) {
    auto& prefs = open("Stock");
    auto* window = prefs.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "Zonelet Preferences");
    // Compared for equality, not bit by bit, so an additional style such as resizable would fail
    // here too.
    EXPECT_EQ(window->styleMask(), platform::stylemask::titled | platform::stylemask::closable);
    EXPECT_EQ(window->frame().width, 600);
    EXPECT_EQ(window->frame().height, 520);
    EXPECT_TRUE(window->isVisible());
    // Closing hides the window but does not destroy it: the pointer is used again below, and
    // showing must bring back that same object.
    prefs.close();
    EXPECT_FALSE(window->isVisible());
    prefs.showWindow();
    EXPECT_EQ(prefs.window(), window);  // the same window again
}

TEST_F(PreferencesWindowTest, StockUsesTheStandardTabViewAndSwitchingBackRestoresTheChrome) {
    auto& prefs = open("Coral");
    EXPECT_TRUE(prefs.window()->styleMask() & platform::stylemask::fullSizeContentView);
    EXPECT_TRUE(prefs.chrome().titlebarTransparent);
    EXPECT_FALSE(prefs.chrome().titleVisible);
    EXPECT_EQ(prefs.window()->backgroundColor(), QColor::fromRgbF(0.1f, 0.1f, 0.11f));
    EXPECT_EQ(prefs.window()->appearanceIsDark(), std::optional<bool>(true));
    // 548 is the 520 of the standard layout plus 28, since the content of a themed window also
    // runs under the title bar.
    EXPECT_EQ(prefs.contentView()->height(), 548);
    EXPECT_EQ(prefs.contentView()->findChild<QTabWidget*>(), nullptr);

    // The window object is reused between themes, so everything the themed chrome set must be
    // undone here: style bit, transparent title bar, hidden title, background colour and forced
    // appearance.
    PreferencesStore::shared().setThemeName("Stock");
    prefs.showWindow();
    EXPECT_FALSE(prefs.window()->styleMask() & platform::stylemask::fullSizeContentView);
    EXPECT_FALSE(prefs.chrome().titlebarTransparent);
    EXPECT_TRUE(prefs.chrome().titleVisible);
    EXPECT_EQ(prefs.window()->backgroundColor(),
              platform::standardSystemColor(platform::SystemColor::windowBackground, false));
    EXPECT_EQ(prefs.window()->appearanceIsDark(), std::nullopt);  // follows the system
    auto* tabs = prefs.contentView()->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 6);
    // An inset of 12 on all sides leaves 576 by 496.
    EXPECT_EQ(frameIn(tabs, prefs.contentView()), QRect(12, 12, 600 - 24, 520 - 24));
}

TEST_F(PreferencesWindowTest, BackgroundsFollowTheTheme) {
    struct Case {
        const char* theme;
        const char* viewClass;  // null: no background view
        bool clearWindow;
    };
    for (auto c : {Case{"Alpine", "zonelet::LayerView", false}, Case{"Sorbet", "zonelet::GradientView", false},
                   Case{"Frost", "zonelet::VisualEffectView", true}}) {
        auto& prefs = open(c.theme);
        // Only direct children count, so a view of the same name deeper in a tab cannot be taken
        // for the window's background.
        auto* bg = prefs.contentView()->findChild<QWidget*>("background", Qt::FindDirectChildrenOnly);
        ASSERT_NE(bg, nullptr) << c.theme;
        EXPECT_STREQ(bg->metaObject()->className(), c.viewClass);
        EXPECT_EQ(bg->geometry(), prefs.contentView()->rect()) << c.theme;
        // The window's own colour must be fully transparent just for the theme with the visual
        // effect view; the other two keep a colour with some alpha.
        EXPECT_EQ(prefs.window()->backgroundColor().alpha() == 0, c.clearWindow) << c.theme;
    }
    // A copy of the theme opened last is changed, so the theme in the store stays as it is.
    AppTheme empty = PreferencesStore::shared().theme();
    empty.background = {AppTheme::Background::Kind::gradient, {}, 0};
    auto& prefs = PreferencesWindowController::shared();
    // A gradient without colours has no first colour to take for the window, so the chrome falls
    // back to the system's window background.
    prefs.applyWindowChrome(empty);
    EXPECT_EQ(prefs.chrome().background, platform::standardSystemColor(platform::SystemColor::windowBackground, false));
    // The view comes back without a parent, so the test takes ownership. It is still a
    // GradientView, but with no gradient set.
    std::unique_ptr<QWidget> view(prefs.makeBackgroundView(empty));
    auto* gradient = dynamic_cast<GradientView*>(view.get());
    ASSERT_NE(gradient, nullptr);
    EXPECT_FALSE(gradient->gradient.has_value());
}

TEST_F(PreferencesWindowTest, TheSidebarLayoutHasItsFixedGeometry) {
    auto& prefs = open("Alpine");
    auto* root = prefs.contentView();
    ASSERT_EQ(prefs.tabButtons.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        auto* b = prefs.tabButtons[static_cast<std::size_t>(i)].data();
        // Each button starts 28 below the one before, 26 for its height and 2 for the gap: the
        // first is at 48, the sixth at 48 + 5 * 28 = 188.
        EXPECT_EQ(frameIn(b, root), QRect(12, 48 + i * (26 + 2), 128, 26)) << i;
    }
    auto* separator = root->findChild<QWidget*>("separator");
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->geometry(), QRect(150, 0, 1, 548));
    // The box starts 12 to the right of the separator, 150 + 1 + 12 = 163, and leaves 14 at the
    // right and bottom, which gives 423 by 494.
    EXPECT_EQ(frameIn(prefs.themedContentBox, root), QRect(163, 40, 600 - 14 - 163, 548 - 14 - 40));
}

TEST_F(PreferencesWindowTest, PillsAndUnderlinesAreCentredBelowTheTitleBar) {
    for (auto [theme, spacing] : {std::pair{"Coral", 4}, std::pair{"Paper", 10}}) {
        auto& prefs = open(theme);
        auto* root = prefs.contentView();
        EXPECT_EQ(root->findChild<QWidget*>("separator"), nullptr);
        auto first = frameIn(prefs.tabButtons.front(), root);
        auto last = frameIn(prefs.tabButtons.back(), root);
        EXPECT_EQ(first.top(), 38);
        EXPECT_EQ(first.height(), 26);
        // QRect::right is left + width - 1, hence the extra 1 when the right margin is computed.
        // The two margins may differ by 1, as an odd remainder cannot be split evenly in whole
        // points.
        EXPECT_NEAR(first.left(), 600 - last.right() - 1, 1) << theme;
        // The gap is measured between neighbours with the same correction for QRect::right: 4
        // between pills, 10 between underlined titles.
        for (std::size_t i = 1; i < prefs.tabButtons.size(); ++i)
            EXPECT_EQ(prefs.tabButtons[i]->x() - prefs.tabButtons[i - 1]->geometry().right() - 1, spacing) << theme;
        auto* b = prefs.tabButtons.front().data();
        EXPECT_EQ(b->sizeHint(), QSize(b->standardWidth() + 20, 26));
        // The box begins at 38 + 26 + 14 = 78, below the button row and its gap, and keeps 16 at
        // the sides and bottom: 568 by 454.
        EXPECT_EQ(frameIn(prefs.themedContentBox, root), QRect(16, 38 + 26 + 14, 600 - 32, 548 - 16 - 78));
    }
}

TEST_F(PreferencesWindowTest, RestylingMarksOnlyTheSelectedButton) {
    auto& prefs = open("Paper", 2);
    auto theme = PreferencesStore::shared().theme();
    // Restyling twice in a row must give the same result as once. A second pass may neither add an
    // underline nor leave an old one behind.
    prefs.restyleTabButtons(theme);
    prefs.restyleTabButtons(theme);
    int underlined = 0;
    for (auto& b : prefs.tabButtons) {
        underlined += b->underline.has_value();
        // Comparing the two conditions checks both directions: the selected button has the accent
        // colour, and no other button has it.
        EXPECT_EQ(b->titleColor == theme.accent, b->tag == 2);
        EXPECT_EQ(b->font().weight(), b->tag == 2 ? QFont::DemiBold : QFont::Normal);
        EXPECT_EQ(b->font().family(), DS::monospacedSystemFont(12.5).family());
    }
    EXPECT_EQ(underlined, 1);
    EXPECT_TRUE(prefs.tabButtons[2]->underline.has_value());
    // The bar stands centred under the title, 2 points high and 1 point above the bottom.
    auto* selected = prefs.tabButtons[2].data();
    auto bar = selected->underlineRect();
    EXPECT_DOUBLE_EQ(bar.left(), 10);
    // The size hint is the title's width plus 20, so taking 20 off leaves the bar as wide as the
    // title, with 10 free on either side.
    EXPECT_DOUBLE_EQ(bar.width(), selected->sizeHint().width() - 20);
    EXPECT_DOUBLE_EQ(bar.height(), 2);
    EXPECT_DOUBLE_EQ(bar.bottom(), selected->height() - 1);
    EXPECT_NEAR(bar.center().x(), selected->width() / 2.0, 0.5);

    // This rebuilds the same controller with another theme, so the Paper buttons used above are no
    // longer the ones in tabButtons.
    auto& pills = open("Coral", 1);
    auto accent = PreferencesStore::shared().theme().accent;
    // The expected colour is derived in the same way, from the accent with its alpha set, so
    // rounding inside QColor cannot make the comparison fail.
    accent.setAlphaF(0.15f);
    EXPECT_EQ(pills.tabButtons[1]->highlight, accent);
    // Half of the button height of 26, which makes the ends of the pill fully round.
    EXPECT_EQ(pills.tabButtons[1]->cornerRadius, 13);
    // An invalid QColor stands for no highlight, so buttons that are not selected carry no fill.
    EXPECT_FALSE(pills.tabButtons[0]->highlight.isValid());
}

TEST_F(PreferencesWindowTest, ClickingATabButtonSwapsTheCardAndKeepsTheOtherTabs) {
    auto& prefs = open("Coral");
    auto* swipe = control<QCheckBox>("ShowSignInSwipeMode");
    swipe->setChecked(false);  // state of a control in a tab that is then hidden
    prefs.tabButtons[3]->click();
    EXPECT_EQ(prefs.selectedTabIndex, 3);
    // findChildren also returns hidden widgets, so a count of one means the previous card has left
    // the box and was not merely hidden in it.
    auto cards = prefs.themedContentBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_TRUE(cards.front()->isAncestorOf(control<QComboBox>("ThemeName")));
    prefs.tabButtons[0]->click();
    EXPECT_FALSE(control<QCheckBox>("ShowSignInSwipeMode")->isChecked());
}

// An open window whose theme follows the system redraws itself on a light/dark switch, on the
// tab it showed; a theme with an appearance of its own is left as it is.
TEST_F(PreferencesWindowTest, AnOpenWindowFollowsALiveAppearanceSwitch) {
    struct Case {
        const char* theme;
        bool follows;
    };
    for (auto [name, follows] : {Case{"Frost", true}, Case{"Stock", true}, Case{"Coral", false}, Case{"Alpine", false}}) {
        // The round before left the simulated system dark, so each theme has to start from light
        // again before its window is opened.
        world->appearance.setDark(false);
        auto& prefs = open(name, 2);
        bool darkBefore = prefs.isDark();
        QWidget* before = prefs.contentView();
        // The colour is copied before the switch, because a theme that follows the system may
        // replace the content view and leave the old pointer unusable.
        auto paletteBefore = before->palette().color(QPalette::Window);
        // The redraw happens within this call: the content view is read straight afterwards,
        // without running the event loop.
        world->appearance.setDark(true);
        QWidget* after = prefs.contentView();
        if (!follows) {
            // An unchanged pointer shows that the content was not rebuilt at all, which is more
            // than finding the same colours again.
            EXPECT_EQ(after, before) << name;
            EXPECT_EQ(prefs.isDark(), darkBefore) << name;
            continue;
        }
        EXPECT_FALSE(darkBefore) << name;
        EXPECT_TRUE(prefs.isDark()) << name;
        EXPECT_NE(after->palette().color(QPalette::Window), paletteBefore) << name;
        EXPECT_EQ(prefs.selectedTabIndex, 2) << name;
        EXPECT_NE(control<QComboBox>("MenuBarWidthMode"), nullptr) << name;
        if (std::string(name) == "Frost") {
            auto* card = prefs.themedContentBox->findChild<LayerView*>("card");
            ASSERT_NE(card, nullptr);
            // The card's colours must be resolved again for dark. Fill and border taken from the
            // light system colours would fail here.
            auto fill = platform::standardSystemColor(platform::SystemColor::textBackground, true);
            fill.setAlphaF(0.45f);
            EXPECT_EQ(card->background, fill);
            EXPECT_EQ(card->border, platform::standardSystemColor(platform::SystemColor::separator, true));
        }
    }
}

// Stock's own tab view keeps the tab the user picked across the switch.
TEST_F(PreferencesWindowTest, StockKeepsTheUsersTabAcrossAnAppearanceSwitch) {
    open("Stock", 0);
    // Moving the standard tab view leaves selectedTabIndex at 0, so a redraw that went by the
    // stored index alone would jump back to the first tab.
    control<QTabWidget>("tabView")->setCurrentIndex(4);
    world->appearance.setDark(true);
    // The tab view is looked up afresh, since the switch may have replaced the one used above.
    EXPECT_EQ(control<QTabWidget>("tabView")->currentIndex(), 4);
}

TEST_F(PreferencesWindowTest, CardsCarryTheThemesFillStrokeAndRadius) {
    auto& prefs = open("Graphite");
    // value(0) yields null for an empty list instead of reading past its end, and qobject_cast
    // passes null on, so a missing card ends in the assertion below.
    auto* card = qobject_cast<LayerView*>(
        prefs.themedContentBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0));
    ASSERT_NE(card, nullptr);
    auto theme = PreferencesStore::shared().theme();
    EXPECT_EQ(card->background, theme.cardFill);
    EXPECT_EQ(card->border, theme.cardStroke);
    EXPECT_EQ(card->cornerRadius, 8);
    EXPECT_EQ(card->geometry(), prefs.themedContentBox->rect());

    // Paper has neither: the tab's view sits in the box itself.
    auto& paper = open("Paper");
    auto children = paper.themedContentBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children.front()->objectName(), "sign");
}

TEST_F(PreferencesWindowTest, MonospacedTypeKeepsSizeAndWeightAndComesWhenATabIsShown) {
    // The monospaced family is applied to a tab's labels when that tab is first shown. Size and
    // weight must be carried over from the old font, or headers would lose their 13 point semibold
    // look.
    auto& prefs = open("Paper");
    auto mono = DS::monospacedSystemFont(13).family();
    auto* header = prefs.contentView()->findChild<QWidget*>("sign")->findChild<QLabel*>("sectionHeader");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->font().family(), mono);
    EXPECT_EQ(header->font().weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(DS::sizeOf(header->font()), 13);
    // The Diagnostics tab has not been shown yet.
    auto* diagnostics = prefs.contentView()->findChild<QWidget*>("diagnostics");
    auto* other = diagnostics->findChild<QLabel*>("sectionHeader");
    // The tab's controls exist already, but they keep their original family until its button is
    // clicked.
    EXPECT_NE(other->font().family(), mono);
    prefs.tabButtons[4]->click();
    EXPECT_EQ(other->font().family(), mono);
    EXPECT_EQ(other->font().weight(), QFont::DemiBold);
    EXPECT_EQ(PreferencesWindowController::weight(QFont()), QFont::Normal);
}

TEST_F(PreferencesWindowTest, ASelectedTabPastTheEndIsClampedOnlyInTheThemedLayout) {
    // Six tabs make 5 the last index, so 9 is brought down to 5 and written back to
    // selectedTabIndex before the buttons are styled.
    auto& themed = open("Alpine", 9);
    EXPECT_EQ(themed.selectedTabIndex, 5);
    EXPECT_TRUE(themed.tabButtons[5]->titleColor == PreferencesStore::shared().theme().accent);

    auto& stock = open("Stock", 9);
    // In the standard layout the stored 9 stays untouched, while the tab view, which has no such
    // page, shows its first tab.
    EXPECT_EQ(stock.selectedTabIndex, 9);
    EXPECT_EQ(stock.contentView()->findChild<QTabWidget*>()->currentIndex(), 0);

    // A user's tab click in the standard view does not move the stored index.
    auto& again = open("Stock", 2);
    auto* tabs = again.contentView()->findChild<QTabWidget*>();
    EXPECT_EQ(tabs->currentIndex(), 2);
    tabs->setCurrentIndex(4);
    EXPECT_EQ(again.selectedTabIndex, 2);
}

TEST_F(PreferencesWindowTest, EveryControlWritesItsSettingAtOnce) {
    addDisplay(2);
    open("Alpine");
    struct Case {
        const char* name;
        std::function<void()> operate;
        std::string key;
        platform::Value expected;
    };
    // These helpers return actions that find the control only when they run. The name is captured
    // by value because the helper's own parameter is gone by then.
    auto click = [this](const char* name) { return [this, name] { control<QCheckBox>(name)->click(); }; };
    auto pick = [this](const char* name, const char* title) {
        return [this, name, title] { choose(control<QComboBox>(name), title); };
    };
    // The order of the cases matters for ColorMode: the second choice goes back from the value the
    // first one stored. Each check box is clicked once, so an expected false means that the
    // setting starts on, and the expected true that it starts off.
    std::vector<Case> cases = {
        {"SignTextSize", [this] { control<Slider>("SignTextSize")->performUserChange(123.25); }, "SignTextSize", 123.25},
        {"SignSwipeAlpha", [this] { control<Slider>("SignSwipeAlpha")->performUserChange(0.4); }, "SignSwipeAlpha", 0.4},
        {"ShowSignInSwipeMode", click("ShowSignInSwipeMode"), "ShowSignInSwipeMode", false},
        {"ShowSignAfterSelection", click("ShowSignAfterSelection"), "ShowSignAfterSelection", false},
        {"HeatMapSigns", click("HeatMapSigns"), "HeatMapSigns", false},
        {"HeatPaletteName", pick("HeatPaletteName", "Violet"), "HeatPaletteName", "Violet"},
        {"ColorMode", pick("ColorMode", "Text Color"), "ColorMode", "colorForeground"},
        {"ColorMode back", pick("ColorMode", "Background Color"), "ColorMode", "colorBackground"},
        {"MenuBarWidthMode", pick("MenuBarWidthMode", "Fixed Width"), "MenuBarWidthMode", "maxTitleLength"},
        {"ShowSpaceNameInMenuBar", click("ShowSpaceNameInMenuBar"), "ShowSpaceNameInMenuBar", false},
        {"InstantMenuSwitch", click("InstantMenuSwitch"), "InstantMenuSwitch", true},
    };
    for (auto& c : cases) {
        int before = posts();
        c.operate();
        EXPECT_EQ(stored(c.key), c.expected) << c.name;
        // Exactly one notification per action. This also holds for pop-ups, where choose sets off
        // both currentIndexChanged and activated: handling both as separate changes would post
        // twice.
        EXPECT_EQ(posts(), before + 1) << c.name;
    }
}

TEST_F(PreferencesWindowTest, PopUpsShowTheStoredValuesAndTheirDefaults) {
    // The stored mode is matched with its exact case, so this spelling counts as unknown and the
    // pop-up shows the default, Background Color.
    world->defaults->set("ColorMode", "COLORFOREGROUND");
    world->defaults->set("MenuBarWidthMode", "maxTitleLength");
    world->defaults->set("HeatPaletteName", "Ice");
    open("Graphite");
    EXPECT_EQ(control<QComboBox>("ColorMode")->currentText(), "Background Color");
    EXPECT_EQ(stored("ColorMode"), platform::Value("COLORFOREGROUND"));  // not rewritten
    EXPECT_EQ(control<QComboBox>("MenuBarWidthMode")->currentText(), "Fixed Width");
    EXPECT_EQ(control<QComboBox>("HeatPaletteName")->currentText(), "Ice");
    EXPECT_EQ(control<QComboBox>("ThemeName")->currentText(), "Graphite");
    EXPECT_EQ(control<QComboBox>("Palette")->currentText(), "Pastel");
    // Nothing is stored for the two sliders in this test, so they show the defaults, 160 and 0.78.
    EXPECT_DOUBLE_EQ(control<Slider>("SignTextSize")->doubleValue(), 160);
    EXPECT_DOUBLE_EQ(control<Slider>("SignSwipeAlpha")->doubleValue(), 0.78);
}

TEST_F(PreferencesWindowTest, AnUnknownWidthModeShowsFitToTitleAndIsNotRewritten) {
    // Two strings that are not a known mode, one of them differing only in case, and two values
    // that are not strings at all. All four must lead to the same fallback.
    const platform::Value stored_[] = {platform::Value("MAXTITLELENGTH"), platform::Value("fixed"),
                                       platform::Value(1), platform::Value(true)};
    for (auto& value : stored_) {
        SCOPED_TRACE(value.debugDescription());
        world->defaults->set("MenuBarWidthMode", value);
        open("Alpine");
        EXPECT_EQ(control<QComboBox>("MenuBarWidthMode")->currentText(), "Fit to Title");
        // Building the tab selects an item in the pop-up from code, and that must not count as a
        // choice, or merely opening the window would overwrite the stored value.
        EXPECT_EQ(stored("MenuBarWidthMode"), value);
    }
}

TEST_F(PreferencesWindowTest, APaletteSpreadsOverTheDesktopsAndOutOfRangeChoicesDoNothing) {
    addDisplay(3);
    open("Alpine", 1);
    auto* palette = control<QComboBox>("Palette");
    choose(palette, "Vivid");
    auto colors = PreferencesStore::shared().spaceColors();
    ASSERT_EQ(colors.size(), 3u);
    auto first = SpaceManager::shared().ordinarySpaces()[0];
    // Vivid is palette 1, and the first ordinary desktop takes its colour 0. The entries are keyed
    // by the uuid of the desktop, not by its position.
    EXPECT_EQ(colors[first.uuid].background, PreferencesStore::palettes()[1].colors[0]);

    int before = posts();
    // With -1 no item is chosen. The handler still receives the signal and must turn the index
    // down before it looks up a palette with it.
    palette->setCurrentIndex(-1);
    emit palette->activated(-1);
    EXPECT_EQ(posts(), before);
    // The colour mode pop-up with no item chosen changes nothing either.
    auto* mode = control<QComboBox>("ColorMode");
    mode->setCurrentIndex(-1);
    emit mode->activated(-1);
    EXPECT_EQ(posts(), before);
}

TEST_F(PreferencesWindowTest, TheDesktopGridPairsTheOrdinaryDesktops) {
    world->desktop.addDisplay("Display", 1440, 900);
    world->desktop.addSpace(0);
    world->desktop.addSpace(0);
    world->desktop.addSpace(0, 4);  // a full-screen Space gets no well
    world->desktop.addSpace(0);
    open("Alpine", 1);
    auto* grid = control<GridView>("desktopGrid");
    ASSERT_EQ(grid->numberOfColumns(), 4);
    // Two desktops share a row as label, well, label, well. Three ordinary desktops therefore need
    // two rows, and the last two cells of the second row stay empty.
    ASSERT_EQ(grid->numberOfRows(), 2);
    EXPECT_EQ(grid->columnSpacing(), 12);
    EXPECT_EQ(grid->rowSpacing(), 12);
    EXPECT_EQ(qobject_cast<QLabel*>(grid->cellView(0, 0))->text(), "Desktop 1:");
    EXPECT_NE(qobject_cast<ColorWell*>(grid->cellView(0, 1)), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(grid->cellView(0, 2))->text(), "Desktop 2:");
    // The number counts ordinary desktops only: this one was added after the full-screen Space and
    // is still Desktop 3.
    EXPECT_EQ(qobject_cast<QLabel*>(grid->cellView(1, 0))->text(), "Desktop 3:");
    EXPECT_EQ(grid->cellView(1, 2), nullptr);
    EXPECT_EQ(grid->cellView(1, 3), nullptr);
    EXPECT_EQ(grid->rowYPlacement(1), GridView::YPlacement::center);
    auto* well = qobject_cast<ColorWell*>(grid->cellView(0, 1));
    EXPECT_EQ(well->size(), QSize(44, 24));
    EXPECT_EQ(well->color(), PreferencesStore::palettes()[2].colors[0].color());  // Pastel 0
    // The right pair stands 28 points further from the left pair.
    EXPECT_EQ(grid->cellView(0, 2)->x() - well->geometry().right() - 1, 12 + 28);
}

TEST_F(PreferencesWindowTest, AnEmptyRegistryStillShowsTheHeaderAndPopUps) {
    // No display was added, so there are no ordinary desktops: the grid exists with zero rows, and
    // the pop-ups above it must not depend on it having any.
    open("Alpine", 1);
    EXPECT_EQ(control<GridView>("desktopGrid")->numberOfRows(), 0);
    EXPECT_NE(control<QComboBox>("ColorMode"), nullptr);
    EXPECT_NE(control<QComboBox>("Palette"), nullptr);
}

TEST_F(PreferencesWindowTest, AColourWellChangesOnlyItsDesktopsColourOfTheMode) {
    addDisplay(2);
    world->defaults->set("ColorMode", "colorForeground");
    open("Alpine", 1);
    auto spaces = SpaceManager::shared().ordinarySpaces();
    // These are the colours in effect before the change, though nothing is stored for the desktop
    // yet. The new entry must take over this background, or changing the text colour would alter
    // the other one too.
    auto before = PreferencesStore::shared().colorConfig(spaces[0].uuid);
    // Wells are named after the numeric spaceID, while the stored colours are keyed by uuid. The
    // temporary string lives until the end of this statement, long enough for the lookup.
    auto* well = control<ColorWell>(("well-" + std::to_string(spaces[0].spaceID)).c_str());
    well->click();
    ASSERT_NE(well->picker(), nullptr);
    // Setting the current colour makes the dialog emit its change signal without being accepted,
    // so the colour is stored while the picker is still open.
    well->picker()->setCurrentColor(QColor(10, 200, 30));
    auto colors = PreferencesStore::shared().spaceColors();
    // Just one entry: the second desktop gets none of its own and so keeps following its default.
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(colors[spaces[0].uuid].foreground, CodableColor::from(QColor(10, 200, 30)));
    EXPECT_EQ(colors[spaces[0].uuid].background, before.background);

    // A well whose desktop went away changes nothing.
    well->setTag(999999);
    int posted = posts();
    // The handler finds the desktop through the well's tag. No desktop has this one, so it must
    // return without storing or posting anything.
    emit well->colorChosen(QColor(1, 2, 3));
    EXPECT_EQ(posts(), posted);
    EXPECT_EQ(PreferencesStore::shared().spaceColors(), colors);
}

TEST_F(PreferencesWindowTest, ChoosingAThemeRebuildsTheWindowOnTheThemeTab) {
    auto& prefs = open("Alpine", 0);
    choose(control<QComboBox>("ThemeName"), "Coral");
    EXPECT_EQ(stored("ThemeName"), platform::Value("Coral"));
    EXPECT_EQ(prefs.selectedTabIndex, 3);
    // The pop-up has to be looked up again, because the choice replaced the content that held the
    // previous one.
    auto* theme = control<QComboBox>("ThemeName");
    EXPECT_EQ(theme->currentText(), "Coral");
    EXPECT_TRUE(prefs.themedContentBox->isAncestorOf(theme));
    bool blurbShown = false;
    for (auto* note : prefs.contentView()->findChildren<WrappingLabel*>())
        blurbShown |= note->text().toStdString() == PreferencesStore::shared().theme().blurb;
    EXPECT_TRUE(blurbShown);

    choose(control<QComboBox>("ThemeName"), "Stock");
    EXPECT_EQ(prefs.contentView()->findChild<QTabWidget*>()->currentIndex(), 3);
    // The pop-up that sent the signal is part of the content being replaced. Deleting it during
    // its own signal would leave Qt returning into a destroyed object, so removal waits for the
    // event loop, which is run here.
    world->runFor(0);  // the replaced content goes on the next turn
}

TEST_F(PreferencesWindowTest, TheDiagnosticsButtonsReportOnTheStatusLine) {
    auto& prefs = open("Alpine", 4);
    auto* status = prefs.diagnosticsStatusLabel.data();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_EQ(status->font(), DS::noteFont());
    auto* command = control<QLineEdit>("logCommand");
    EXPECT_TRUE(command->isReadOnly());
    EXPECT_EQ(command->text().toStdString(),
              "log show --predicate 'process == \"Zonelet\"' --last 10m --style compact");

    control<QPushButton>("copyLogCommand")->click();
    EXPECT_EQ(status->text(), "Command copied to clipboard.");
    EXPECT_EQ(world->pasteboard.string(), command->text().toStdString());

    logLine("first line");
    auto* copy = control<QPushButton>("copyDiagnosticLog");
    copy->click();
    EXPECT_EQ(status->text(), QString::fromUtf8("Gathering log\u2026"));
    // The log is gathered asynchronously, and the button stays disabled meanwhile, so that a
    // second click cannot start another run. Simulated time has to pass before the result arrives.
    EXPECT_FALSE(copy->isEnabled());
    world->runFor(0.1);
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(status->text().startsWith("Copied ")) << status->text().toStdString();
    // The pasteboard may hold no string at all, so this is checked before the optional is
    // dereferenced below.
    ASSERT_TRUE(world->pasteboard.string().has_value());
    EXPECT_NE(world->pasteboard.string()->find("[Zonelet] first line"), std::string::npos);

    // A rebuild makes a new, empty status line.
    prefs.showWindow();
    EXPECT_NE(prefs.diagnosticsStatusLabel.data(), status);
    EXPECT_TRUE(prefs.diagnosticsStatusLabel->text().isEmpty());
}

TEST_F(PreferencesWindowTest, TheAboutTabShowsTheBundleAndOpensOnlyAWebAddress) {
    auto& prefs = open("Alpine", 5);
    EXPECT_EQ(control<QLabel>("version")->text().toStdString(), ZONELET_VERSION);
    EXPECT_FALSE(control<QLabel>("buildDate")->text().isEmpty());
    auto* website = control<QPushButton>("website");
    EXPECT_EQ(website->text(), "zonelet.example");
    website->click();
    ASSERT_EQ(world->workspace.openedURLs.size(), 1u);
    EXPECT_EQ(world->workspace.openedURLs.back(), "https://zonelet.example/");

    world->defaults->set("WebsiteAddress", "file:///etc/passwd");
    // The same button is clicked without a rebuild. The address now has the file scheme, and it
    // must not reach the workspace: the last opened URL is still the https one.
    website->click();
    EXPECT_EQ(world->workspace.openedURLs.back(), "https://zonelet.example/");
    world->defaults->set("WebsiteAddress", "https://help.zonelet.example/desk");
    world->defaults->set("WebsiteHost", "help.zonelet.example");
    // The button's title comes from a setting separate from the address and is read when the tab
    // is built, so it needs a rebuild to change.
    prefs.showWindow();
    EXPECT_EQ(control<QPushButton>("website")->text(), "help.zonelet.example");
    control<QPushButton>("website")->click();
    EXPECT_EQ(world->workspace.openedURLs.back(), "https://help.zonelet.example/desk");

    // Without those values in the bundle, the tab says so instead.
    world->bundle = platform::StaticBundleInfo({{"CFBundleShortVersionString", 3}});
    // The version key is present but holds the number 3, not a string, so it counts as missing
    // just like the absent build date, and both labels show their fallback text.
    prefs.showWindow();
    EXPECT_EQ(control<QLabel>("version")->text(), "development");
    EXPECT_EQ(control<QLabel>("buildDate")->text(), "unbundled build");
}

}  // namespace
