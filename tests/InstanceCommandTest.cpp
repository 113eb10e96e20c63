// SPDX-License-Identifier: GPL-3.0-or-later
// What a command's words ask of the running instance.

#include <gtest/gtest.h>

#include "InstanceCommand.h"

namespace zonelet {
namespace {

using Verb = InstanceCommand::Verb;
using Step = InstanceCommand::Step;

// Feeds lists of words to InstanceCommand::parse() and compares each field of the resulting
// command. The parser returns either a command or a string, so the tests check which one they hold
// before reading it. A table covers the verbs, their options and the ways a desktop can be given,
// and a second test ties the tab words to their indexes.
TEST(InstanceCommandTest, WordsBecomeWhatTheyAsk) {
    struct Case {
        std::vector<std::string> words;
        Verb verb;
        std::optional<long> number;
        std::optional<Step> step;
        std::string name;
        // These defaults let a row name only the fields it expects to be set.
        bool json = false, follow = false;
        std::optional<int> tab = std::nullopt;
    };
    // After "switch", a word counts as a number only if all of it is one: "3" sets the number,
    // "3a" is a name. "--" ends the options, so the "--json" after it is a name and `json` stays
    // false. "rename" takes a leading number only when a second word follows, and that word may be
    // empty.
    const Case cases[] = {
        {{"list"}, Verb::list, {}, {}, ""},
        {{"list", "--json"}, Verb::list, {}, {}, "", true},
        {{"current", "--follow"}, Verb::current, {}, {}, "", false, true},
        {{"current", "--json", "--follow"}, Verb::current, {}, {}, "", true, true},
        {{"switch", "3"}, Verb::switchTo, 3, {}, ""},
        {{"switch", "next"}, Verb::switchTo, {}, Step::next, ""},
        {{"switch", "prev"}, Verb::switchTo, {}, Step::previous, ""},
        {{"switch", "previous"}, Verb::switchTo, {}, Step::previous, ""},
        {{"switch", "Mail"}, Verb::switchTo, {}, {}, "Mail"},
        {{"switch", "3a"}, Verb::switchTo, {}, {}, "3a"},
        {{"switch", "-"}, Verb::switchTo, {}, {}, "-"},
        {{"switch", "--", "--json"}, Verb::switchTo, {}, {}, "--json"},
        {{"rename", "Mail"}, Verb::rename, {}, {}, "Mail"},
        {{"rename", "4", "Mail"}, Verb::rename, 4, {}, "Mail"},
        {{"rename", "4", ""}, Verb::rename, 4, {}, ""},
        {{"rename", "3"}, Verb::rename, {}, {}, "3"},  // one word is the name
        {{"labels"}, Verb::labels, {}, {}, ""},
        {{"menu"}, Verb::menu, {}, {}, ""},
        {{"preferences"}, Verb::preferences, {}, {}, ""},
        {{"preferences", "label"}, Verb::preferences, {}, {}, "", false, false, 0},
        {{"preferences", "about"}, Verb::preferences, {}, {}, "", false, false, 5},
        {{"quit"}, Verb::quit, {}, {}, ""},
    };
    for (auto& c : cases) {
        auto parsed = InstanceCommand::parse(c.words);
        std::string shown;
        // The brackets keep an empty word visible in a failure message, as " []".
        for (auto& w : c.words) shown += " [" + w + "]";
        // The string is fetched only when the assertion fails, which is when the variant holds it.
        ASSERT_TRUE(std::holds_alternative<InstanceCommand>(parsed)) << shown << ": " << std::get<std::string>(parsed);
        auto& command = std::get<InstanceCommand>(parsed);
        EXPECT_EQ(command.verb, c.verb) << shown;
        EXPECT_EQ(command.number, c.number) << shown;
        EXPECT_EQ(command.step, c.step) << shown;
        EXPECT_EQ(command.name, c.name) << shown;
        EXPECT_EQ(command.json, c.json) << shown;
        EXPECT_EQ(command.follow, c.follow) << shown;
        EXPECT_EQ(command.tab, c.tab) << shown;
    }
}

TEST(InstanceCommandTest, EveryTabWordOpensItsOwnTab) {
    auto& words = InstanceCommand::tabWords();
    ASSERT_EQ(words.size(), 6u);
    for (std::size_t i = 0; i < words.size(); ++i) {
        auto parsed = InstanceCommand::parse({"preferences", words[i]});
        ASSERT_TRUE(std::holds_alternative<InstanceCommand>(parsed)) << words[i];
        // A word's position in the list is its tab index, so reordering the words changes which
        // tab each one opens.
        EXPECT_EQ(std::get<InstanceCommand>(parsed).tab, static_cast<int>(i));
    }
}

}  // namespace
}  // namespace zonelet
