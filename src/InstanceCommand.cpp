// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceCommand.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace zonelet {

namespace {

using Verb = InstanceCommand::Verb;
using Operands = std::vector<std::string>;
using Finish = std::function<std::optional<std::string>(InstanceCommand&, const Operands&)>;

// A desktop number: digits only, from 1, within a long. Nothing for a word that is not one.
std::variant<long, std::string, std::monostate> desktopNumber(const std::string& word) {
    // The digit test comes before any conversion, so "-3", "3a" and "" are no numbers at all, and
    // `switch` can go on to treat such a word as a name. Only words made wholly of digits can
    // produce the error text below.
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::monostate{};
    long n = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), n);
    // A value too large for a long sets `error`, and "0" parses but falls below 1; both are
    // reported rather than passed on as names. Leading zeros are accepted: "007" gives 7.
    if (error != std::errc() || end != word.data() + word.size() || n < 1)
        return "\"" + word + "\" is not a desktop number (they count from 1)";
    return n;
}

std::optional<std::string> noOperands(InstanceCommand&, const Operands&) { return std::nullopt; }

// `parse` checks flags and operand counts against the row before it calls `finish`, so `finish`
// may index operands up to `minOperands` without a check of its own.
struct Row {
    const char* name;
    Verb verb;
    // Also quoted by `parse` when operands are missing; empty for a command that takes nothing.
    const char* synopsis;  // after the name
    const char* help;
    std::vector<const char*> flags;
    std::size_t minOperands, maxOperands;
    Finish finish;
};

const std::vector<Row>& rows() {
    // Built once and never changed afterwards, so the row pointers handed out by `rowNamed` stay
    // valid.
    static const std::vector<Row> table{
        {"list", Verb::list, "[--json]", "every desktop: number, name, colour, the current one marked", {"--json"}, 0, 0,
         noOperands},
        {"current", Verb::current, "[--json] [--follow]",
         "the current desktop's number and name; --follow prints again at every change", {"--json", "--follow"}, 0, 0,
         noOperands},
        {"switch", Verb::switchTo, "N|NAME|next|prev", "switches to that desktop", {}, 1, 1,
         [](InstanceCommand& c, const Operands& o) -> std::optional<std::string> {
             const auto& word = o[0];
             // The order decides what a word means: steps first, then numbers, then names. A
             // desktop named "next" or "2" therefore can't be reached by its name here.
             if (word == "next") c.step = InstanceCommand::Step::next;
             else if (word == "prev" || word == "previous") c.step = InstanceCommand::Step::previous;
             else if (auto n = desktopNumber(word); auto* number = std::get_if<long>(&n)) c.number = *number;
             else if (auto* error = std::get_if<std::string>(&n)) return *error;
             else if (word.empty()) return "switch: an empty desktop name";
             else c.name = word;
             return std::nullopt;
         }},
        {"rename", Verb::rename, "[N] NAME", "renames desktop N (the current one without N); \"\" clears the name", {},
         1, 2,
         [](InstanceCommand& c, const Operands& o) -> std::optional<std::string> {
             // With a single operand the word is the name even if it is a number: `rename 3` names
             // the current desktop "3", while `rename 3 Mail` names desktop 3 "Mail".
             if (o.size() == 2) {
                 auto n = desktopNumber(o[0]);
                 if (auto* error = std::get_if<std::string>(&n)) return *error;
                 if (!std::holds_alternative<long>(n)) return "rename: \"" + o[0] + "\" is not a desktop number";
                 c.number = std::get<long>(n);
             }
             // The last operand is the name in both forms, and an empty one is let through because
             // it clears the name.
             c.name = o.back();
             return std::nullopt;
         }},
        {"labels", Verb::labels, "", "shows every desktop's label, as the hot corner does", {}, 0, 0, noOperands},
        {"menu", Verb::menu, "", "opens the menu at the pointer", {}, 0, 0, noOperands},
        {"preferences", Verb::preferences, "[TAB]", "opens the preferences (on a tab: label, colors, menubar, ...)", {},
         0, 1,
         [](InstanceCommand& c, const Operands& o) -> std::optional<std::string> {
             if (o.empty()) return std::nullopt;
             auto& words = InstanceCommand::tabWords();
             auto it = std::find(words.begin(), words.end(), o[0]);
             if (it == words.end()) {
                 std::string known;
                 for (auto& w : words) known += (known.empty() ? "" : ", ") + w;
                 return "preferences: no tab \"" + o[0] + "\" (" + known + ")";
             }
             // The position in `tabWords` is the tab's index: "menubar" gives 2.
             c.tab = static_cast<int>(it - words.begin());
             return std::nullopt;
         }},
        {"quit", Verb::quit, "", "quits the running instance", {}, 0, 0, noOperands},
    };
    return table;
}

const Row* rowNamed(const std::string& name) {
    for (auto& row : rows())
        if (name == row.name) return &row;
    return nullptr;
}

}  // namespace

const std::vector<std::string>& InstanceCommand::tabWords() {
    // The order is part of the meaning, since `parse` turns a word's position into the tab index;
    // a new tab's word must go in at that tab's place.
    static const std::vector<std::string> words{"label", "colors", "menubar", "theme", "diagnostics", "about"};
    return words;
}

bool InstanceCommand::isCommand(const std::string& word) { return rowNamed(word) != nullptr; }

std::variant<InstanceCommand, std::string> InstanceCommand::parse(const std::vector<std::string>& words) {
    if (words.empty()) return std::string("no command");
    const Row* row = rowNamed(words.front());
    if (!row) return "unknown command \"" + words.front() + "\"";
    InstanceCommand command;
    command.verb = row->verb;
    Operands operands;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto& word = words[i];
        // Only the first "--" is dropped; a later one is an operand. `rename -- -x` thus gives the
        // name "-x", which would otherwise be refused as an unknown option.
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is an operand, as a name may be.
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            // Flags must match whole and belong to this row, so `list --follow` is an error
            // although `current` accepts it.
            if (std::find_if(row->flags.begin(), row->flags.end(), [&](const char* f) { return word == f; }) ==
                row->flags.end())
                return std::string(row->name) + ": unknown option \"" + word + "\"";
            if (word == "--json") command.json = true;
            if (word == "--follow") command.follow = true;
            continue;
        }
        operands.push_back(word);
    }
    if (operands.size() < row->minOperands)
        return std::string(row->name) + ": missing " + row->synopsis;
    // The index `maxOperands` is the first surplus word: `switch 2 3` allows one operand and
    // reports "3".
    if (operands.size() > row->maxOperands)
        return std::string(row->name) + ": unexpected \"" + operands[row->maxOperands] + "\"";
    if (auto error = row->finish(command, operands)) return *error;
    return command;
}

std::string InstanceCommand::usage() {
    std::string text;
    for (auto& row : rows()) {
        std::string left = std::string("  ") + row.name + (*row.synopsis ? std::string(" ") + row.synopsis : "");
        // Help texts line up at column 30. `current` with its synopsis takes 29 characters and
        // gets one blank; a left part of 30 or more gets two blanks instead of being cut.
        if (left.size() < 30) left.resize(30, ' ');
        else left += "  ";
        text += left + row.help + "\n";
    }
    return text;
}

}  // namespace zonelet
