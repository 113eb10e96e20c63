/*
 * Checks the registry of Spaces: how it reads the window server's answer, names each Space,
 * announces changes and keeps names and known uuids in the defaults. Most tests alter the
 * simulated world or override its answer, call reload() and compare the records, the names or the
 * posts that follow. A few hand records straight to update() to reach lists the simulated world
 * does not build. Chosen names are read when the manager is created, so tests that plant them do
 * so before the first manager() or reloaded() call, while the known uuids are read again on
 * reload.
 */
#include "SpaceManager.h"

#include <algorithm>

#include "SimFixture.h"
#include "platform/Defaults.h"

namespace zonelet {
// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpaceInfo. With it a failed comparison of records prints their fields instead of raw bytes.
void PrintTo(const SpaceInfo& s, std::ostream* os) {
    *os << "{" << s.spaceID << ", " << s.uuid << ", " << s.displayUUID << ", " << s.type << "}";
}
}  // namespace zonelet

namespace {

using platform::Value;
using zonelet::SpaceInfo;
using zonelet::SpaceManager;

class SpaceManagerTest : public testing_support::SimTest {
protected:
    // The context is asked for first, so that shared() is not reached before one exists. After
    // resetContext() this has to be called again, since a reference taken earlier belongs to the
    // old context.
    SpaceManager& manager() {
        context();
        return SpaceManager::shared();
    }
    SpaceManager& reloaded() {
        auto& m = manager();
        m.reload();
        return m;
    }
    // Keeps the order of the registry, which runs display by display, so a test can check the
    // numbering by position.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        auto& m = manager();
        for (auto& s : m.spaces()) out.push_back(m.displayName(s));
        return out;
    }
    // Names posted on the default centre from here on.
    std::size_t mark() const { return posted().size(); }
    // Takes the tail of the log of posts: with a mark of 3 and five posts in all, the last two are
    // returned. This works because the log only grows during a test.
    std::vector<std::string> postedSince(std::size_t from) const {
        auto all = posted();
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }
    std::vector<std::string> knownUUIDs() const {
        std::vector<std::string> out;
        auto stored = world->defaults->object(SpaceManager::knownUUIDsKey);
        // An EXPECT and not an ASSERT, because googletest's fatal assertions return without a
        // value and so cannot stand in a function that returns one.
        EXPECT_TRUE(stored.isArrayOfStrings()) << stored.debugDescription();
        if (auto* a = stored.asArray())
            for (auto& v : *a)
                if (auto* s = v.asString()) out.push_back(*s);
        // Sorted, as ordinaryUUIDs() is, so that the two compare equal whatever order the list was
        // stored in.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> ordinaryUUIDs() const {
        std::vector<std::string> out;
        for (auto& s : world->desktop.ordinaryDesktops()) out.push_back(s.uuid);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Kept as strings so that they can go straight into the expected vectors beside the posted
    // names.
    const std::string didChange{SpaceManager::didChange};
    const std::string activeChanged{SpaceManager::activeChanged};
};

// Naming ----------------------------------------------------------------------------------------

TEST_F(SpaceManagerTest, NumbersRestartOnEveryDisplay) {
    addDisplay(2);
    addDisplay(2);
    reloaded();
    // The third record is the first on the second display, so its count starts again at 1.
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1", "Desktop 2", "Desktop 1", "Desktop 2"}));
    auto& spaces = manager().spaces();
    ASSERT_EQ(spaces.size(), 4u);
    EXPECT_EQ(spaces[0].displayUUID, world->desktop.displays()[0].identifier);
    EXPECT_EQ(spaces[2].displayUUID, world->desktop.displays()[1].identifier);
}

TEST_F(SpaceManagerTest, SpacesThatAreNotDesktopsAreListedButNeitherNumberedNorCounted) {
    world->desktop.addDisplay("Display", 1440, 900);
    world->desktop.addSpace(0, 0);
    // The spaces of type 4 and 2 stand between and after the ordinary ones of type 0. They must
    // not use up a number, so the third record is "Desktop 2" and not "Desktop 3".
    world->desktop.addSpace(0, 4);
    world->desktop.addSpace(0, 0);
    world->desktop.addSpace(0, 2);
    reloaded();
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1", "Desktop", "Desktop 2", "Desktop"}));
    EXPECT_EQ(manager().ordinarySpaces().size(), 2u);
}

TEST_F(SpaceManagerTest, ASpaceOutsideTheRegistryIsPlainDesktop) {
    addDisplay(2);
    auto& m = reloaded();
    // A copy, so the edit below leaves the registry's own record alone.
    auto stranger = m.spaces()[1];
    stranger.spaceID = 999;  // same display and uuid, but no such record
    EXPECT_EQ(m.displayName(stranger), "Desktop");
    auto moved = m.spaces()[1];
    // Here the identifier still matches a record but the display does not, which shows that the
    // identifier alone is not enough to get a number.
    moved.displayUUID = "elsewhere";
    EXPECT_EQ(m.displayName(moved), "Desktop");
}

// A window server that lists one identifier twice: each entry keeps its own place.
TEST_F(SpaceManagerTest, AnIdentifierListedTwiceNumbersEachEntryByItsPlace) {
    auto& m = manager();
    // Identifier 7 stands in the first, third and fourth places. A lookup by identifier alone
    // would call each of them "Desktop 1"; the expected names follow the place instead, and the
    // type 4 entry gets no number.
    m.update({{7, "A", "D", 0}, {8, "B", "D", 0}, {7, "C", "D", 0}, {7, "E", "D", 4}}, 8);
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1", "Desktop 2", "Desktop 3", "Desktop"}));
    // Entry C was "Desktop 3" a moment ago and is now alone, so its number has to come from the
    // current list and not from the last one.
    m.update({{7, "C", "D", 0}}, 7);
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1"}));
}

TEST_F(SpaceManagerTest, ChosenNamesWinOverNumbersForEveryKindOfSpace) {
    world->desktop.addDisplay("Display", 1440, 900);
    world->desktop.addSpace(0, 0);
    world->desktop.addSpace(0, 4);
    world->desktop.addSpace(0, 0);
    auto& m = reloaded();
    // Names the second ordinary desktop and then the type 4 space, which has no number but can
    // still carry a name. The first desktop keeps its number throughout.
    m.setName("Mail", m.spaces()[2]);
    m.setName("Video", m.spaces()[1]);
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1", "Video", "Mail"}));
}

// A name given in another program is the desktop's name here too; an empty one takes the name
// away; a uuid no desktop has changes nothing.
TEST_F(SpaceManagerTest, ANameGivenInAnotherProgramIsTakenAndLogged) {
    world->desktop.addDisplay("Display", 1440, 900);
    world->desktop.addSpace(0, 0);
    world->desktop.addSpace(0, 0);
    auto& m = reloaded();
    auto second = m.spaces()[1].uuid;
    // The steps run in order on one manager, so each starts from the names the last one left. That
    // is why the second step logs "Post" as the old name, and the third logs "Mail".
    struct Step {
        std::string uuid;
        std::string name;
        bool taken;
        std::vector<std::string> names;
        std::string logged;  // the last log line; empty: nothing logged
        std::string stored;  // the name kept for the next run; empty: none
    };
    const Step steps[] = {
        {second, "Post", true, {"Desktop 1", "Post"}, "[Zonelet] desktop Desktop 2 renamed to Post in another program", "Post"},
        {second, "Mail", true, {"Desktop 1", "Mail"}, "[Zonelet] desktop Post renamed to Mail in another program", "Mail"},
        {second, "", true, {"Desktop 1", "Desktop 2"},
         "[Zonelet] desktop Mail lost its name in another program, and is Desktop 2 again", ""},
        {"no-such-desktop", "Video", false, {"Desktop 1", "Desktop 2"}, "", ""},
    };
    for (auto& step : steps) {
        // Compared by count when no line is expected, since the last line of the log would then be
        // one from an earlier step.
        auto before = logLines().size();
        EXPECT_EQ(m.takeOutsideName(step.uuid, step.name), step.taken) << step.name;
        EXPECT_EQ(names(), step.names) << step.name;
        auto lines = logLines();
        if (step.logged.empty()) {
            EXPECT_EQ(lines.size(), before) << step.name;
        } else {
            EXPECT_EQ(lines.empty() ? "" : lines.back(), step.logged) << step.name;
        }
        auto stored = world->defaults->object(SpaceManager::defaultsKey);
        // This pointer and the text found through it point into the local value above, which
        // therefore has to live until the comparison is done.
        auto* dict = stored.asDictionary();
        // Holds after the name is taken away as well: what is left in the defaults is a dictionary
        // without the entry, not a missing value.
        ASSERT_NE(dict, nullptr);
        auto kept = dict->find(second);
        auto* text = kept == dict->end() ? nullptr : kept->second.asString();
        EXPECT_EQ(text ? *text : "", step.stored) << step.name;
    }
}

// The window server's answer and its fallbacks --------------------------------------------------

Value space(Value::Dictionary d) { return Value(std::move(d)); }
Value display(Value::Dictionary d) { return Value(std::move(d)); }
Value spacesOf(std::vector<Value> s) { return Value(Value::Array(std::move(s))); }

// One answer from the window server and the records that must come out of it. An empty expectation
// means the registry ends up with no spaces.
struct ShapeCase {
    const char* what;
    Value answer;
    std::vector<SpaceInfo> expected;
};

// A fault costs as much as the level it sits on. A stray element among the displays voids the
// whole answer, a stray element in one Spaces list empties that display, and a Space without a
// usable identifier loses only itself.
TEST_F(SpaceManagerTest, AnswersOfTheWrongShapeFallBackAsTheRegistryRequires) {
    const Value ordinary = space({{"ManagedSpaceID", 7}, {"uuid", "U7"}, {"type", 0}});
    // An identifier counts only as a non-negative integer, so text, 5.0 and true are passed over.
    // A Space with ManagedSpaceID 5.0 and id64 8 becomes 8, while one with ManagedSpaceID -3 and
    // no id64 is left out.
    const ShapeCase cases[] = {
        {"no array at all", Value(Value::Dictionary{{"Spaces", 1}}), {}},
        {"absent answer", Value(), {}},
        {"an array with a non-dictionary display",
         Value(Value::Array{display({{"Display Identifier", "D1"}, {"Spaces", spacesOf({ordinary})}}),
                            Value("stray")}),
         {}},
        {"display without an identifier is Main",
         Value(Value::Array{display({{"Spaces", spacesOf({ordinary})}})}),
         {{7, "U7", "Main", 0}}},
        {"display identifier that is not text is Main",
         Value(Value::Array{display({{"Display Identifier", 42}, {"Spaces", spacesOf({ordinary})}})}),
         {{7, "U7", "Main", 0}}},
        {"empty display dictionary contributes nothing", Value(Value::Array{display({})}), {}},
        {"Spaces that is not an array of dictionaries empties that display only",
         Value(Value::Array{
             display({{"Display Identifier", "D1"}, {"Spaces", Value(Value::Array{ordinary, Value(3)})}}),
             display({{"Display Identifier", "D2"}, {"Spaces", spacesOf({ordinary})}})}),
         {{7, "U7", "D2", 0}}},
        {"only id64 is used as the identifier",
         Value(Value::Array{display(
             {{"Display Identifier", "D1"}, {"Spaces", spacesOf({space({{"id64", 12}, {"uuid", "U12"}})})}})}),
         {{12, "U12", "D1", 0}}},
        {"ManagedSpaceID comes before id64",
         Value(Value::Array{display({{"Display Identifier", "D1"},
                                     {"Spaces", spacesOf({space({{"ManagedSpaceID", 5}, {"id64", 6}, {"uuid", "U"}})})}})}),
         {{5, "U", "D1", 0}}},
        {"ManagedSpaceID that is not an integer falls back to id64",
         Value(Value::Array{display({{"Display Identifier", "D1"},
                                     {"Spaces", spacesOf({space({{"ManagedSpaceID", "5"}, {"id64", 6}, {"uuid", "U"}}),
                                                          space({{"ManagedSpaceID", 5.0}, {"id64", 8}, {"uuid", "V"}})})}})}),
         {{6, "U", "D1", 0}, {8, "V", "D1", 0}}},
        {"a Space with neither identifier is left out",
         Value(Value::Array{display({{"Display Identifier", "D1"},
                                     {"Spaces", spacesOf({space({{"uuid", "lost"}, {"type", 0}}),
                                                          space({{"id64", true}, {"uuid", "bool"}}),
                                                          ordinary})}})}),
         {{7, "U7", "D1", 0}}},
        {"a negative identifier is no identifier",
         Value(Value::Array{display({{"Display Identifier", "D1"},
                                     {"Spaces", spacesOf({space({{"ManagedSpaceID", -3}, {"uuid", "neg"}}), ordinary})}})}),
         {{7, "U7", "D1", 0}}},
        {"missing or non-text uuid becomes space-<id>",
         Value(Value::Array{display({{"Display Identifier", "D1"},
                                     {"Spaces", spacesOf({space({{"ManagedSpaceID", 9}}),
                                                          space({{"ManagedSpaceID", 10}, {"uuid", 77}})})}})}),
         {{9, "space-9", "D1", 0}, {10, "space-10", "D1", 0}}},
        {"missing or non-integer type is an ordinary desktop",
         Value(Value::Array{display({{"Display Identifier", "D1"},
                                     {"Spaces", spacesOf({space({{"ManagedSpaceID", 1}, {"uuid", "a"}}),
                                                          space({{"ManagedSpaceID", 2}, {"uuid", "b"}, {"type", "4"}}),
                                                          space({{"ManagedSpaceID", 3}, {"uuid", "c"}, {"type", 4}})})}})}),
         {{1, "a", "D1", 0}, {2, "b", "D1", 0}, {3, "c", "D1", 4}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old context goes before the world it was built on is replaced. With both new, no
        // record from one case can pass for the result of the next.
        resetContext();
        world = std::make_unique<sim::World>();
        // Stands in for the simulated displays, so no display has to be added. It is set before
        // reloaded(), which reads it.
        world->desktop.displaySpacesOverride = c.answer;
        EXPECT_EQ(reloaded().spaces(), c.expected);
    }
}

// Where the desktop numbers its desktops across displays (i3's workspaces), a desktop is called
// by that number; one without a usable number is counted on its display as before.
TEST_F(SpaceManagerTest, ADesktopsOwnNumberNamesItOnEveryDisplay) {
    // Takes the number as a Value so that wrong shapes can be passed too. Identifiers and numbers
    // differ, so a name made from the identifier would show up as wrong.
    auto numbered = [](int id, Value number) {
        return space({{"ManagedSpaceID", id}, {"uuid", "U" + std::to_string(id)}, {"number", std::move(number)}});
    };
    // On the last display the numbers are text, zero, negative, too large and absent, so its five
    // desktops are counted by place. The fourth has 2^32 + 3: cut to 32 bits it would read as 3
    // and give a second "Desktop 3" instead of "Desktop 4".
    world->desktop.displaySpacesOverride = Value(Value::Array{
        display({{"Display Identifier", "left"}, {"Spaces", spacesOf({numbered(2, Value(1)), numbered(5, Value(4))})}}),
        display({{"Display Identifier", "right"}, {"Spaces", spacesOf({numbered(3, Value(2)), numbered(4, Value(3))})}}),
        display({{"Display Identifier", "unnumbered"},
                 {"Spaces", spacesOf({numbered(7, Value("9")), numbered(8, Value(0)), numbered(9, Value(-2)),
                                      numbered(11, Value((std::int64_t{1} << 32) + 3)), space({{"ManagedSpaceID", 10}, {"uuid", "U10"}})})}})});
    reloaded();
    // The left display shows 1 and 4, because the numbers run across displays and the gap is not
    // closed up.
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1", "Desktop 4", "Desktop 2", "Desktop 3", "Desktop 1",
                                                 "Desktop 2", "Desktop 3", "Desktop 4", "Desktop 5"}));
    // Index 3 is the second desktop on the right, with number 3. A chosen name wins over the
    // desktop's own number as it does over a counted one.
    manager().setName("Mail", manager().spaces()[3]);
    EXPECT_EQ(manager().displayName(manager().spaces()[3]), "Mail");
}

TEST_F(SpaceManagerTest, FallbackNamesStillNumberTheDesktopsOfMain) {
    // The display has no identifier, so its spaces all belong to Main. The type 4 space in the
    // middle is skipped in the count, which makes the third record "Desktop 2".
    world->desktop.displaySpacesOverride = Value(Value::Array{display(
        {{"Spaces", spacesOf({space({{"id64", 3}}), space({{"ManagedSpaceID", 4}, {"type", 4}}),
                              space({{"ManagedSpaceID", 5}})})}})});
    reloaded();
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1", "Desktop", "Desktop 2"}));
}

// Notifications ---------------------------------------------------------------------------------

TEST_F(SpaceManagerTest, FirstReloadAnnouncesTheListBeforeTheActiveSpace) {
    addDisplay(3);
    auto& m = manager();
    // Observers run before update returns and already see the new registry.
    std::vector<std::string> seen;
    auto a = world->defaultCenter.addObserver(didChange, [&] {
        seen.push_back("list " + std::to_string(m.spaces().size()));
    });
    auto b = world->defaultCenter.addObserver(activeChanged, [&] {
        seen.push_back("active " + std::to_string(m.activeSpaceID()));
    });
    auto from = mark();
    // The registry goes from empty to three desktops and gets its first active space, so both
    // notifications are due from this one call.
    m.reload();
    EXPECT_EQ(postedSince(from), (std::vector<std::string>{didChange, activeChanged}));
    // The observers read the manager while update is still running. The new count and the new
    // active identifier show that the state is stored before anything is posted.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "list 3", "active " + std::to_string(world->desktop.activeSpace())}));
}

TEST_F(SpaceManagerTest, WhatEachChangePosts) {
    addDisplay(3);
    auto& m = reloaded();
    auto& desktop = world->desktop;

    // Each step takes a fresh mark, so the posts of earlier steps do not count towards it.
    auto from = mark();
    m.reload();
    EXPECT_TRUE(postedSince(from).empty()) << "an unchanged answer posts nothing";

    from = mark();
    // Only the active space moves; the list stays equal, so the list notification must stay away.
    desktop.makeCurrent(desktop.ordinaryDesktops()[2].id, false);
    m.reload();
    EXPECT_EQ(postedSince(from), std::vector<std::string>{activeChanged});
    EXPECT_EQ(m.activeSpaceID(), desktop.ordinaryDesktops()[2].id);

    from = mark();
    // The reverse case: the list grows while the active space stays the same.
    desktop.addSpace(0);
    m.reload();
    EXPECT_EQ(postedSince(from), std::vector<std::string>{didChange});

    from = mark();
    // An answer of the wrong shape gives an empty list, and that is a change like any other. The
    // active space is not touched by it, so activeChanged is not posted.
    desktop.displaySpacesOverride = Value("nonsense");
    m.reload();
    EXPECT_EQ(postedSince(from), std::vector<std::string>{didChange}) << "the list emptied";
    EXPECT_TRUE(m.spaces().empty());

    from = mark();
    m.reload();
    EXPECT_TRUE(postedSince(from).empty()) << "empty again is unchanged";
}

TEST_F(SpaceManagerTest, ATypeChangeAloneIsAChangedList) {
    addDisplay(2);
    auto& m = reloaded();
    // Identifier, uuid and display stay the same, so the list counts as changed only if the type
    // takes part in the comparison. It matters to observers, since a type 4 space has no number.
    world->desktop.editDisplays()[0].spaces[1].type = 4;
    auto from = mark();
    m.reload();
    EXPECT_EQ(postedSince(from), std::vector<std::string>{didChange});
}

// Persistence -----------------------------------------------------------------------------------

TEST_F(SpaceManagerTest, KnownUUIDsOnlyGrowAndHoldOrdinaryDesktopsOnly) {
    world->desktop.addDisplay("Display", 1440, 900);
    world->desktop.addSpace(0, 0);
    world->desktop.addSpace(0, 4);
    world->desktop.addSpace(0, 0);
    auto& m = reloaded();
    auto first = ordinaryUUIDs();
    // Two uuids, not three: the type 4 space is in the registry but not in this list.
    EXPECT_EQ(knownUUIDs(), first);

    auto gone = world->desktop.ordinaryDesktops()[1];
    // One desktop goes and another comes before a single reload. Two ordinary desktops are left,
    // but three uuids are expected in the stored list.
    world->desktop.removeSpace(gone.id);
    auto added = world->desktop.addSpace(0, 0).uuid;
    m.reload();
    auto expected = first;
    expected.push_back(added);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(knownUUIDs(), expected) << "the removed desktop stays known";
}

TEST_F(SpaceManagerTest, KnownUUIDsAreRewrittenOnEveryReloadEvenWhenNothingChanged) {
    addDisplay(2);
    auto& m = reloaded();
    // Wipes the stored list behind the manager's back. The reload finds the spaces unchanged and
    // posts nothing, yet the list has to be back afterwards.
    world->defaults->set(SpaceManager::knownUUIDsKey, Value());
    auto from = mark();
    m.reload();
    EXPECT_TRUE(postedSince(from).empty());
    EXPECT_EQ(knownUUIDs(), ordinaryUUIDs());
}

TEST_F(SpaceManagerTest, KnownUUIDsOfTheWrongShapeStartFromNothing) {
    addDisplay(2);
    // The number spoils the whole list, so "old" is lost with it and only the current desktops
    // remain.
    world->defaults->set(SpaceManager::knownUUIDsKey, Value(Value::Array{Value("old"), Value(5)}));
    reloaded();
    EXPECT_EQ(knownUUIDs(), ordinaryUUIDs());

    // The same entry in a well-formed list is kept and joined with the two desktops. As the
    // manager already exists, this also shows that the stored list is read again on reload and not
    // taken from memory.
    world->defaults->set(SpaceManager::knownUUIDsKey, Value(Value::Array{Value("old")}));
    manager().reload();
    auto expected = ordinaryUUIDs();
    expected.push_back("old");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(knownUUIDs(), expected);
}

TEST_F(SpaceManagerTest, StoredNamesAreReadAtCreationAndOutliveTheirSpaces) {
    addDisplay(2);
    auto uuid = world->desktop.ordinaryDesktops()[1].uuid;
    // Has to come before reloaded(), which creates the manager that reads these names.
    world->defaults->set(SpaceManager::defaultsKey,
                         Value(Value::Dictionary{{uuid, Value("Mail")}, {"gone-uuid", Value("Old")}}));
    reloaded();
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1", "Mail"}));
    // No space has this uuid, but its name stays in the map.
    EXPECT_EQ(manager().names().at("gone-uuid"), "Old");
}

// A name stored empty (by hand, or by another version) is no name: the number shows.
TEST_F(SpaceManagerTest, AnEmptyStoredNameLeavesTheDesktopItsNumber) {
    addDisplay(2);
    auto desktops = world->desktop.ordinaryDesktops();
    // The empty text is a valid string, so the dictionary is accepted as a whole and "Mail" still
    // applies; only the empty entry is passed over.
    world->defaults->set(SpaceManager::defaultsKey,
                         Value(Value::Dictionary{{desktops[0].uuid, Value("")}, {desktops[1].uuid, Value("Mail")}}));
    reloaded();
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1", "Mail"}));
}

TEST_F(SpaceManagerTest, SpaceNamesWithOneValueThatIsNotTextIsIgnoredAsAWhole) {
    addDisplay(2);
    auto desktops = world->desktop.ordinaryDesktops();
    // One value is a number, so even the valid "Mail" is not used, and both desktops show their
    // numbers.
    const Value stored(Value::Dictionary{{desktops[0].uuid, Value("Mail")}, {desktops[1].uuid, Value(5)}});
    world->defaults->set(SpaceManager::defaultsKey, stored);
    auto& m = reloaded();
    EXPECT_TRUE(m.names().empty());
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1", "Desktop 2"}));
    // A reload alone must not write the names back, or it would replace the stored value with the
    // empty map held in memory.
    m.reload();
    EXPECT_EQ(world->defaults->object(SpaceManager::defaultsKey), stored)
        << "left untouched until the next rename";

    // The rename stores the map held in memory, which has just this one entry. Both old entries
    // go, the valid "Mail" included.
    m.setName("Code", m.spaces()[1]);
    EXPECT_EQ(world->defaults->object(SpaceManager::defaultsKey),
              Value(Value::Dictionary{{desktops[1].uuid, Value("Code")}}));
}

TEST_F(SpaceManagerTest, SpaceNamesThatIsNotADictionaryIsIgnored) {
    addDisplay(1);
    // A list where a dictionary is expected counts as no names at all, and the desktop falls back
    // to its number.
    world->defaults->set(SpaceManager::defaultsKey, Value(Value::Array{Value("Mail")}));
    reloaded();
    EXPECT_TRUE(manager().names().empty());
    EXPECT_EQ(names(), std::vector<std::string>{"Desktop 1"});
}

TEST_F(SpaceManagerTest, SetNameTrimsStoresWholeAndAlwaysPosts) {
    addDisplay(2);
    auto& m = reloaded();
    // A copy, so it stays usable while the names change under it.
    auto target = m.spaces()[0];
    struct Step {
        const char* given;
        const char* shown;
        bool stored;
    };
    // The steps build on each other: the blank one after "Web" takes that name away, and the last
    // two find no name left to remove. Trimming has to cover Unicode spaces too, such as the
    // no-break space before "Web" and the line separator after it.
    const Step steps[] = {
        {"  Mail\n", "Mail", true},
        {"Mail", "Mail", true},  // unchanged, still announced
        {"\t\u00a0Web\u2028 ", "Web", true},
        {" \n\t ", "Desktop 1", false},
        {"\u3000\u00a0", "Desktop 1", false},  // ideographic and no-break spaces only
        {"", "Desktop 1", false},
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.given);
        auto from = mark();
        m.setName(step.given, target);
        // Exactly one post for each call, even where the name was the same before or there was
        // nothing to remove.
        EXPECT_EQ(postedSince(from), std::vector<std::string>{didChange});
        EXPECT_EQ(m.displayName(target), step.shown);
        auto stored = world->defaults->object(SpaceManager::defaultsKey);
        // Asserted because the pointer from asDictionary() is used below. Taking away the last
        // name leaves an empty dictionary, not a missing value.
        ASSERT_TRUE(stored.isDictionary());
        if (step.stored)
            EXPECT_EQ(stored, Value(Value::Dictionary{{target.uuid, Value(step.shown)}}));
        else
            EXPECT_TRUE(stored.asDictionary()->empty());
    }
}

TEST_F(SpaceManagerTest, NamesComeBackOnTheNextLaunch) {
    addDisplay(2);
    auto& m = reloaded();
    m.setName("Music", m.spaces()[1]);
    // Ends the first manager but keeps the world with its defaults, so the name can come back only
    // through what was stored. The reference m must not be used after this.
    resetContext();
    reloaded();
    EXPECT_EQ(names(), (std::vector<std::string>{"Desktop 1", "Music"}));
}

}  // namespace
