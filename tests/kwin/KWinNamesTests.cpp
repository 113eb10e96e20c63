// SPDX-License-Identifier: GPL-3.0-or-later
// The rules for names on KWin: names given under X11 slot uuids carried over to KWin's ids, and
// which renames to ask KWin for.

#include <gtest/gtest.h>

#include "platform/kwin/KWinNames.h"

using namespace platform::kwin;

namespace {

const std::vector<std::string> kSlots{"s0", "s1", "s2"};
const std::vector<KWinDesktop> kDesktops{{0, "k0", "Mail"}, {1, "k1", "Code"}, {2, "k2", "Web"}, {3, "k3", "Chat"}};

TEST(KWinNames, CarryOverTable) {
    struct Case {
        const char* what;
        NamesByUUID names;
        NamesByUUID expected;
    };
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

TEST(KWinNames, RenamesTable) {
    using Renames = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        NamesByUUID chosen;
        NamesByUUID asked;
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
