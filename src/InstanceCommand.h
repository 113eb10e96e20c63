// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command for the running instance, as words (`switch 3`, `rename 2 Mail`, `current --json
// --follow`): what it asks and what was wrong with it. The same parse checks the words typed
// on the command line and the words a request brings over the socket. The commands are a
// table, so a new one is one row and the usage lists it.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zonelet {

struct InstanceCommand {
    enum class Verb { list, current, switchTo, rename, labels, menu, preferences, quit };
    enum class Step { next, previous };

    Verb verb = Verb::list;
    bool json = false;    // list, current: print JSON
    bool follow = false;  // current: keep printing at every change
    // switch: a desktop number (from 1), a step, or a name; rename: the number, if given.
    std::optional<long> number;
    std::optional<Step> step;
    std::string name;  // switch: the desktop's name; rename: the new name ("" clears it)
    std::optional<int> tab;  // preferences: the tab's index

    // `words` start with the command's name. A usage error is one line saying what is wrong.
    static std::variant<InstanceCommand, std::string> parse(const std::vector<std::string>& words);
    // Whether `word` names a command.
    static bool isCommand(const std::string& word);
    // The commands' lines of the usage, one per command.
    static std::string usage();
    // The preferences tabs by the words `preferences TAB` takes, in tab order.
    static const std::vector<std::string>& tabWords();
    // What a second start without a command asks: the preferences.
    static constexpr const char* secondStartCommand = "preferences";
};

}  // namespace zonelet
