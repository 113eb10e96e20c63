// The status item's title, colours, icon and width; the colour rules; the dropdown's structure
// and fonts; its two plain items.

#include <cmath>

#include "MenuBarController.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "SpaceHeatTracker.h"
#include "SpaceRowView.h"
#include "platform/Defaults.h"
#include "platform/Fonts.h"
#include "platform/TextInput.h"
#include "platform/qt/QtMenuPresenter.h"

namespace {

using zonelet::MenuBarController;
using zonelet::PreferencesStore;
using zonelet::SpaceManager;

// The casts are there because `fromRgbF` takes floats in Qt 6. QColor then keeps each channel as a
// 16-bit integer, so a component read back may differ from the one given by up to about 0.00001.
QColor rgb(double r, double g, double b, double a = 1) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// Compares channel by channel with a tolerance instead of `==`. 1e-4 is several 16-bit steps
// (1/65535 is about 0.000015), so rounding passes, yet it is far below one 8-bit step (about
// 0.004), so a visibly different colour fails.
void expectColor(const QColor& actual, const QColor& expected) {
    EXPECT_NEAR(actual.redF(), expected.redF(), 1e-4);
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 1e-4);
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 1e-4);
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 1e-4);
}

// Colour rules, pure: no context needed ---------------------------------------------------------

struct AdjustCase {
    QColor input;
    // Whether the surface behind the text is dark; it decides which of the two thresholds applies.
    bool dark;
    QColor expected;
};

// The table pins two rules. On dark, a luminance below 0.25 turns each channel into 1.5 x channel
// + 0.2, capped at 1: 0.24 gives 0.36 + 0.2 = 0.56. On light, a luminance above 0.75 halves each
// channel: 0.76 gives 0.38. Both comparisons are strict, and alpha passes through. Pure blue at
// 0.7 counts as dark because luminance weighs blue by only 0.114, giving about 0.08.
TEST(MenuBarColourRules, AdjustedForegroundAtAndAroundTheThresholds) {
    const AdjustCase cases[] = {
        {rgb(0.1, 0.1, 0.1), true, rgb(0.35, 0.35, 0.35)},      // dark, L 0.1: lifted
        {rgb(0.8, 0.8, 0.8), true, rgb(0.8, 0.8, 0.8)},         // dark, L 0.8: unchanged
        {rgb(0.24, 0.24, 0.24), true, rgb(0.56, 0.56, 0.56)},   // just under 0.25
        {rgb(0.25, 0.25, 0.25), true, rgb(0.25, 0.25, 0.25)},   // exactly 0.25: unchanged
        {rgb(0.0, 0.0, 0.7), true, rgb(0.2, 0.2, 1.0)},         // blue 0.7 x 1.5 + 0.2 capped at 1
        {rgb(0.1, 0.1, 0.1, 0.4), true, rgb(0.35, 0.35, 0.35, 0.4)},  // alpha kept
        {rgb(1, 1, 1), false, rgb(0.5, 0.5, 0.5)},              // light, white: halved
        {rgb(0.7, 0.7, 0.7), false, rgb(0.7, 0.7, 0.7)},        // light, L 0.7: unchanged
        {rgb(0.75, 0.75, 0.75), false, rgb(0.75, 0.75, 0.75)},  // exactly 0.75: unchanged
        {rgb(0.76, 0.76, 0.76), false, rgb(0.38, 0.38, 0.38)},  // just over 0.75
        {rgb(0.1, 0.1, 0.1), false, rgb(0.1, 0.1, 0.1)},        // dark text on light: unchanged
        {rgb(1, 1, 1), true, rgb(1, 1, 1)},                     // white on dark: unchanged
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.input.name(QColor::HexArgb).toStdString() + (c.dark ? " dark" : " light"));
        expectColor(MenuBarController::adjustedForeground(c.input, c.dark), c.expected);
    }
}

// Luminance is 0.299 red + 0.587 green + 0.114 blue, not a plain average. That is why full green
// takes black text while full red takes white, though both have a single channel at 1. The pink
// row works out as 0.299 + 0.417 + 0.087, about 0.80.
TEST(MenuBarColourRules, ContrastingColourSwitchesAboveLuminanceOneHalf) {
    const std::pair<QColor, QColor> cases[] = {
        {rgb(0.5, 0.5, 0.5), Qt::white},       // exactly 0.5: white
        {rgb(0.51, 0.51, 0.51), Qt::black},
        {rgb(1, 0.71, 0.76), Qt::black},       // Pastel pink, L about 0.80
        {rgb(0.1, 0.1, 0.6), Qt::white},
        {rgb(0, 1, 0), Qt::black},             // L 0.587
        {rgb(1, 0, 0), Qt::white},             // L 0.299
    };
    for (auto& [background, expected] : cases) {
        SCOPED_TRACE(background.name().toStdString());
        EXPECT_EQ(MenuBarController::contrastingColor(background), QColor(expected));
    }
}

// On stored components the threshold is exact: no quantisation moves a grey across it.
TEST(MenuBarColourRules, ContrastOnStoredComponentsIsExact) {
    // These cases go to the overload for stored colours, whose components must keep double
    // precision. 0.5000000001 differs from 0.5 by far less than one 16-bit step, so a detour
    // through QColor or float would lose the difference and pick white instead of black.
    const std::pair<zonelet::CodableColor, QColor> cases[] = {
        {{0.5, 0.5, 0.5, 1}, Qt::white},
        {{0.50004, 0.50004, 0.50004, 1}, Qt::black},
        {{0.49999, 0.49999, 0.49999, 1}, Qt::white},
        {{0.5000000001, 0.5000000001, 0.5000000001, 1}, Qt::black},
        {{1, 0.71, 0.76, 1}, Qt::black},
    };
    for (auto& [background, expected] : cases) {
        SCOPED_TRACE(background.red);
        EXPECT_EQ(MenuBarController::contrastingColor(background), QColor(expected));
    }
    // The legibility thresholds hold exactly too: 0.25 on dark and 0.75 on light are unchanged.
    expectColor(MenuBarController::adjustedForeground(zonelet::CodableColor{0.25, 0.25, 0.25, 1}, true),
                rgb(0.25, 0.25, 0.25));
    // Just below the dark threshold the rule applies in full: 0.2499 x 1.5 + 0.2 = 0.57485. The
    // result jumps at the threshold instead of blending, since 0.25 itself stays 0.25.
    expectColor(MenuBarController::adjustedForeground(zonelet::CodableColor{0.2499, 0.2499, 0.2499, 1}, true),
                rgb(0.57485, 0.57485, 0.57485));
    expectColor(MenuBarController::adjustedForeground(zonelet::CodableColor{0.75, 0.75, 0.75, 1}, false),
                rgb(0.75, 0.75, 0.75));
    // The light side jumps in the same way: 0.7501 is halved to 0.37505, while 0.75 just above is
    // left alone.
    expectColor(MenuBarController::adjustedForeground(zonelet::CodableColor{0.7501, 0.7501, 0.7501, 1}, false),
                rgb(0.37505, 0.37505, 0.37505));
}

// Runs a controller against a simulated display with four ordinary desktops and one full-screen
// Space between the third and the fourth. The gap lets tests tell an index among ordinary desktops
// from a position among all Spaces.
class MenuBarControllerTest : public testing_support::SimTest {
protected:
    // The Spaces are added before `reload()`, because the registry learns of them only when it
    // reads the simulated desktop. No controller is made here, so a test can still choose settings
    // first.
    void SetUp() override {
        addDisplay(3);
        world->desktop.addSpace(0, 4);  // a full-screen Space after the third desktop
        world->desktop.addSpace(0, 0);
        context();
        SpaceManager::shared().reload();
    }
    // Creates the controller on first use. A test that sets preferences before calling this checks
    // the initial state; one that calls it first and changes settings afterwards checks that a
    // living controller follows the change.
    MenuBarController& controller() {
        if (!controller_) controller_ = std::make_unique<MenuBarController>();
        return *controller_;
    }
    platform::StatusBarButton& button() { return *controller().statusItem().button(); }
    platform::Menu& menu() { return *controller().statusItem().menu(); }
    // Opens the menu through a click on the status item, as a user would, so whatever the
    // controller refreshes at opening takes place. Reading `menu()` without it would skip that
    // step.
    void open() { world->statusBar.click(controller().statusItem()); }
    // A snapshot by value that leaves out the full-screen Space, so index 3 is the desktop behind
    // it. Tests keep the snapshot to identify a desktop by uuid or Space ID after the order has
    // changed.
    std::vector<zonelet::SpaceInfo> desktops() { return SpaceManager::shared().ordinarySpaces(); }
    // Writes the raw stored value without going through PreferencesStore. A controller that
    // already exists needs `postDidChange()` afterwards to notice it.
    void setDefault(std::string_view key, platform::Value v) { world->defaults->set(key, std::move(v)); }
    // The argument is a zero-based index among ordinary desktops: `activate(3)` brings up Desktop
    // 4, not the full-screen Space.
    void activate(std::size_t ordinary) {
        // No application delegate here: the registry is reloaded as its observer would.
        world->desktop.makeCurrent(world->desktop.ordinaryDesktops()[ordinary].id, false);
        SpaceManager::shared().reload();
    }
    // Releases the controller while the simulated world it works with still exists. A test that
    // never asked for a controller leaves the pointer null, and resetting that does nothing.
    void TearDown() override { controller_.reset(); }

    std::unique_ptr<MenuBarController> controller_;
};

TEST_F(MenuBarControllerTest, NameModeShowsTheActiveDesktopOnItsPastelBackground) {
    controller();
    // The spaces at both ends belong to the title: they widen the coloured background beyond the
    // name.
    EXPECT_EQ(button().title(), " Desktop 1 ");
    ASSERT_TRUE(button().layerBackgroundColor());
    expectColor(*button().layerBackgroundColor(), rgb(1, 0.71, 0.76));
    EXPECT_EQ(button().layerCornerRadius(), 3);
    // Black follows from the background: the pink's luminance of about 0.80 is above one half.
    EXPECT_EQ(button().attributedTitle().foreground, QColor(Qt::black));
    EXPECT_FALSE(button().image());
    EXPECT_EQ(controller().statusItem().length(), platform::StatusItem::variableLength);
}

TEST_F(MenuBarControllerTest, ForegroundModeAdjustsTheTextToTheSystemAppearance) {
    // The first colour of a config is the text colour, the second the background. Only the first
    // matters in this test because of the mode chosen below.
    zonelet::SpaceColorConfig config{{0.1, 0.1, 0.1, 1}, {0.9, 0.2, 0.2, 1}};
    PreferencesStore::shared().setSpaceColors({{desktops()[0].uuid, config}});
    PreferencesStore::shared().setColorMode(zonelet::ColorMode::colorForeground);
    world->appearance.setDark(true);
    controller();
    EXPECT_FALSE(button().layerBackgroundColor());
    // 0.1 is below the dark threshold, so it is lifted to 0.1 x 1.5 + 0.2 = 0.35.
    expectColor(*button().attributedTitle().foreground, rgb(0.35, 0.35, 0.35));
    // The system switching to light re-evaluates the adjustment without any settings change.
    world->appearance.setDark(false);
    // Getting exactly 0.1 back shows that the adjustment starts from the stored colour each time.
    // Had the lifted 0.35 replaced it, the title would stay at 0.35.
    expectColor(*button().attributedTitle().foreground, rgb(0.1, 0.1, 0.1));
}

TEST_F(MenuBarControllerTest, NamesOffShowsTheSquareGridIconWhateverTheWidthMode) {
    // The fixed width is chosen on purpose: the square length expected below can then only come
    // from the icon taking precedence over the width mode.
    setDefault("MenuBarWidthMode", platform::Value("maxTitleLength"));
    PreferencesStore::shared().setShowSpaceNameInMenuBar(false);
    controller();
    EXPECT_TRUE(button().image());
    // A template image supplies only its shape through alpha; the menu bar chooses the colour, so
    // the icon suits light and dark bars alike.
    EXPECT_TRUE(button().imageIsTemplate());
    EXPECT_EQ(button().title(), "");
    EXPECT_FALSE(button().layerBackgroundColor());
    EXPECT_EQ(controller().statusItem().length(), platform::StatusItem::squareLength);
    EXPECT_EQ(world->statusBar.widthOf(controller().statusItem()), world->statusBar.thickness());
    // Back to names: the image goes and the width mode applies again.
    PreferencesStore::shared().setShowSpaceNameInMenuBar(true);
    EXPECT_FALSE(button().image());
    // 140 comes from the width mode stored at the start, so showing the icon must not have
    // overwritten that setting.
    EXPECT_EQ(controller().statusItem().length(), 140);
}

TEST_F(MenuBarControllerTest, WidthModeIsExactlyMaxTitleLengthOrVariable) {
    // The match is exact and case-sensitive. Every other text here, the empty one included, gives
    // -1, the variable length, so an unknown setting falls back to fitting the title.
    const std::pair<const char*, double> cases[] = {
        {"maxTitleLength", 140}, {"fitToTitle", -1}, {"MaxTitleLength", -1}, {"", -1}};
    controller();
    for (auto [text, length] : cases) {
        SCOPED_TRACE(text);
        setDefault("MenuBarWidthMode", platform::Value(text));
        // The value was written behind the store's back, so the running controller has to be told
        // before its length is read.
        PreferencesStore::shared().postDidChange();
        EXPECT_EQ(controller().statusItem().length(), length);
    }
    // A long name in the fixed width keeps the fixed width.
    setDefault("MenuBarWidthMode", platform::Value("maxTitleLength"));
    // Sixty wide letters need far more than 140 points, so a width that grew with the title would
    // show up here.
    SpaceManager::shared().setName(std::string(60, 'W'), desktops()[0]);
    EXPECT_EQ(world->statusBar.widthOf(controller().statusItem()), 140);
}

TEST_F(MenuBarControllerTest, FollowsDesktopAndNameChanges) {
    controller();
    activate(2);
    EXPECT_EQ(button().title(), " Desktop 3 ");
    SpaceManager::shared().setName("  Mail ", desktops()[2]);
    // The stored name is trimmed first and then padded with one space on each side, so the user's
    // own spaces do not add to the padding.
    EXPECT_EQ(button().title(), " Mail ");
    activate(3);  // the desktop after the full-screen Space
    // Default numbers count ordinary desktops only. The full-screen Space in between takes no
    // number, otherwise this would read Desktop 5.
    EXPECT_EQ(button().title(), " Desktop 4 ");
}

TEST_F(MenuBarControllerTest, AnActiveSpaceMissingFromTheRegistryShowsPlainDesktops) {
    controller();
    auto spaces = SpaceManager::shared().spaces();
    // Keeps the same Spaces but names an active ID that none of them has. The controller must then
    // fall back to a title without padding or colours, since there is no desktop to take a name or
    // colour from.
    SpaceManager::shared().update(spaces, 999);
    EXPECT_EQ(button().title(), "Desktops");
    EXPECT_FALSE(button().attributedTitle().foreground);
    EXPECT_FALSE(button().layerBackgroundColor());
}

TEST_F(MenuBarControllerTest, TheGridIconIsFourRoundedSquaresWithGaps) {
    QImage icon = MenuBarController::makeIconImage();
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(16, 16));
    // Turns points into pixels through the image's own ratio, so the checks hold at any scale. At
    // a ratio of 2, for instance, 3.6 points falls in pixel 7.
    auto alphaAt = [&](double x, double y) {  // points, from the top left
        return qAlpha(icon.pixel(int(x * icon.devicePixelRatio()), int(y * icon.devicePixelRatio())));
    };
    // The sample points lie 4.4 points either side of the centre at 8, well inside the four
    // squares, so smoothed edges cannot affect the expected full opacity.
    for (auto [x, y] : {std::pair{3.6, 3.6}, {12.4, 3.6}, {3.6, 12.4}, {12.4, 12.4}}) EXPECT_EQ(alphaAt(x, y), 255);
    // The 1.5-point gaps between the squares and the rounded outer corners stay clear.
    for (auto [x, y] : {std::pair{8.0, 3.6}, {3.6, 8.0}, {8.0, 8.0}, {0.1, 0.1}, {15.9, 15.9}})
        EXPECT_EQ(alphaAt(x, y), 0);
}

TEST_F(MenuBarControllerTest, TheTitleUsesTheStoredColourExactlyAndDrawsItClamped) {
    struct Case {
        zonelet::CodableColor background;
        QColor pill, text;
    };
    const Case cases[] = {
        {{0.50004, 0.50004, 0.50004, 1}, rgb(0.50004, 0.50004, 0.50004), Qt::black},
        {{0.5, 0.5, 0.5, 1}, rgb(0.5, 0.5, 0.5), Qt::white},
        {{0.2, 0.4, 0.6, 1.0000001}, rgb(0.2, 0.4, 0.6), Qt::white},
    };
    controller();
    for (auto& c : cases) {
        SCOPED_TRACE(c.pill.name().toStdString());
        // Each pass replaces the colours under a living controller, so the title has to follow the
        // change. The black text colour in the config plays no part: in background mode the text
        // is picked by contrast, as the cases expecting white show.
        PreferencesStore::shared().setSpaceColors({{desktops()[0].uuid, {{0, 0, 0, 1}, c.background}}});
        ASSERT_TRUE(button().layerBackgroundColor());
        expectColor(*button().layerBackgroundColor(), c.pill);
        EXPECT_EQ(button().attributedTitle().foreground, c.text);
        expectColor(MenuBarController::dotColor(desktops()[0]), c.pill);
    }
}

// The dot takes the colour that the current mode uses: the background colour in the default mode,
// the text colour in foreground mode. No controller is needed, since `dotColor` is static and
// reads the shared store.
TEST_F(MenuBarControllerTest, DotColourFollowsTheColourMode) {
    auto desktop = desktops()[1];
    zonelet::SpaceColorConfig config{{0.2, 0.3, 0.4, 1}, {0.9, 0.8, 0.7, 1}};
    PreferencesStore::shared().setSpaceColors({{desktop.uuid, config}});
    expectColor(MenuBarController::dotColor(desktop), rgb(0.9, 0.8, 0.7));
    PreferencesStore::shared().setColorMode(zonelet::ColorMode::colorForeground);
    expectColor(MenuBarController::dotColor(desktop), rgb(0.2, 0.3, 0.4));  // not adjusted
}

TEST_F(MenuBarControllerTest, HeatGlowIsTheRimAdjustedToTheThemeWithTheHeatAsAlpha) {
    auto d = desktops();
    // Desktop 1 is active and skipped: desktop 2 has heat 1, desktop 3 0.78, desktop 4 none.
    setDefault(zonelet::SpaceHeatTracker::defaultsKey,
               platform::Value(platform::Value::Array{platform::Value(d[0].uuid), platform::Value(d[1].uuid),
                                                      platform::Value(d[2].uuid)}));
    PreferencesStore::shared().setHeatPaletteName("Mono");  // rim white: adjusted only on light
    PreferencesStore::shared().setThemeName("Alpine");      // light
    // The white rim is above the light threshold and is halved to 0.5. The heat goes into alpha
    // alone and does not change the colour.
    expectColor(*MenuBarController::heatGlow(d[2]), rgb(0.5, 0.5, 0.5, 0.78));
    expectColor(*MenuBarController::heatGlow(d[1]), rgb(0.5, 0.5, 0.5, 1));
    EXPECT_FALSE(MenuBarController::heatGlow(d[3]));
    PreferencesStore::shared().setThemeName("Coral");  // dark: white stays white
    expectColor(*MenuBarController::heatGlow(d[2]), rgb(1, 1, 1, 0.78));
    // A theme that follows the system takes the system's appearance.
    PreferencesStore::shared().setThemeName("Stock");
    world->appearance.setDark(false);
    expectColor(*MenuBarController::heatGlow(d[2]), rgb(0.5, 0.5, 0.5, 0.78));
    // The switch wins over the heat: even the desktop with heat 1 loses its glow.
    PreferencesStore::shared().setHeatMapSigns(false);
    EXPECT_FALSE(MenuBarController::heatGlow(d[1]));
}

TEST_F(MenuBarControllerTest, MenuListsOrdinaryDesktopsThenPreferencesAndQuit) {
    open();
    auto& items = menu().items();
    // Eight is four rows, a separator, Preferences, a separator and Quit. Further down, the fixed
    // indices 4 to 7 rest on this count.
    ASSERT_EQ(items.size(), 8u);  // four desktops; the full-screen Space is absent
    auto d = desktops();
    for (std::size_t i = 0; i < 4; ++i) {
        auto* row = dynamic_cast<zonelet::SpaceRowView*>(items[i]->view());
        ASSERT_TRUE(row);
        // Each item carries its desktop as its represented object. `any_cast` throws if an item
        // holds another type, so this checks the type as well as the value.
        EXPECT_EQ(std::any_cast<zonelet::SpaceInfo>(items[i]->representedObject()), d[i]);
        EXPECT_EQ(row->isActive(), i == 0);
        EXPECT_EQ(row->label()->text().toStdString(), "Desktop " + std::to_string(i + 1));
        // The name is drawn by the row view, so the item's own title stays empty.
        EXPECT_TRUE(items[i]->title().empty());
    }
    EXPECT_TRUE(items[4]->isSeparator());
    EXPECT_EQ(items[5]->title(), "Preferences\u2026");
    EXPECT_EQ(items[5]->keyEquivalent(), ",");
    EXPECT_EQ(items[5]->keyEquivalentModifierMask(), platform::nsevent::modifierCommand);
    EXPECT_TRUE(items[6]->isSeparator());
    EXPECT_EQ(items[7]->title(), "Quit Zonelet");
    EXPECT_EQ(items[7]->keyEquivalent(), "q");
}

TEST_F(MenuBarControllerTest, WithoutOrdinaryDesktopsTheMenuBeginsWithTheSeparator) {
    SpaceManager::shared().update({}, 0);
    controller();
    // Emptying the registry alone is not enough: opening the menu reloads it from the simulated
    // desktop, which would bring the four desktops back. The override makes that reload find none.
    world->desktop.displaySpacesOverride = platform::Value(platform::Value::Array{});
    open();
    ASSERT_EQ(menu().numberOfItems(), 4u);
    EXPECT_TRUE(menu().itemAt(0)->isSeparator());
}

TEST_F(MenuBarControllerTest, EachOpeningReadsNamesAfresh) {
    open();
    menu().cancelTracking();
    // Renames while the menu is closed, so the new name can reach the row only through the next
    // opening.
    SpaceManager::shared().setName("Code", desktops()[1]);
    open();
    auto* row = dynamic_cast<zonelet::SpaceRowView*>(menu().itemAt(1)->view());
    EXPECT_EQ(row->label()->text(), "Code");
}

TEST_F(MenuBarControllerTest, PlainItemsTakeTheThemeFontAndTheMenuItsAppearance) {
    struct Case {
        const char* theme;
        bool hasFont, mono;
        // No value means the menu sets no appearance of its own and follows the system, which is
        // what Stock expects.
        std::optional<bool> dark;
    };
    const Case cases[] = {{"Stock", false, false, std::nullopt},
                          {"Paper", true, true, false},
                          {"Alpine", true, false, false},
                          {"Coral", true, false, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.theme);
        PreferencesStore::shared().setThemeName(c.theme);
        open();
        EXPECT_EQ(menu().appearanceIsDark(), c.dark);
        // Items 5 and 7 are Preferences and Quit, after the four rows and the first separator.
        for (auto* item : {menu().itemAt(5), menu().itemAt(7)}) {
            // Fatal on a mismatch, because the checks below dereference the optional font.
            ASSERT_EQ(item->titleFont().has_value(), c.hasFont);
            if (!c.hasFont) continue;
            EXPECT_EQ(platform::isMonospaced(*item->titleFont()), c.mono);
            EXPECT_EQ(item->titleFont()->pixelSize(), 13);
            EXPECT_EQ(platform::weightOf(*item->titleFont()), platform::FontWeight::regular);
        }
        // The rows choose their own font: monospaced with Paper, semibold for the active one.
        auto* active = dynamic_cast<zonelet::SpaceRowView*>(menu().itemAt(0)->view());
        auto* other = dynamic_cast<zonelet::SpaceRowView*>(menu().itemAt(1)->view());
        EXPECT_EQ(platform::isMonospaced(active->label()->font()), c.mono);
        EXPECT_EQ(platform::weightOf(active->label()->font()), platform::FontWeight::semibold);
        EXPECT_EQ(platform::weightOf(other->label()->font()), platform::FontWeight::regular);
        menu().cancelTracking();
    }
}

// Tries two routes to a shortcut: asking the menu directly, and delivering the key as an input
// event while the menu is open. Without Command, the plain q must match nothing.
TEST_F(MenuBarControllerTest, KeyEquivalentsOpenPreferencesAndQuit) {
    open();
    platform::InputEvent comma{platform::nsevent::keyDown, {}, 43, ",", platform::nsevent::modifierCommand};
    platform::InputEvent plainQ{platform::nsevent::keyDown, {}, 12, "q", 0};
    EXPECT_FALSE(menu().performKeyEquivalent(plainQ));
    EXPECT_TRUE(menu().performKeyEquivalent(comma));
    // Performing the shortcut also closes the menu, which is why it is opened again before Quit is
    // tried.
    EXPECT_FALSE(menu().isTracking());
    EXPECT_TRUE(zonelet::PreferencesWindowController::shared().isOpen());
    EXPECT_EQ(world->application.activations, 1);
    EXPECT_TRUE(world->desktop.programFrontmost);
    EXPECT_FALSE(world->application.isTerminated());
    open();
    world->events.deliverInput({platform::nsevent::keyDown, {}, 12, "q", platform::nsevent::modifierCommand});
    EXPECT_TRUE(world->application.isTerminated());
    EXPECT_EQ(world->application.exitStatus, 0);
}

// The rows between two openings ------------------------------------------------------------------

// The menu is shown on screen, so the rows go through a real window at each opening.
class MenuReopeningTest : public MenuBarControllerTest {
protected:
    // The base set-up comes first, since the presenter is attached to the world's status bar and
    // is built with its appearance.
    void SetUp() override {
        MenuBarControllerTest::SetUp();
        world->statusBar.setPresenter(std::make_unique<platform::qt::QtMenuPresenter>(world->appearance));
    }
    // Items without a row view are skipped, so index i is the i-th desktop. Call it again after
    // each opening, since desktops may have come, gone or moved.
    std::vector<zonelet::SpaceRowView*> rows() {
        std::vector<zonelet::SpaceRowView*> out;
        for (auto& item : menu().items())
            if (auto* row = dynamic_cast<zonelet::SpaceRowView*>(item->view())) out.push_back(row);
        return out;
    }
    // Sends a key with no text and no modifiers, so whoever handles it has to go by the code.
    void key(std::uint16_t code) {
        world->events.deliverInput({platform::nsevent::keyDown, world->desktop.pointer, code, {}, 0});
    }
    // Draws a view at double resolution for a pixel-by-pixel comparison. `DrawChildren` without
    // the window-background flag leaves the backdrop unpainted, and the transparent fill gives
    // both images the same starting pixels.
    static QImage picture(QWidget& view) {
        QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // Each row of the open menu shows what a row made afresh for its desktop would show now.
    void expectRowsShowAsNew() {
        auto desktops = this->desktops();
        auto shown = rows();
        // Guards the indexing below. A fatal assertion leaves only this helper, not the test that
        // called it.
        ASSERT_EQ(shown.size(), desktops.size());
        auto& manager = SpaceManager::shared();
        for (std::size_t i = 0; i < desktops.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            auto& space = desktops[i];
            auto& row = *shown[i];
            bool active = space.spaceID == manager.activeSpaceID();
            // The reference row is built from the same sources as the real ones: the registry's
            // name and the controller's dot and glow. A difference therefore means that the shown
            // row kept something old.
            zonelet::SpaceRowView fresh(space, manager.displayName(space), MenuBarController::dotColor(space),
                                        active, MenuBarController::heatGlow(space));
            EXPECT_EQ(row.space(), space);
            // Walks from the row's view back to its menu item and on to the desktop stored there.
            // A reused row could show the right name while its item still stood for another
            // desktop.
            EXPECT_EQ(std::any_cast<zonelet::SpaceInfo>(menu().itemAt(menu().indexOf(
                          *platform::MenuItem::enclosingMenuItem(&row)).value())->representedObject()), space);
            EXPECT_EQ(row.isActive(), active);
            EXPECT_EQ(row.displayName(), fresh.displayName());
            EXPECT_EQ(row.label()->text(), fresh.label()->text());
            EXPECT_EQ(row.label()->font(), fresh.label()->font());
            EXPECT_EQ(row.label()->geometry(), fresh.label()->geometry());
            EXPECT_EQ(row.dotColor(), fresh.dotColor());
            EXPECT_EQ(row.heatGlow(), fresh.heatGlow());
            EXPECT_EQ(picture(*row.dotView()), picture(*fresh.dotView()));
            // The last five checks look for traces of use: no rename, highlight, edit field or
            // rename button may survive from the previous opening.
            EXPECT_FALSE(row.isEditing());
            EXPECT_FALSE(row.isHighlighted());
            EXPECT_TRUE(row.label()->isVisible());
            EXPECT_FALSE(row.editField()->isVisible());
            EXPECT_FALSE(row.renameButton()->isVisible());
        }
    }
};

// Whatever changed between two openings, no row shows the last opening's name, colour, dot,
// font or active look.
TEST_F(MenuReopeningTest, RowsShowWhatChangedSinceTheLastOpening) {
    auto d = desktops();
    // Makes a desktop active and then records use, so the heat is credited to that desktop. The
    // order of the two steps matters.
    auto engageOn = [&](std::size_t desktop) {
        activate(desktop);
        zonelet::SpaceHeatTracker::shared().recordEngagement();
    };
    // The changes build on one another, so their order is part of the test. The heat map can only
    // be switched back on after it was off, for example, and the later steps run with the glows
    // that the earlier use created.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"a rename", [&] { SpaceManager::shared().setName("Code", d[1]); }},
        {"back to the default name", [&] { SpaceManager::shared().setName(" ", d[1]); }},
        {"a colour", [&] { PreferencesStore::shared().setSpaceColors({{d[2].uuid, {{0.1, 0.2, 0.3, 1}, {0.2, 0.5, 0.9, 1}}}}); }},
        {"the colour mode", [&] { PreferencesStore::shared().setColorMode(zonelet::ColorMode::colorForeground); }},
        {"a palette", [&] { PreferencesStore::shared().applyPalette(PreferencesStore::palettes()[1]); }},
        {"the active desktop", [&] { activate(2); }},
        {"use of three desktops", [&] {
             for (std::size_t i : {0u, 1u, 3u}) engageOn(i);
             // Makes sure a glow really exists at this point. Without one, comparing the glows of
             // old and fresh rows would pass with nothing on either side.
             ASSERT_TRUE(MenuBarController::heatGlow(d[1]));
         }},
        {"use of another", [&] { engageOn(2); }},
        {"a switch that moves the glows", [&] { activate(1); }},
        {"the heat map off", [&] { PreferencesStore::shared().setHeatMapSigns(false); }},
        {"the heat map on", [&] { PreferencesStore::shared().setHeatMapSigns(true); }},
        {"a monospaced theme", [&] { PreferencesStore::shared().setThemeName("Paper"); }},
        {"a dark theme", [&] { PreferencesStore::shared().setThemeName("Coral"); }},
        {"a theme that follows the system", [&] { PreferencesStore::shared().setThemeName("Stock"); }},
        {"the system turning dark", [&] { world->appearance.setDark(true); }},
        {"the system turning light", [&] { world->appearance.setDark(false); }},
        {"a desktop added", [&] { world->desktop.addSpace(0); }},
        {"a desktop removed", [&] { world->desktop.removeSpace(d[1].spaceID); }},
        {"a desktop in front of the others", [&] { world->desktop.insertSpace(0, 0, {900, "FRONT-UUID", 0}); }},
        {"the default colours again", [&] { PreferencesStore::shared().setSpaceColors({}); }},
    };
    for (auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        open();
        expectRowsShowAsNew();
        menu().cancelTracking();
    }
}

// A name longer than the row is cut; its whole text is the label's tool tip, also when the next
// long name is cut at the same width.
TEST_F(MenuReopeningTest, TheToolTipOfACutNameFollowsARename) {
    auto d = desktops();
    // The two long names have the same number of letters and are cut at the same width, so a tool
    // tip refreshed only when the width changes would keep the first name. The short name fits and
    // must clear the tip.
    for (auto name : {std::string(60, 'W'), std::string(60, 'M'), std::string("Mail")}) {
        SCOPED_TRACE(name);
        SpaceManager::shared().setName(name, d[1]);
        open();
        auto* label = rows()[1]->label();
        // The label keeps the whole name as its text; only the drawing is cut.
        EXPECT_EQ(label->text().toStdString(), name);
        EXPECT_EQ(label->toolTip().toStdString(), name.size() > 4 ? name : "");
        menu().cancelTracking();
    }
}

// A rename still open when the menu closed ends at the next opening as if the row were released:
// nothing is reported, the key monitor goes, and the row shows the desktop's name; a rename
// started then reaches the row's own desktop.
TEST_F(MenuReopeningTest, ARenameLeftOpenEndsSilentlyAtTheNextOpening) {
    auto d = desktops();
    open();
    rows()[1]->renameClicked();
    rows()[1]->editField()->setText("Mail");
    menu().cancelTracking();
    // Closing the menu does not end the rename by itself. These two checks establish the leftover
    // state, an editing row and its key monitor, that the next opening has to clear.
    ASSERT_TRUE(rows()[1]->isEditing());
    ASSERT_EQ(world->events.localMonitorCount(), 1u);
    world->desktop.removeSpace(d[0].spaceID);  // the row of desktop 2 becomes the first row
    open();
    EXPECT_EQ(world->events.localMonitorCount(), 0u);
    expectRowsShowAsNew();
    // Return would commit a rename that was still alive. The desktop must keep its default name,
    // which is now Desktop 1 because it moved to first place.
    key(platform::keycode::returnKey);
    EXPECT_EQ(SpaceManager::shared().displayName(d[1]), "Desktop 1");
    auto* row = rows()[0];
    // Fatal, because the rename below is meaningful only if the first row now stands for the
    // former second desktop.
    ASSERT_EQ(row->space(), d[1]);
    row->renameClicked();
    EXPECT_EQ(row->editField()->text(), "Desktop 1");
    EXPECT_EQ(row->editField()->font(), row->label()->font());
    row->editField()->setText("Mail");
    key(platform::keycode::returnKey);
    EXPECT_EQ(SpaceManager::shared().displayName(d[1]), "Mail");
    // The neighbour keeps its default name, so the commit went to the row's current desktop and
    // not to whichever one now holds the old position.
    EXPECT_EQ(SpaceManager::shared().displayName(d[2]), "Desktop 2");
    menu().cancelTracking();
    open();
    EXPECT_EQ(rows()[0]->label()->text(), "Mail");
}

}  // namespace
