// SPDX-License-Identifier: GPL-3.0-or-later
// The rules for names on KWin: names given under X11 slot uuids carried over to KWin's ids, and
// which renames to ask KWin for.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/Defaults.h"
#include "platform/Value.h"
#include "platform/kwin/KWinNames.h"

using namespace platform::kwin;

namespace {

// Exercises the name rules as plain functions over fixed data, with no bus and no KWin. Two tables
// feed carryOverNames and renamesFor and compare whole results, while the settings tests write to
// a MemoryDefaults, run carryOverSettings and read the stored values back. All of them share three
// slots and four desktops, so the desktop at position 3 has no slot to inherit from.
const std::vector<std::string> kSlots{"s0", "s1", "s2"};
const std::vector<KWinDesktop> kDesktops{{0, "k0", "Mail"}, {1, "k1", "Code"}, {2, "k2", "Web"}, {3, "k3", "Chat"}};

TEST(KWinNames, CarryOverTable) {
    struct Case {
        const char* what;
        NamesByUUID names;
        NamesByUUID expected;
    };
    // The whole map is compared, so a dropped slot entry fails a row just as a stray id does. In
    // the second row s0 is slot 0 and k0 sits at position 0, so k0 gets "Inbox"; likewise s2 gives
    // k2 "Docs".
    const Case cases[] = {
        {"nothing named", {}, {}},
        {"slot names move to the ids at their positions, the slot entries stay",
         {{"s0", "Inbox"}, {"s2", "Docs"}},
         {{"s0", "Inbox"}, {"s2", "Docs"}, {"k0", "Inbox"}, {"k2", "Docs"}}},
        {"a KWin id named already keeps its name",
         {{"s1", "Old"}, {"k1", "Mine"}},
         {{"s1", "Old"}, {"k1", "Mine"}}},
        {"an empty name carries nothing", {{"s0", ""}}, {{"s0", ""}}},
        {"a position without a slot carries nothing", {{"s9", "Far"}}, {{"s9", "Far"}}},
    };
    for (auto& c : cases) EXPECT_EQ(carryOverNames(c.names, kSlots, kDesktops), c.expected) << c.what;
}

platform::Value colourData(const std::string& json) {
    return platform::Value(platform::Value::Data(json.begin(), json.end()));
}

// Parsing runs with exceptions off, so malformed text gives a discarded value instead of a throw,
// and a missing or non-data entry gives null. Neither passes the caller's is_object check.
nlohmann::json colourDocument(const platform::Defaults& defaults) {
    auto stored = defaults.object("SpaceColors");
    auto* data = stored.asData();
    if (!data) return nullptr;
    return nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
}

// The user's names and colours both follow the desktops to KWin's ids, by the table's rule;
// each colour record goes over whole.
TEST(KWinNames, NamesAndColoursGivenUnderSlotsCarryOverToKWinsIds) {
    platform::MemoryDefaults defaults("zonelet");
    defaults.set("SpaceNames", platform::Value(platform::Value::Dictionary{{"s0", platform::Value("Inbox")},
                                                                             {"s2", platform::Value("Docs")}}));
    const std::string pink = R"({"foreground":{"red":0,"green":0,"blue":0,"alpha":1},"background":{"red":1,"green":0.7,"blue":0.76,"alpha":1}})";
    const std::string mine = R"({"foreground":{"red":1,"green":1,"blue":1,"alpha":1},"background":{"red":0,"green":0,"blue":1,"alpha":1}})";
    // Three cases in one document: s1 has colours and k1 none, so k1 receives them; k2 has its own
    // and must keep them although s2 differs; s0 has none, so k0 must not appear.
    defaults.set("SpaceColors", colourData(R"({"s1":)" + pink + R"(,"k2":)" + mine + R"(,"s2":)" + pink + "}"));

    // The result tells whether anything was written: true here, false on the repeat below, when
    // the ids already have entries.
    EXPECT_TRUE(carryOverSettings(defaults, {"SpaceNames", "SpaceColors"}, kSlots, kDesktops));
    auto names = defaults.object("SpaceNames");
    ASSERT_TRUE(names.asDictionary());
    auto& dict = *names.asDictionary();
    EXPECT_EQ(dict.at("k0").asString() ? *dict.at("k0").asString() : "", "Inbox");
    EXPECT_EQ(dict.at("k2").asString() ? *dict.at("k2").asString() : "", "Docs");
    EXPECT_TRUE(dict.count("s0"));
    auto colours = colourDocument(defaults);
    ASSERT_TRUE(colours.is_object());
    EXPECT_EQ(colours["k1"], nlohmann::json::parse(pink)) << "the slot's colours did not reach KWin's id";
    EXPECT_EQ(colours["k2"], nlohmann::json::parse(mine)) << "a KWin id's own colours were replaced";
    EXPECT_EQ(colours["s1"], nlohmann::json::parse(pink));
    EXPECT_FALSE(colours.contains("k0"));
    // Once carried, nothing more changes.
    EXPECT_FALSE(carryOverSettings(defaults, {"SpaceNames", "SpaceColors"}, kSlots, kDesktops));
}

TEST(KWinNames, ColoursThatAreNoJsonObjectStayAsTheyAre) {
    // Text that doesn't parse, valid JSON of the wrong kind, and no bytes at all. SpaceNames is
    // never set here, so a missing key must not count as a change either.
    for (const std::string text : {"not json", "[1, 2]", ""}) {
        platform::MemoryDefaults defaults("zonelet");
        defaults.set("SpaceColors", colourData(text));
        EXPECT_FALSE(carryOverSettings(defaults, {"SpaceNames", "SpaceColors"}, kSlots, kDesktops)) << text;
        auto stored = defaults.object("SpaceColors");
        ASSERT_TRUE(stored.asData()) << text;
        EXPECT_EQ(std::string(stored.asData()->begin(), stored.asData()->end()), text);
    }
}

TEST(KWinNames, RenamesTable) {
    using Renames = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        NamesByUUID chosen;
        NamesByUUID asked;
        // A vector and not a map, so the order of the requests is checked too: the last row lists
        // k3 first yet expects k0 first.
        Renames expected;
    };
    const Case cases[] = {
        {"nothing chosen", {}, {}, {}},
        {"a new name is asked for", {{"k1", "Research"}}, {}, {{"k1", "Research"}}},
        {"KWin's name already", {{"k0", "Mail"}}, {}, {}},
        {"asked for and not shown yet", {{"k1", "Research"}}, {{"k1", "Research"}}, {}},
        {"asked for something else before", {{"k1", "Research"}}, {{"k1", "Notes"}}, {{"k1", "Research"}}},
        {"an empty name leaves KWin's", {{"k2", ""}}, {}, {}},
        {"an id that is no desktop", {{"gone", "X"}}, {}, {}},
        {"in KWin's order", {{"k3", "D"}, {"k0", "A"}}, {}, {{"k0", "A"}, {"k3", "D"}}},
    };
    for (auto& c : cases) EXPECT_EQ(renamesFor(c.chosen, kDesktops, c.asked), c.expected) << c.what;
}

}  // namespace
