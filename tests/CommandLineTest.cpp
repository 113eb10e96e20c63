/*
 * Checks how a command line and the value of ZONELET_BACKEND are turned into one action with its
 * details, or into a usage error. Most tests are tables: each row is passed to
 * CommandLine::parse(), and the action is compared first because it decides which other field
 * means something. Backend, remaining arguments, command words and error text are each compared
 * only where the action gives them a meaning. parse() takes the environment as a parameter, so the
 * rows need no change to the real environment and do not depend on each other.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"

namespace zonelet {
namespace {

using Action = CommandLine::Action;

// The option is recorded as given (the backend choice weighs it against ZONELET_BACKEND); the
// variable is only checked, and only when a run depends on it: an explicit option wins over
// it, and the commands that run no desktop answer whatever it holds.
TEST(CommandLineTest, TheOptionIsRecordedAndTheVariableCheckedOnlyWhenARunReadsIt) {
    // An environment of nullopt means the variable is unset, which is a different input from one
    // set to the empty string. An empty backend means that no option was given.
    struct Case {
        std::vector<std::string> argv;
        std::optional<std::string> environment;
        Action action;
        std::string backend;
    };
    // The variable's value is never copied into the result: "x11" without an option still gives an
    // empty backend. An empty variable is accepted like an unset one. "wayland" and "mir" are
    // unknown names, yet they fail only in the last two rows, where the program would run and no
    // option overrides them. The preview row with --backend sim passes with "mir" set; the same
    // row without the option does not.
    const Case cases[] = {
        {{"zonelet"}, std::nullopt, Action::run, ""},
        {{"zonelet", "--backend", "x11"}, std::nullopt, Action::run, "x11"},
        {{"zonelet", "--backend=sim"}, std::nullopt, Action::run, "sim"},
        {{"zonelet", "--backend", "auto"}, std::nullopt, Action::run, "auto"},
        {{"zonelet"}, "x11", Action::run, ""},
        {{"zonelet"}, "", Action::run, ""},
        {{"zonelet", "--backend", "sim"}, "x11", Action::run, "sim"},
        {{"zonelet", "--backend", "sim"}, "wayland", Action::run, "sim"},
        {{"zonelet", "--backend=x11"}, "mir", Action::run, "x11"},
        {{"zonelet", "--render-theme-previews", "/tmp/p", "--backend", "sim"}, "mir", Action::run, "sim"},
        {{"zonelet", "--version"}, "wayland", Action::version, ""},
        {{"zonelet", "--help"}, "wayland", Action::help, ""},
        {{"zonelet", "--autostart", "on"}, "wayland", Action::autostart, ""},
        {{"zonelet", "--autostart=off"}, "mir", Action::autostart, ""},
        {{"zonelet", "--backend", "sim", "--version"}, "mir", Action::version, "sim"},
        {{"zonelet"}, "wayland", Action::usageError, ""},
        {{"zonelet", "--render-theme-previews", "/tmp/p"}, "wayland", Action::usageError, ""},
    };
    for (auto& c : cases) {
        auto line = CommandLine::parse(c.argv, c.environment);
        // Names the failing row by its last word and the variable, since many rows share the same
        // beginning.
        std::string what = c.argv.back() + " with ZONELET_BACKEND=" + c.environment.value_or("(unset)");
        EXPECT_EQ(line.action, c.action) << what << ": " << line.error;
        // After a usage error the backend is left unchecked, so parse() is free to leave anything
        // in it.
        if (c.action != Action::usageError) {
            EXPECT_EQ(line.backend, c.backend) << what;
        }
    }
}

TEST(CommandLineTest, HelpAndVersionEndTheParse) {
    // The long and short spellings must give the same action. These calls leave out the
    // environment and rely on the parameter's default.
    EXPECT_EQ(CommandLine::parse({"zonelet", "--help"}).action, Action::help);
    EXPECT_EQ(CommandLine::parse({"zonelet", "--version"}).action, Action::version);
    EXPECT_EQ(CommandLine::parse({"zonelet", "-h"}).action, Action::help);
    EXPECT_EQ(CommandLine::parse({"zonelet", "-V"}).action, Action::version);
    // Whatever follows is not looked at.
    EXPECT_EQ(CommandLine::parse({"zonelet", "--help", "--bogus"}).action, Action::help);
}

TEST(CommandLineTest, MistakesAreUsageErrorsThatSayWhat) {
    struct Case {
        std::vector<std::string> argv;
        std::optional<std::string> environment;
        const char* says;
    };
    // Short options do not take joined text, so "-V2" is refused as a whole word and not read as
    // -V. With "--help=yes" the name is split off at the "=", and the message names only the
    // option. A bad value from the variable is prefixed with ZONELET_BACKEND, so the user can tell
    // it from a mistyped option.
    const Case cases[] = {
        {{"zonelet", "--bogus"}, std::nullopt, "unknown option \"--bogus\""},
        {{"zonelet", "-x"}, std::nullopt, "unknown option \"-x\""},
        {{"zonelet", "stray"}, std::nullopt, "unknown command \"stray\""},
        {{"zonelet", "-V2"}, std::nullopt, "unknown option \"-V2\""},
        {{"zonelet", "--backend"}, std::nullopt, "--backend needs a value"},
        {{"zonelet", "--backend", "wayland"}, std::nullopt, "unknown backend \"wayland\""},
        {{"zonelet", "--help=yes"}, std::nullopt, "--help takes no value"},
        {{"zonelet"}, "mir", "ZONELET_BACKEND: unknown backend \"mir\""},
    };
    for (auto& c : cases) {
        auto line = CommandLine::parse(c.argv, c.environment);
        EXPECT_EQ(line.action, Action::usageError) << c.says;
        // Only a part of the message is looked for, so its surrounding wording may change without
        // breaking the row.
        EXPECT_NE(line.error.find(c.says), std::string::npos) << line.error;
    }
}

TEST(CommandLineTest, ThePreviewOptionIsPassedOnToTheProgram) {
    auto line = CommandLine::parse({"/usr/bin/zonelet", "--render-theme-previews", "/tmp/out", "--backend", "sim"});
    EXPECT_EQ(line.action, Action::run);
    // Five words go in and three are left: --backend and its value are consumed, while the program
    // path and the preview option with its directory stay, in their order.
    EXPECT_EQ(line.arguments, (std::vector<std::string>{"/usr/bin/zonelet", "--render-theme-previews", "/tmp/out"}));
    // The directory is required, so the option as the last word is refused here and never reaches
    // the program.
    EXPECT_EQ(CommandLine::parse({"zonelet", "--render-theme-previews"}).action, Action::usageError);
}

TEST(CommandLineTest, TheUsageListsEveryOption) {
    auto text = CommandLine::usage("zonelet");
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(text.rfind("usage: zonelet [options]", 0), 0u);
    // These strings are matched to the letter, spacing included, so a change to the usage text or
    // a command's syntax has to be made here too.
    for (const char* option : {"--backend auto|x11|sim", "--render-theme-previews DIR", "-h, --help", "-V, --version",
                               "ZONELET_BACKEND", "list [--json]", "current [--json] [--follow]",
                               "switch N|NAME|next|prev", "rename [N] NAME", "labels", "menu", "preferences [TAB]",
                               "quit"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

// Every command line a user may type for the running instance, and the mistakes: what the
// parse makes of each.
TEST(CommandLineTest, CommandsForTheRunningInstance) {
    // Rows for commands fill `words` and rows for mistakes fill `says`; the default lets the other
    // rows leave it out.
    struct Case {
        std::vector<std::string> argv;
        Action action;
        std::vector<std::string> words;  // for a command
        const char* says = "";           // for a usage error
    };
    // A "--" before the command is dropped, but one after it stays in the words, so the receiver
    // can still tell that "-odd-" is a name. Without it a leading dash makes an option, which is
    // why "-1" is an unknown option and not a bad number. One word after rename is the name; with
    // two, the first must be a number, so "two" is refused. The number of twenty nines does not
    // fit in 64 bits and must be refused, not wrapped. An empty name is allowed for rename but not
    // for switch.
    const Case cases[] = {
        {{"zonelet", "list"}, Action::command, {"list"}},
        {{"zonelet", "list", "--json"}, Action::command, {"list", "--json"}},
        {{"zonelet", "current", "--follow", "--json"}, Action::command, {"current", "--follow", "--json"}},
        {{"zonelet", "switch", "3"}, Action::command, {"switch", "3"}},
        {{"zonelet", "switch", "Mail"}, Action::command, {"switch", "Mail"}},
        {{"zonelet", "switch", "next"}, Action::command, {"switch", "next"}},
        {{"zonelet", "switch", "prev"}, Action::command, {"switch", "prev"}},
        {{"zonelet", "switch", "--", "-odd-"}, Action::command, {"switch", "--", "-odd-"}},
        {{"zonelet", "rename", "2", "Mail"}, Action::command, {"rename", "2", "Mail"}},
        {{"zonelet", "rename", "Mail"}, Action::command, {"rename", "Mail"}},
        {{"zonelet", "rename", "2", ""}, Action::command, {"rename", "2", ""}},
        {{"zonelet", "labels"}, Action::command, {"labels"}},
        {{"zonelet", "menu"}, Action::command, {"menu"}},
        {{"zonelet", "preferences"}, Action::command, {"preferences"}},
        {{"zonelet", "preferences", "colors"}, Action::command, {"preferences", "colors"}},
        {{"zonelet", "quit"}, Action::command, {"quit"}},
        // Options before the command; "--" ends them.
        {{"zonelet", "--backend", "x11", "list"}, Action::command, {"list"}},
        {{"zonelet", "--", "list"}, Action::command, {"list"}},
        {{"zonelet", "--"}, Action::run, {}},
        // Help wins wherever it is asked for, before a "--".
        {{"zonelet", "switch", "--help"}, Action::help, {}},
        {{"zonelet", "rename", "2", "-h"}, Action::help, {}},
        {{"zonelet", "rename", "2", "--", "-h"}, Action::command, {"rename", "2", "--", "-h"}},
        // Mistakes: one line saying what.
        {{"zonelet", "lsit"}, Action::usageError, {}, "unknown command \"lsit\""},
        {{"zonelet", "--", "--version"}, Action::usageError, {}, "unknown command \"--version\""},
        {{"zonelet", "list", "extra"}, Action::usageError, {}, "list: unexpected \"extra\""},
        {{"zonelet", "list", "--follow"}, Action::usageError, {}, "list: unknown option \"--follow\""},
        {{"zonelet", "current", "-j"}, Action::usageError, {}, "current: unknown option \"-j\""},
        {{"zonelet", "switch"}, Action::usageError, {}, "switch: missing N|NAME|next|prev"},
        {{"zonelet", "switch", "1", "2"}, Action::usageError, {}, "switch: unexpected \"2\""},
        {{"zonelet", "switch", "0"}, Action::usageError, {}, "\"0\" is not a desktop number"},
        {{"zonelet", "switch", "99999999999999999999"}, Action::usageError, {}, "is not a desktop number"},
        {{"zonelet", "switch", ""}, Action::usageError, {}, "an empty desktop name"},
        {{"zonelet", "switch", "-1"}, Action::usageError, {}, "switch: unknown option \"-1\""},
        {{"zonelet", "rename"}, Action::usageError, {}, "rename: missing [N] NAME"},
        {{"zonelet", "rename", "two", "Mail"}, Action::usageError, {}, "\"two\" is not a desktop number"},
        {{"zonelet", "rename", "2", "Mail", "Home"}, Action::usageError, {}, "rename: unexpected \"Home\""},
        {{"zonelet", "labels", "now"}, Action::usageError, {}, "labels: unexpected \"now\""},
        {{"zonelet", "preferences", "sound"}, Action::usageError, {}, "preferences: no tab \"sound\" (label, colors"},
        {{"zonelet", "quit", "--json"}, Action::usageError, {}, "quit: unknown option \"--json\""},
        {{"zonelet", "--autostart", "on", "list"}, Action::usageError, {}, "cannot be combined with --autostart"},
    };
    for (auto& c : cases) {
        auto line = CommandLine::parse(c.argv);
        std::string shown;
        // The brackets make empty words visible: rename 2 "" is shown as [zonelet] [rename] [2]
        // [].
        for (auto& w : c.argv) shown += " [" + w + "]";
        EXPECT_EQ(line.action, c.action) << shown << ": " << line.error;
        // The words are compared in full and in order, because they are what is passed on as the
        // request.
        if (c.action == Action::command) {
            EXPECT_EQ(line.commandWords, c.words) << shown;
        }
        // For a row without `says` the search would be for the empty string, which is found in any
        // text, so mistakes are the only rows that check the message.
        if (c.action == Action::usageError) {
            EXPECT_NE(line.error.find(c.says), std::string::npos) << shown << ": " << line.error;
            // Stricter than a single sentence: a newline at the end of the message fails as well.
            EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line: " << line.error;
        }
    }
}

}  // namespace
}  // namespace zonelet
