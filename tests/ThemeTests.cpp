/*
 * Pins the table of seven themes: their order, layout, colours and blurbs, and the lookup by name.
 * The tests reach themes by index, from 0 for Stock to 6 for Frost, so a change of order moves
 * nearly all the checks, and the first test is the one that names the order. Each test calls
 * context() before it reads the table, because the system colours in it are taken when it is
 * built, from the appearance in force then. resolved() takes those colours anew for the appearance
 * to be drawn in, and two tests cover these two moments.
 */
#include "Theme.h"

#include <gtest/gtest.h>

#include "SimFixture.h"
#include "platform/Appearance.h"

namespace {

using zonelet::AppTheme;
using Kind = AppTheme::Background::Kind;
using Nav = AppTheme::Navigation;

class ThemeTest : public testing_support::SimTest {};

// QColor keeps 16 bits per channel, so a value comes back slightly off but well within 1e-4.
// Rounding to 8 bits would not pass: 0.29 would become 74/255, about 0.2902, off by 2e-4.
void expectColor(const QColor& actual, double r, double g, double b, double a, const std::string& what) {
    EXPECT_NEAR(actual.redF(), r, 1e-4) << what;
    EXPECT_NEAR(actual.greenF(), g, 1e-4) << what;
    EXPECT_NEAR(actual.blueF(), b, 1e-4) << what;
    EXPECT_NEAR(actual.alphaF(), a, 1e-4) << what;
}

TEST_F(ThemeTest, SevenThemesInOrderWithTheirLayout) {
    context();
    struct Row {
        const char* name;
        // Empty for the two themes that fix neither light nor dark, Stock and Frost. They are also
        // the two whose colours resolved() changes.
        std::optional<bool> isDark;
        Kind background;
        double cornerRadius;
        bool mono;
        Nav navigation;
        bool hasFill, hasStroke;
    };
    const std::vector<Row> rows{
        {"Stock", std::nullopt, Kind::standard, 6, false, Nav::pills, false, false},
        {"Alpine", false, Kind::solid, 10, false, Nav::sidebar, true, true},
        {"Coral", true, Kind::solid, 12, false, Nav::pills, true, true},
        {"Paper", false, Kind::solid, 3, true, Nav::underline, false, false},
        {"Graphite", true, Kind::solid, 8, false, Nav::sidebar, true, true},
        {"Sorbet", false, Kind::gradient, 16, false, Nav::pills, true, true},
        {"Frost", std::nullopt, Kind::vibrancy, 10, false, Nav::sidebar, true, true},
    };
    auto& all = AppTheme::all();
    // An assertion, not an expectation, because the loop below uses one index for both lists and
    // would read past the end of a shorter table.
    ASSERT_EQ(all.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& t = all[i];
        auto& r = rows[i];
        EXPECT_EQ(t.name, r.name);
        EXPECT_EQ(t.isDark, r.isDark) << r.name;
        EXPECT_EQ(t.background.kind, r.background) << r.name;
        EXPECT_EQ(t.cornerRadius, r.cornerRadius) << r.name;
        EXPECT_EQ(t.usesMonoFont, r.mono) << r.name;
        EXPECT_EQ(t.navigation, r.navigation) << r.name;
        // Just the presence of a fill and a stroke is compared here; the next test checks the
        // colours of several of them.
        EXPECT_EQ(t.cardFill.has_value(), r.hasFill) << r.name;
        EXPECT_EQ(t.cardStroke.has_value(), r.hasStroke) << r.name;
    }
    // Comparing addresses shows that stock() hands out the table's own first entry and not a copy
    // of it.
    EXPECT_EQ(&AppTheme::stock(), &all.front());
}

TEST_F(ThemeTest, ColoursAsTabled) {
    context();
    auto& all = AppTheme::all();
    expectColor(all[1].background.colors.at(0), 0.96, 0.965, 0.973, 1, "Alpine background");
    expectColor(all[1].accent, 0.29, 0.56, 0.85, 1, "Alpine accent");
    expectColor(*all[1].cardFill, 1, 1, 1, 1, "Alpine card");
    expectColor(*all[1].cardStroke, 0, 0, 0, 0.06, "Alpine stroke");
    expectColor(all[2].accent, 1, 0.39, 0.39, 1, "Coral accent");
    expectColor(*all[2].cardFill, 1, 1, 1, 0.055, "Coral card");
    expectColor(all[4].background.colors.at(0), 0.055, 0.055, 0.07, 1, "Graphite background");
    // The gradient needs both its colours, and the size is asserted first because the lines below
    // index without a bounds check.
    ASSERT_EQ(all[5].background.colors.size(), 2u);
    expectColor(all[5].background.colors[0], 0.93, 0.89, 1, 1, "Sorbet top");
    expectColor(all[5].background.colors[1], 1, 0.91, 0.88, 1, "Sorbet bottom");
    expectColor(*all[5].cardStroke, 1, 1, 1, 0.8, "Sorbet stroke");
    EXPECT_EQ(all[6].background.material, 7);
    expectColor(all[6].accent, 0.99, 0.26, 0.23, 1, "Frost accent");
}

TEST_F(ThemeTest, SystemColoursAreTakenWhenTheTableIsBuilt) {
    // The appearance has to be dark before context(); set afterwards it would come too late for
    // the colours the table takes.
    world->desktop.dark = true;
    context();
    auto& all = AppTheme::all();
    auto accent = platform::standardSystemColor(platform::SystemColor::controlAccent, true);
    EXPECT_EQ(all[0].accent, accent);
    auto fill = platform::standardSystemColor(platform::SystemColor::textBackground, true);
    // Frost's card takes red, green and blue from the system's text background but has an opacity
    // of its own, 0.45, so the whole colour cannot be compared at once.
    expectColor(*all[6].cardFill, fill.redF(), fill.greenF(), fill.blueF(), 0.45, "Frost card");
    EXPECT_EQ(*all[6].cardStroke, platform::standardSystemColor(platform::SystemColor::separator, true));
}

// Built in the dark, drawn in the light (and back): the named system colours follow the
// appearance they are drawn in; every other colour stays the table's.
TEST_F(ThemeTest, SystemColoursAreResolvedForTheAppearanceTheyAreDrawnIn) {
    using platform::SystemColor;
    world->desktop.dark = true;
    context();
    // The table was built dark and the desktop is now light, so resolved() must go by its
    // argument. Returning the table's colours would fail the light pass, and returning the
    // desktop's current ones would fail the dark pass.
    world->appearance.setDark(false);
    auto& all = AppTheme::all();
    for (bool dark : {false, true}) {
        auto stock = all[0].resolved(dark);
        EXPECT_EQ(stock.accent, platform::standardSystemColor(SystemColor::controlAccent, dark));
        auto frost = all[6].resolved(dark);
        auto fill = platform::standardSystemColor(SystemColor::textBackground, dark);
        expectColor(*frost.cardFill, fill.redF(), fill.greenF(), fill.blueF(), 0.45, "Frost card");
        EXPECT_EQ(*frost.cardStroke, platform::standardSystemColor(SystemColor::separator, dark));
        // Even in Frost the accent is a fixed colour; just the card's fill and stroke follow the
        // appearance.
        EXPECT_EQ(frost.accent, all[6].accent);
        // Indexes 1 to 5, Alpine to Sorbet, have no system colours, so resolving must leave them
        // as they are in either appearance.
        for (std::size_t i = 1; i < 6; ++i) {
            auto theme = all[i].resolved(dark);
            EXPECT_EQ(theme.accent, all[i].accent) << all[i].name;
            EXPECT_EQ(theme.cardFill, all[i].cardFill) << all[i].name;
            EXPECT_EQ(theme.cardStroke, all[i].cardStroke) << all[i].name;
        }
    }
    // Guards the checks above: if the system gave one colour for both appearances, they would pass
    // without resolved() doing anything.
    EXPECT_NE(all[6].resolved(false).cardFill, all[6].resolved(true).cardFill);
}

TEST_F(ThemeTest, BlurbsUseEmDashes) {
    context();
    auto& all = AppTheme::all();
    EXPECT_EQ(all[0].blurb, "The standard macOS controls, exactly as before.");
    EXPECT_EQ(all[3].blurb,
              "Stark and typographic, after iA Writer \xE2\x80\x94 pure white, monospaced type, one electric blue.");
    // Starts at 1 because Stock's blurb has no dash. The three bytes are the em dash in UTF-8, and
    // the search includes the space on either side, so a hyphen or an unspaced dash fails.
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_NE(all[i].blurb.find(" \xE2\x80\x94 "), std::string::npos) << all[i].name;
}

TEST_F(ThemeTest, NamedMatchesExactly) {
    context();
    EXPECT_EQ(AppTheme::named("Sorbet")->name, "Sorbet");
    // Case counts in the lookup, and an unknown name gives a null pointer, not a default theme, so
    // callers have to check the result before using it.
    EXPECT_EQ(AppTheme::named("sorbet"), nullptr);
    EXPECT_EQ(AppTheme::named(""), nullptr);
}

}  // namespace
