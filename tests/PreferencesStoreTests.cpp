/*
 * Checks the settings store against a simulated defaults domain: what the getters make of absent,
 * mistyped and unknown values, what the setters write and post, and how the colours of each
 * desktop are encoded, defaulted and overwritten by a palette. Values get in by two routes: the
 * store's setters, which post didChange, and the fixture's set() and storeColors(), which write to
 * the domain directly and post nothing. Colour tests set up their displays before loading the
 * registry, because a default colour depends on a desktop's place in it. The table and conversion
 * tests at the end need no fixture.
 */
#include "PreferencesStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "SimFixture.h"
#include "SpaceManager.h"
#include "platform/Defaults.h"

namespace {

using platform::Value;
using zonelet::CodableColor;
using zonelet::ColorMode;
using zonelet::ColorPalette;
using zonelet::MenuBarWidthMode;
using zonelet::PreferencesStore;
using zonelet::SpaceColorConfig;
using zonelet::SpaceColors;
using zonelet::SpaceManager;

// Named apart from std::data, which argument lookup would prefer for a std::string.
Value bytes(std::string_view text) { return Value(Value::Data(text.begin(), text.end())); }

// Throws on an unknown name, so a misspelt one ends the test instead of dereferencing end(). The
// result refers into the store's own table and is not a copy.
const ColorPalette& palette(std::string_view name) {
    auto& all = PreferencesStore::palettes();
    auto it = std::find_if(all.begin(), all.end(), [&](auto& p) { return p.name == name; });
    if (it == all.end()) throw std::logic_error("no palette");
    return *it;
}
// The expected default for the ordinary desktop at place i, counted from 0. Past the sixteenth
// colour at() throws rather than wrapping, so tests of wrapping have to write the wrapped index
// themselves.
const CodableColor& pastel(std::size_t i) { return palette("Pastel").colors.at(i); }

class PreferencesStoreTest : public testing_support::SimTest {
protected:
    // Calls context() before touching the shared store, so a test may set raw values first and
    // call this afterwards. Tests also call it again and again instead of keeping the reference.
    PreferencesStore& store() {
        context();
        return PreferencesStore::shared();
    }
    // Goes around the store, like another program writing to the same domain. No didChange is
    // posted, so these writes do not show in didChangeCount().
    void set(std::string_view key, Value v) { world->defaults->set(key, std::move(v)); }
    // The raw value as it lies in the domain, before the store applies any default. This is how a
    // test tells a default that was merely returned from one that was written.
    Value stored(std::string_view key) const { return world->defaults->object(key); }
    // Counts from the start of the test, not since the last call. The list is fetched once, so
    // that begin() and end() belong to the same container.
    std::size_t didChangeCount() const {
        auto p = posted();
        return static_cast<std::size_t>(std::count(p.begin(), p.end(), PreferencesStore::didChange));
    }
    // Ordinary desktops of the simulated desktop, loaded into the registry.
    std::vector<zonelet::SpaceInfo> loadRegistry() {
        // Displays must be added before this call, as reload() is what brings them into the
        // registry. The returned list is the test's own and keeps the old uuids after a desktop is
        // removed.
        context();
        SpaceManager::shared().reload();
        return SpaceManager::shared().ordinarySpaces();
    }
    // Takes encodable colours only: the optional is dereferenced unchecked, so a non-finite
    // component or a uuid that is not UTF-8 must not be passed here.
    void storeColors(const SpaceColors& colors) {
        set(PreferencesStore::spaceColorsKey, bytes(*PreferencesStore::encodeSpaceColors(colors)));
    }
};

// Settings ------------------------------------------------------------------------------------

TEST_F(PreferencesStoreTest, EmptyDomainGivesEveryDefault) {
    // The domain is still empty here, so every value below comes from the store's built-in
    // defaults.
    auto& s = store();
    EXPECT_EQ(s.theme().name, "Alpine");
    EXPECT_EQ(s.heatPalette().name, "Ember");
    EXPECT_EQ(s.signTextSize(), 160.0);
    EXPECT_EQ(s.signSwipeAlpha(), 0.78);
    EXPECT_TRUE(s.showSignInSwipeMode());
    EXPECT_TRUE(s.showSignAfterSelection());
    EXPECT_TRUE(s.heatMapSigns());
    EXPECT_TRUE(s.showSpaceNameInMenuBar());
    EXPECT_FALSE(s.instantMenuSwitch());
    EXPECT_EQ(s.menuBarWidthMode(), MenuBarWidthMode::fitToTitle);
    EXPECT_EQ(s.colorMode(), ColorMode::colorBackground);
    EXPECT_TRUE(s.spaceColors().empty());
    // Reading wrote nothing.
    EXPECT_TRUE(world->defaults->keyList(sim::kProgramDomain).isAbsent());
}

TEST_F(PreferencesStoreTest, WrongKindsFallBackWithoutRewriting) {
    struct Case {
        std::string key;
        Value value;
    };
    // Each value is close to right but of another kind: true is not a number, 0 and 1.0 are not
    // booleans, and a colour document must be data, so even the text "{}" is turned down.
    const std::vector<Case> cases{
        {"SignTextSize", "big"},        {"SignSwipeAlpha", true},   {"ShowSpaceNameInMenuBar", "no"},
        {"ShowSignInSwipeMode", 0},     {"HeatMapSigns", 1.0},      {"InstantMenuSwitch", "yes"},
        {"ThemeName", 3},               {"HeatPaletteName", false}, {"MenuBarWidthMode", 1},
        {"ColorMode", Value::Array{}},  {"SpaceColors", "{}"},
    };
    for (auto& c : cases) set(c.key, c.value);
    auto& s = store();
    EXPECT_EQ(s.signTextSize(), 160.0);
    EXPECT_EQ(s.signSwipeAlpha(), 0.78);
    EXPECT_TRUE(s.showSpaceNameInMenuBar());
    EXPECT_TRUE(s.showSignInSwipeMode());
    EXPECT_TRUE(s.heatMapSigns());
    EXPECT_FALSE(s.instantMenuSwitch());
    EXPECT_EQ(s.theme().name, "Alpine");
    EXPECT_EQ(s.heatPalette().name, "Ember");
    EXPECT_EQ(s.menuBarWidthMode(), MenuBarWidthMode::fitToTitle);
    EXPECT_EQ(s.colorMode(), ColorMode::colorBackground);
    EXPECT_TRUE(s.spaceColors().empty());
    // The mistyped values are still there after the reads: a getter falls back in its answer only
    // and does not repair the domain.
    for (auto& c : cases) EXPECT_EQ(stored(c.key), c.value) << c.key;
}

TEST_F(PreferencesStoreTest, StoredValuesAreReturnedUnclamped) {
    set("SignTextSize", 5000);  // an integer is a number too
    set("SignSwipeAlpha", -2.5);
    set("ShowSpaceNameInMenuBar", false);
    set("InstantMenuSwitch", true);
    set("MenuBarWidthMode", "maxTitleLength");
    // Neither 5000 nor -2.5 is a sensible size or opacity, yet both come back as stored. Code that
    // draws with these settings can't count on a range.
    auto& s = store();
    EXPECT_EQ(s.signTextSize(), 5000.0);
    EXPECT_EQ(s.signSwipeAlpha(), -2.5);
    EXPECT_FALSE(s.showSpaceNameInMenuBar());
    EXPECT_TRUE(s.instantMenuSwitch());
    EXPECT_EQ(s.menuBarWidthMode(), MenuBarWidthMode::maxTitleLength);
}

TEST_F(PreferencesStoreTest, ThemeNamesMatchExactly) {
    // Absent and unknown differ here: with nothing stored the theme is Alpine, but a stored text
    // that matches no theme gives Stock. Case and trailing spaces count, so "alpine" and "Alpine "
    // are both unknown.
    const std::vector<std::pair<Value, std::string>> cases{
        {Value(), "Alpine"},      {"Alpine", "Alpine"},  {"Frost", "Frost"}, {"alpine", "Stock"},
        {"Alpine ", "Stock"},     {"", "Stock"},         {"Nope", "Stock"},  {"Stock", "Stock"},
    };
    for (auto& [value, expected] : cases) {
        set("ThemeName", value);
        EXPECT_EQ(store().theme().name, expected) << value.debugDescription();
    }
}

TEST_F(PreferencesStoreTest, HeatPaletteNamesMatchExactly) {
    // Unlike themes, heat palettes have a single fallback: an absent name and an unknown one both
    // give Ember.
    const std::vector<std::pair<Value, std::string>> cases{
        {Value(), "Ember"}, {"Ice", "Ice"}, {"Mono", "Mono"}, {"ice", "Ember"}, {"Lava", "Ember"},
    };
    for (auto& [value, expected] : cases) {
        set("HeatPaletteName", value);
        EXPECT_EQ(store().heatPalette().name, expected) << value.debugDescription();
    }
    set("HeatPaletteName", "Lava");
    // Compares the whole palette with the first table entry, so the fallback carries its colours
    // too and not just the name. Reordering the table would change it.
    EXPECT_EQ(store().heatPalette(), PreferencesStore::heatPalettes().front());
}

TEST_F(PreferencesStoreTest, ColorModeIsForegroundOnlyForTheExactText) {
    // Any text but the exact "colorForeground" means background, so a misspelt mode behaves like
    // an absent one.
    const std::vector<std::pair<Value, ColorMode>> cases{
        {Value(), ColorMode::colorBackground},
        {"colorForeground", ColorMode::colorForeground},
        {"COLORFOREGROUND", ColorMode::colorBackground},
        {"colorBackground", ColorMode::colorBackground},
        {"colorforeground", ColorMode::colorBackground},
    };
    for (auto& [value, expected] : cases) {
        set("ColorMode", value);
        EXPECT_EQ(store().colorMode(), expected) << value.debugDescription();
    }
}

TEST_F(PreferencesStoreTest, EverySetterWritesItsKeyAndPosts) {
    auto& s = store();
    s.setThemeName("Coral");
    s.setHeatPaletteName("Ice");
    // Passed as an integer but expected back as the double 120.0, the kind in which the store
    // writes sizes.
    s.setSignTextSize(120);
    s.setHeatMapSigns(false);
    s.setMenuBarWidthMode(MenuBarWidthMode::maxTitleLength);
    s.setColorMode(ColorMode::colorForeground);
    EXPECT_EQ(stored("ThemeName"), Value("Coral"));
    EXPECT_EQ(stored("HeatPaletteName"), Value("Ice"));
    EXPECT_EQ(stored("SignTextSize"), Value(120.0));
    EXPECT_EQ(stored("HeatMapSigns"), Value(false));
    EXPECT_EQ(stored("MenuBarWidthMode"), Value("maxTitleLength"));
    EXPECT_EQ(stored("ColorMode"), Value("colorForeground"));
    EXPECT_EQ(s.theme().name, "Coral");
    EXPECT_EQ(s.heatPalette().name, "Ice");
    // One post for each of the six setters called above; the reads in between add none.
    EXPECT_EQ(didChangeCount(), 6u);
}

TEST_F(PreferencesStoreTest, WritingTheSameValueTwicePostsTwice) {
    // The setters do not compare with the stored value first. Observers hear of every write, even
    // one that changes nothing, so four calls make four posts.
    auto& s = store();
    s.setShowSignAfterSelection(true);
    s.setShowSignAfterSelection(true);
    s.setColorMode(ColorMode::colorBackground);
    s.setColorMode(ColorMode::colorBackground);
    EXPECT_EQ(didChangeCount(), 4u);
}

// The "SpaceColors" document ------------------------------------------------------------------

TEST_F(PreferencesStoreTest, ColorsRoundTripThroughTheStore) {
    // 1.5 and -0.25 lie outside the unit range and must survive unclamped. 0.1 and 0.3 have no
    // exact binary form, so they also test that writing a number as text and reading it back gives
    // an equal one.
    SpaceColors colors{{"U1", {{0.5, 0.25, 1, 1}, {0, 0, 0, 0.5}}},
                       {"U2", {{1.5, -0.25, 0.1, 1}, {0.3, 0.6, 0.9, 1}}}};
    auto& s = store();
    s.setSpaceColors(colors);
    EXPECT_TRUE(stored(PreferencesStore::spaceColorsKey).isData());
    EXPECT_EQ(s.spaceColors(), colors);
    EXPECT_EQ(didChangeCount(), 1u);
}

TEST_F(PreferencesStoreTest, DocumentReadingRules) {
    // Its foreground has different values for red, green and blue, so a mix-up of components would
    // show in the last check of this test.
    const std::string good = R"({"U": {"foreground": {"red": 0.5, "green": 0.25, "blue": 1, "alpha": 1},
                                        "background": {"red": 0, "green": 0, "blue": 0, "alpha": 1}}})";
    struct Case {
        const char* what;
        std::string text;
        bool readable;
    };
    // The rules these cases pin down: the top level and each record must be objects, both colours
    // and all four components must be present, and a component must be a JSON number. Order,
    // whitespace and unknown members do not matter. An empty object is readable and differs from a
    // failure, which gives no value at all.
    const std::vector<Case> cases{
        {"compact members in order", good, true},
        {"members in another order, extras ignored",
         R"({"U": {"version": 2, "background": {"alpha": 1, "blue": 0, "green": 0, "red": 0, "x": null},
                   "foreground": {"alpha": 1, "blue": 1, "green": 0.25, "red": 0.5}}})",
         true},
        {"integers are numbers", R"({"U": {"foreground": {"red": 1, "green": 0, "blue": 0, "alpha": 1},
                                           "background": {"red": 0, "green": 1, "blue": 0, "alpha": 1}}})",
         true},
        {"empty object", "{}", true},
        {"top level array", "[]", false},
        {"top level number", "3", false},
        {"malformed", R"({"U": )", false},
        {"alpha as text", R"({"U": {"foreground": {"red": 0, "green": 0, "blue": 0, "alpha": "1"},
                                    "background": {"red": 0, "green": 0, "blue": 0, "alpha": 1}}})",
         false},
        {"alpha missing", R"({"U": {"foreground": {"red": 0, "green": 0, "blue": 0},
                                    "background": {"red": 0, "green": 0, "blue": 0, "alpha": 1}}})",
         false},
        {"null component", R"({"U": {"foreground": {"red": null, "green": 0, "blue": 0, "alpha": 1},
                                     "background": {"red": 0, "green": 0, "blue": 0, "alpha": 1}}})",
         false},
        {"boolean component", R"({"U": {"foreground": {"red": true, "green": 0, "blue": 0, "alpha": 1},
                                        "background": {"red": 0, "green": 0, "blue": 0, "alpha": 1}}})",
         false},
        {"background missing", R"({"U": {"foreground": {"red": 0, "green": 0, "blue": 0, "alpha": 1}}})", false},
        {"record not an object", R"({"U": 4})", false},
        // The JSON reader itself refuses it (no infinity reaches the colour check).
        {"number beyond a double, refused by the reader", R"({"U": {"foreground": {"red": 1e400, "green": 0, "blue": 0, "alpha": 1},
                                             "background": {"red": 0, "green": 0, "blue": 0, "alpha": 1}}})",
         false},
    };
    // Only readability is compared here; the values themselves are checked once, below, on the
    // first document.
    for (auto& c : cases)
        EXPECT_EQ(PreferencesStore::decodeSpaceColors(c.text).has_value(), c.readable) << c.what;
    EXPECT_EQ(PreferencesStore::decodeSpaceColors(good)->at("U").foreground, (CodableColor{0.5, 0.25, 1, 1}));
}

TEST_F(PreferencesStoreTest, OneBadRecordHidesTheWholeDocument) {
    // The comma operator finishes addDisplay() before loadRegistry() starts, so the reload already
    // sees the new desktops.
    auto desktops = (addDisplay(2), loadRegistry());
    // The first record is complete and would decode alone; the second lacks its foreground's
    // alpha.
    const std::string text = R"({")" + desktops[0].uuid +
                             R"(": {"foreground": {"red": 0, "green": 0, "blue": 0, "alpha": 1},
                                    "background": {"red": 0, "green": 0, "blue": 0, "alpha": 1}},
                             ")" + desktops[1].uuid +
                             R"(": {"foreground": {"red": 0, "green": 0, "blue": 0},
                                    "background": {"red": 0, "green": 0, "blue": 0, "alpha": 1}}})";
    set(PreferencesStore::spaceColorsKey, bytes(text));
    auto& s = store();
    EXPECT_TRUE(s.spaceColors().empty());
    // The first desktop's valid black is not used either. Decoding is all or nothing, so both
    // desktops show the default for their place.
    EXPECT_EQ(s.colorConfig(desktops[0].uuid), (SpaceColorConfig{pastel(0), pastel(0)}));
    EXPECT_EQ(s.colorConfig(desktops[1].uuid), (SpaceColorConfig{pastel(1), pastel(1)}));
    EXPECT_EQ(stored(PreferencesStore::spaceColorsKey), bytes(text));  // kept until the next write
}

TEST_F(PreferencesStoreTest, WriterEmitsMembersInOrder) {
    auto text = PreferencesStore::encodeSpaceColors({{"U", {{0.5, 0.25, 1, 1}, {0, 0, 0, 1}}}});
    ASSERT_TRUE(text);
    // The text is compared to the letter: no spaces, foreground before background, red to alpha in
    // order, and whole numbers written with a decimal point, as in 1.0.
    EXPECT_EQ(*text, R"({"U":{"foreground":{"red":0.5,"green":0.25,"blue":1.0,"alpha":1.0},)"
                     R"("background":{"red":0.0,"green":0.0,"blue":0.0,"alpha":1.0}}})");
}

TEST_F(PreferencesStoreTest, NonFiniteNumberKeepsTheOldDocumentAndStillPosts) {
    auto& s = store();
    SpaceColors before{{"U", {{1, 0, 0, 1}, {0, 1, 0, 1}}}};
    s.setSpaceColors(before);
    auto kept = stored(PreferencesStore::spaceColorsKey);
    // JSON has no way to write NaN or infinity, so a single such component makes the whole
    // document unwritable.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SpaceColors after = before;
        after["V"] = {{0, 0, 0, 1}, {0, 0, bad, 1}};
        s.setSpaceColors(after);
        // The refused write leaves the old bytes as they were. Nothing of the new map gets
        // through, not even its valid "U" record.
        EXPECT_EQ(stored(PreferencesStore::spaceColorsKey), kept);
    }
    EXPECT_EQ(s.spaceColors(), before);
    // One post for the good write and one for each of the two refused ones: a didChange is no
    // proof that the stored document changed.
    EXPECT_EQ(didChangeCount(), 3u);
}

TEST_F(PreferencesStoreTest, AUuidThatIsNotUtf8KeepsTheOldDocumentAndStillPosts) {
    auto& s = store();
    SpaceColors before{{"U", {{1, 0, 0, 1}, {0, 1, 0, 1}}}};
    s.setSpaceColors(before);
    auto kept = stored(PreferencesStore::spaceColorsKey);
    SpaceColors after = before;
    // The bytes ff and fe never occur in UTF-8, so this key can't become a JSON string. The space
    // after them matters: a hex digit there would be read as part of the escape.
    after["\xff\xfe not text"] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    // Encoding reports the failure by returning no text, and does not throw.
    EXPECT_FALSE(PreferencesStore::encodeSpaceColors(after));
    s.setSpaceColors(after);
    EXPECT_EQ(stored(PreferencesStore::spaceColorsKey), kept);
    EXPECT_EQ(s.spaceColors(), before);
    EXPECT_EQ(didChangeCount(), 2u);
}

// Colours of the desktops ---------------------------------------------------------------------

TEST_F(PreferencesStoreTest, DefaultColoursFollowThePlaceAmongOrdinaryDesktops) {
    auto display = addDisplay(2);
    // Placed between ordinary desktops on purpose. If it were counted, the desktop after it would
    // get pastel(3) instead of pastel(2).
    auto fullScreenUUID = world->desktop.addSpace(display, 4).uuid;
    world->desktop.addSpace(display);
    auto desktops = loadRegistry();
    ASSERT_EQ(desktops.size(), 3u);
    auto& s = store();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(s.colorConfig(desktops[i].uuid), (SpaceColorConfig{pastel(i), pastel(i)})) << i;
    // A space that is not among the ordinary desktops has no place, so it gets the first colour,
    // just like a uuid the registry has never seen.
    EXPECT_EQ(s.colorConfig(fullScreenUUID).background, pastel(0));
    EXPECT_EQ(s.colorConfig("never-seen").background, pastel(0));

    // A removed desktop falls back to the first colour; the one after it moves up a place.
    world->desktop.removeSpace(world->desktop.ordinaryDesktops()[1].id);
    // The registry has to be loaded again to learn of the removal. The old list still supplies the
    // uuids: the third desktop is now at place 1, and the second is unknown.
    SpaceManager::shared().reload();
    EXPECT_EQ(s.colorConfig(desktops[1].uuid).background, pastel(0));
    EXPECT_EQ(s.colorConfig(desktops[2].uuid).background, pastel(1));
    // The defaults are worked out at each read and were not stored, which is why they can move
    // with the desktops.
    EXPECT_TRUE(stored(PreferencesStore::spaceColorsKey).isAbsent());
}

TEST_F(PreferencesStoreTest, DefaultColoursWrapAroundThePalette) {
    auto desktops = (addDisplay(18), loadRegistry());
    // The place is taken modulo the 16 colours: 16 gives 0 and 17 gives 1.
    EXPECT_EQ(store().colorConfig(desktops[16].uuid).background, pastel(0));
    EXPECT_EQ(store().colorConfig(desktops[17].uuid).background, pastel(1));
}

TEST_F(PreferencesStoreTest, StoredRecordWinsOverTheDefault) {
    auto desktops = (addDisplay(2), loadRegistry());
    SpaceColorConfig own{{0.1, 0.2, 0.3, 1}, {0.4, 0.5, 0.6, 1}};
    // Only the second desktop gets a record. The first must keep its default, since a document
    // that lacks a desktop is not an error for it.
    storeColors({{desktops[1].uuid, own}});
    EXPECT_EQ(store().colorConfig(desktops[1].uuid), own);
    EXPECT_EQ(store().colorConfig(desktops[0].uuid).foreground, pastel(0));
}

// Each read sees what is stored at that moment, however the stored value changed in between
// (another writer of the same domain, a value removed, bytes that do not decode).
TEST_F(PreferencesStoreTest, ColourReadsFollowEveryChangeOfTheStoredDocument) {
    auto desktops = (addDisplay(2), loadRegistry());
    auto& uuid = desktops[1].uuid;
    SpaceColorConfig first{{0.1, 0.2, 0.3, 1}, {0.4, 0.5, 0.6, 1}};
    SpaceColorConfig second{{0.7, 0.8, 0.9, 1}, {0.4, 0.5, 0.6, 1}};
    // The desktop under test is the second one, so its default is the colour at place 1.
    SpaceColorConfig fallback{pastel(1), pastel(1)};
    struct Step {
        const char* what;
        std::optional<Value> stored;  // none: the key removed
        SpaceColorConfig expected;
        // The size expected of the whole decoded map: 0 tells an unreadable or absent document
        // from one that merely lacks this desktop.
        std::size_t records;
    };
    // The order of the steps matters. A store that held on to its last decoded colours would give
    // them again after the broken bytes, the wrong kind or the removal, and one that remembered a
    // failure would miss the records that come back.
    const Step steps[] = {
        {"a record", bytes(*PreferencesStore::encodeSpaceColors({{uuid, first}})), first, 1},
        {"the same bytes again", bytes(*PreferencesStore::encodeSpaceColors({{uuid, first}})), first, 1},
        {"another record", bytes(*PreferencesStore::encodeSpaceColors({{uuid, second}})), second, 1},
        {"bytes that do not decode", bytes("{\"broken\""), fallback, 0},
        {"the record back", bytes(*PreferencesStore::encodeSpaceColors({{uuid, second}})), second, 1},
        {"text instead of data", Value("{}"), fallback, 0},
        {"the key removed", std::nullopt, fallback, 0},
        {"the first record back", bytes(*PreferencesStore::encodeSpaceColors({{uuid, first}})), first, 1},
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.what);
        set(PreferencesStore::spaceColorsKey, step.stored.value_or(Value()));
        // The colour of one desktop and the whole map are both asked for, so the two ways of
        // reading have to agree at every step.
        EXPECT_EQ(store().colorConfig(uuid), step.expected);
        EXPECT_EQ(store().spaceColors().size(), step.records);
    }
}

TEST_F(PreferencesStoreTest, ApplyPaletteSetsTheModesColourAndKeepsTheOther) {
    auto desktops = (addDisplay(3), loadRegistry());
    SpaceColorConfig own{{0.1, 0.2, 0.3, 1}, {0.4, 0.5, 0.6, 1}};
    // Covers the three situations a palette can meet: a desktop with its own colours, desktops
    // without a record, and a record whose desktop is not there.
    storeColors({{desktops[0].uuid, own}, {"vanished", own}});
    auto& vivid = palette("Vivid");

    store().applyPalette(vivid);  // colour mode absent: background
    auto colors = store().spaceColors();
    // Only the background changes, and the desktop's own foreground stays.
    EXPECT_EQ(colors.at(desktops[0].uuid), (SpaceColorConfig{own.foreground, vivid.colors[0]}));
    // This desktop had no record, so one is created. Its foreground is filled with the default for
    // its place and is from then on a stored colour that no longer follows the desktop's position.
    EXPECT_EQ(colors.at(desktops[1].uuid), (SpaceColorConfig{pastel(1), vivid.colors[1]}));
    EXPECT_EQ(colors.at(desktops[2].uuid), (SpaceColorConfig{pastel(2), vivid.colors[2]}));
    // A record without a matching desktop is carried over untouched, so its colours are there if
    // the desktop returns.
    EXPECT_EQ(colors.at("vanished"), own);

    set("ColorMode", "colorForeground");
    auto& neon = palette("Neon");
    store().applyPalette(neon);
    colors = store().spaceColors();
    // The second palette goes into the foreground and leaves the Vivid backgrounds from the first
    // pass, so two palettes can be combined by switching modes.
    EXPECT_EQ(colors.at(desktops[0].uuid), (SpaceColorConfig{neon.colors[0], vivid.colors[0]}));
    EXPECT_EQ(colors.at(desktops[1].uuid), (SpaceColorConfig{neon.colors[1], vivid.colors[1]}));
    // Each applyPalette() posts once, however many desktops it colours. The direct writes by
    // storeColors() and set() are not counted.
    EXPECT_EQ(didChangeCount(), 2u);
}

TEST_F(PreferencesStoreTest, ApplyPaletteInForegroundModeOnAFreshDesktop) {
    auto desktops = (addDisplay(2), loadRegistry());
    set("ColorMode", "colorForeground");
    auto& earth = palette("Earth");
    store().applyPalette(earth);
    // The mirror image of background mode: the palette fills the foreground, and the untouched
    // background is stored as the default for place 1.
    EXPECT_EQ(store().spaceColors().at(desktops[1].uuid), (SpaceColorConfig{earth.colors[1], pastel(1)}));
}

TEST_F(PreferencesStoreTest, ApplyPaletteWrapsForMoreDesktopsThanColours) {
    auto desktops = (addDisplay(18), loadRegistry());
    auto& bw = palette("B&W");
    store().applyPalette(bw);
    auto colors = store().spaceColors();
    // Every desktop gets a record of its own, including the two past the end of the palette, which
    // start again at its first colour.
    EXPECT_EQ(colors.size(), 18u);
    EXPECT_EQ(colors.at(desktops[15].uuid).background, bw.colors[15]);
    EXPECT_EQ(colors.at(desktops[16].uuid).background, bw.colors[0]);
    EXPECT_EQ(colors.at(desktops[17].uuid).background, bw.colors[1]);
}

TEST_F(PreferencesStoreTest, ApplyPaletteIgnoresFullScreenSpaces) {
    auto display = addDisplay(1);
    auto fullScreenUUID = world->desktop.addSpace(display, 4).uuid;
    world->desktop.addSpace(display);
    auto desktops = loadRegistry();
    store().applyPalette(palette("Vivid"));
    auto colors = store().spaceColors();
    EXPECT_EQ(colors.count(fullScreenUUID), 0u);
    // The second ordinary desktop is the third space on the display, yet it gets colour 1: the
    // full-screen space neither receives a colour nor uses one up.
    EXPECT_EQ(colors.at(desktops[1].uuid).background, palette("Vivid").colors[1]);
}

TEST_F(PreferencesStoreTest, ApplyPaletteWithoutDesktopsStillWritesOnce) {
    // No display was added, so the registry is loaded without a single ordinary desktop.
    loadRegistry();
    SpaceColors own{{"gone", {{0.1, 0.2, 0.3, 1}, {0.4, 0.5, 0.6, 1}}}};
    storeColors(own);
    store().applyPalette(palette("Neon"));
    EXPECT_EQ(store().spaceColors(), own);
    // The write and its post happen even with nothing to colour, and the orphaned record survives
    // them.
    EXPECT_EQ(didChangeCount(), 1u);
}

TEST_F(PreferencesStoreTest, ApplyPaletteReplacesAnUnreadableDocument) {
    auto desktops = (addDisplay(1), loadRegistry());
    set(PreferencesStore::spaceColorsKey, bytes("not json"));
    store().applyPalette(palette("Vivid"));
    auto colors = store().spaceColors();
    // The unreadable bytes count as an empty map, so after the write the document holds just the
    // one present desktop and can be read again.
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(colors.at(desktops[0].uuid), (SpaceColorConfig{pastel(0), palette("Vivid").colors[0]}));
}

// Tables --------------------------------------------------------------------------------------

TEST(ColorTables, PalettesInOrderWithSixteenOpaqueColours) {
    std::vector<std::string> names;
    for (auto& p : PreferencesStore::palettes()) {
        names.push_back(p.name);
        // The wrapping tests above rely on this length; a palette of another size would shift
        // their expected indices.
        EXPECT_EQ(p.colors.size(), 16u) << p.name;
        for (auto& c : p.colors) EXPECT_EQ(c.alpha, 1.0) << p.name;
    }
    // The order is checked as well as the names, so a palette inserted in the middle fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"B&W", "Vivid", "Pastel", "Earth", "Neon"}));
    EXPECT_EQ(pastel(0), (CodableColor{1, 0.71, 0.76, 1}));
    EXPECT_EQ(palette("Vivid").colors[15], (CodableColor{0.83, 0.18, 0.18, 1}));
    EXPECT_EQ(palette("Earth").colors[2], (CodableColor{0.72, 0.53, 0.04, 1}));
    EXPECT_EQ(palette("Neon").colors[12], (CodableColor{0.56, 0, 1, 1}));
    EXPECT_EQ(palette("B&W").colors[7], (CodableColor{0.05, 0.05, 0.05, 1}));
}

TEST(ColorTables, HeatPalettesInOrder) {
    auto& all = PreferencesStore::heatPalettes();
    // An assertion and not an expectation, because the lines below index the table.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], (zonelet::HeatPalette{"Ember", {0, 0, 0, 0.78}, {0.84, 0.19, 0.05, 0.88}, {1, 0.64, 0.24, 1}}));
    EXPECT_EQ(all[1], (zonelet::HeatPalette{"Ice", {0.02, 0.04, 0.1, 0.78}, {0.05, 0.36, 0.78, 0.88}, {0.36, 0.9, 1, 1}}));
    EXPECT_EQ(all[2], (zonelet::HeatPalette{"Violet", {0.05, 0.01, 0.09, 0.78}, {0.52, 0.09, 0.7, 0.88}, {1, 0.35, 0.85, 1}}));
    EXPECT_EQ(all[3], (zonelet::HeatPalette{"Mono", {0, 0, 0, 0.78}, {0.93, 0.93, 0.93, 0.92}, {1, 1, 1, 1}}));
}

TEST(CodableColorConversion, TakesSRGBComponents) {
    auto fromHsv = CodableColor::from(QColor::fromHsvF(0, 1, 1, 0.5f));  // pure red
    // QColor keeps ordinary channels in 16 bits, steps of about 0.000015, so the values are close
    // but need not be exact.
    EXPECT_NEAR(fromHsv.red, 1, 1e-4);
    EXPECT_NEAR(fromHsv.green, 0, 1e-4);
    EXPECT_NEAR(fromHsv.blue, 0, 1e-4);
    EXPECT_NEAR(fromHsv.alpha, 0.5, 1e-4);
    // Extended components stay outside 0...1 rather than being clamped.
    auto extended = CodableColor::from(QColor::fromRgbF(1.25f, -0.25f, 0.5f, 1));
    // Qt holds components beyond the unit range as half-precision floats, hence the wider
    // tolerance.
    EXPECT_NEAR(extended.red, 1.25, 1e-3);
    EXPECT_NEAR(extended.green, -0.25, 1e-3);
    auto back = CodableColor{0.5, 0.25, 1, 1}.color();
    EXPECT_NEAR(back.redF(), 0.5, 1e-4);
    EXPECT_NEAR(back.greenF(), 0.25, 1e-4);
    EXPECT_NEAR(back.blueF(), 1, 1e-4);
}

// A colour from a colour well is 8 bits a channel: each is stored as n / 255 in double precision.
TEST(CodableColorConversion, AnEightBitColourIsStoredAsItsChannelsOver255) {
    for (auto hex : {"#33aa55", "#000000", "#ffffff", "#010203", "#fe7f80"}) {
        SCOPED_TRACE(hex);
        QColor chosen(hex);
        auto stored = CodableColor::from(chosen);
        // Compared exactly, not within a tolerance. Going through QColor's float getters would
        // leave the nearest float, which for most channel values differs from the quotient in
        // double precision.
        EXPECT_EQ(stored.red, chosen.red() / 255.0);
        EXPECT_EQ(stored.green, chosen.green() / 255.0);
        EXPECT_EQ(stored.blue, chosen.blue() / 255.0);
        EXPECT_EQ(stored.alpha, 1.0);
    }
    // Hex 33 is 51, and 51 / 255 rounds to the very double that 0.2 denotes.
    EXPECT_EQ(CodableColor::from(QColor("#33aa55")).red, 0.2);
}

// Components are stored as they are; drawing takes them into 0...1, never to black.
TEST(CodableColorConversion, DrawingClampsComponentsOutsideTheUnitRange) {
    struct Case {
        CodableColor stored;
        QColor drawn;
    };
    // An alpha a hair over 1 is enough for QColor::fromRgbF to return an invalid colour, which
    // would draw black. 1e308 does not fit in a float at all, so the clamping has to happen while
    // the component is still a double.
    const Case cases[] = {
        {{0.2, 0.4, 0.6, 1.0000001}, QColor::fromRgbF(0.2f, 0.4f, 0.6f, 1)},
        {{0.2, 0.4, 0.6, -0.5}, QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0)},
        {{1.5, -0.25, 0.5, 2}, QColor::fromRgbF(1, 0, 0.5f, 1)},
        {{1e308, -1e308, 0.5, 1}, QColor::fromRgbF(1, 0, 0.5f, 1)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.drawn.name(QColor::HexArgb).toStdString());
        auto drawn = c.stored.color();
        ASSERT_TRUE(drawn.isValid());
        // Compares 16-bit channels, so it does not matter in which internal form the two colours
        // are held.
        EXPECT_EQ(drawn.rgba64(), c.drawn.rgba64());
    }
}

}  // namespace
