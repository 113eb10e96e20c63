/*
 * Turns the process's words into one CommandLine value: an action and the fields that go with it.
 * parse walks the words from left to right, finds each option in a table and lets that row's
 * function change the result; the first word that is no option ends the walk and makes the rest a
 * command for the running instance. A wrong word ends it too, with the reason stored in the
 * result, so printing and exiting are left to the caller. usage is built from the same table,
 * which keeps the help in step with what parse accepts.
 */
#include "CommandLine.h"

#include <algorithm>
#include <functional>

#include "InstanceCommand.h"
#include "ThemePreviewRenderer.h"
#include "platform/BackendChoice.h"

namespace zonelet {

namespace {

// Returns the error text, or nothing when the name is known, so that both --backend and the
// environment variable can use it; the caller for the variable puts its name in front.
std::optional<std::string> unknownBackend(const std::string& name) {
    auto& names = platform::backendNames();
    if (std::find(names.begin(), names.end(), name) != names.end()) return std::nullopt;
    return "unknown backend \"" + name + "\" (" + platform::backendNamesInWords() + ")";
}

struct Option {
    const char* name;
    const char* shortName;  // or null
    // Also decides the parsing: a row with text here consumes a value, a row without one refuses
    // it.
    std::string value;      // the value's name in the usage, or empty for a flag
    const char* help;
    // Applies the option; returns an error text, or nothing.
    std::function<std::optional<std::string>(CommandLine&, const std::string& value)> apply;
};

// "auto|x11|sim"
std::string backendValues() {
    std::string out;
    for (auto& name : platform::backendNames()) out += (out.empty() ? "" : "|") + name;
    return out;
}

const std::vector<Option>& options() {
    // Built on the first call and kept for the life of the process, so the pointer parse takes to
    // a row stays valid.
    static const std::vector<Option> table{
        {"--backend", nullptr, backendValues(), "the desktop to run on (default auto: the one this desktop offers)",
         [](CommandLine& c, const std::string& v) -> std::optional<std::string> {
             if (auto error = unknownBackend(v)) return error;
             c.backend = v;
             return std::nullopt;
         }},
        {"--render-theme-previews", nullptr, "DIR", "write the theme preview pictures into DIR and exit",
         [](CommandLine& c, const std::string& v) -> std::optional<std::string> {
             // Passed on as two separate words, even when given as --render-theme-previews=DIR.
             // The action stays run, since the program reads these words later.
             c.arguments.push_back(std::string(ThemePreviewRenderer::argument));
             c.arguments.push_back(v);
             return std::nullopt;
         }},
        {"--autostart", nullptr, "on|off", "start at login (on) or no longer (off), then exit",
         [](CommandLine& c, const std::string& v) -> std::optional<std::string> {
             // The match is exact, so "On" is refused, and it comes before the fields are touched.
             // Parsing goes on after this option, which is why a command that follows has to be
             // checked against it.
             if (v != "on" && v != "off") return "--autostart takes on or off, not \"" + v + "\"";
             c.action = CommandLine::Action::autostart;
             c.autostartEnabled = v == "on";
             return std::nullopt;
         }},
        {"--help", "-h", "", "show this help and exit",
         [](CommandLine& c, const std::string&) -> std::optional<std::string> {
             c.action = CommandLine::Action::help;
             return std::nullopt;
         }},
        {"--version", "-V", "", "print the version and exit",
         [](CommandLine& c, const std::string&) -> std::optional<std::string> {
             c.action = CommandLine::Action::version;
             return std::nullopt;
         }},
    };
    return table;
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& argv, std::optional<std::string> environmentBackend) {
    CommandLine c;
    c.arguments.push_back(argv.empty() ? std::string("zonelet") : argv.front());
    // Returns a copy of c with the error set; fields filled by earlier options stay filled, so the
    // caller has to look at action first.
    auto fail = [&c](std::string why) {
        c.action = Action::usageError;
        c.error = std::move(why);
        return c;
    };
    for (std::size_t i = 1; i < argv.size(); ++i) {
        std::string word = argv[i];
        // The first word that is no option is a command for the running instance; "--" ends
        // the options, so that the next word is one even when it starts with a dash.
        bool afterOptionsEnd = word == "--";
        // An empty word counts as a command and fails as an unknown one. A lone "-" starts with a
        // dash and goes on to the option lookup instead.
        if (afterOptionsEnd || word.empty() || word[0] != '-') {
            std::size_t first = afterOptionsEnd ? i + 1 : i;
            if (first >= argv.size()) return c;
            if (!InstanceCommand::isCommand(argv[first])) return fail("unknown command \"" + argv[first] + "\"");
            // Everything from the command word on belongs to the command, including words that
            // start with a dash; the option table is not consulted for them.
            c.commandWords.assign(argv.begin() + static_cast<std::ptrdiff_t>(first), argv.end());
            // Asking for help anywhere before the command's own "--" is asking for help.
            for (auto& w : c.commandWords) {
                // This runs before the command is parsed, so "switch --help" shows the help rather
                // than an error about its arguments. After "--" the same word is plain data, such
                // as a desktop's name.
                if (w == "--") break;
                if (w == "--help" || w == "-h") {
                    c.action = Action::help;
                    return c;
                }
            }
            // Only the error matters here. The words are kept unparsed, and CommandClient::run
            // parses them again.
            if (auto parsed = InstanceCommand::parse(c.commandWords); auto* error = std::get_if<std::string>(&parsed))
                return fail(*error);
            // Has to come before action is overwritten below, as it is the only trace of
            // --autostart. A --backend in front of a command is let through.
            if (c.action == Action::autostart || c.arguments.size() > 1)
                return fail("\"" + argv[first] + "\" cannot be combined with " +
                            (c.action == Action::autostart ? "--autostart" : "--render-theme-previews"));
            c.action = Action::command;
            return c;
        }
        std::optional<std::string> inlineValue;
        // Only long options are split: "--backend=x11" becomes "--backend" with the value "x11",
        // while "-h=x" stays whole and is unknown. "--backend=" yields a value that is present but
        // empty, so the next word is not taken for it.
        if (auto eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = word.substr(eq + 1);
            word.resize(eq);
        }
        const Option* option = nullptr;
        for (auto& o : options())
            if (word == o.name || (o.shortName && word == o.shortName)) option = &o;
        // Quotes argv[i] rather than word, which may have lost its "=value" part by now.
        if (!option) return fail("unknown option \"" + argv[i] + "\"");
        std::string value;
        if (!option->value.empty()) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < argv.size()) {
                // The next word is the value whatever it looks like, even with a leading dash.
                // Moving i on keeps the loop from reading it again as an option.
                value = argv[++i];
            } else {
                return fail(std::string(option->name) + " needs a value (" + option->value + ")");
            }
        } else if (inlineValue) {
            return fail(std::string(option->name) + " takes no value");
        }
        if (auto error = option->apply(c, value)) return fail(*error);
        // Help and version win at once: words after them are not even checked, so "--help --bogus"
        // still shows the help.
        if (c.action == Action::help || c.action == Action::version) return c;
    }
    // The variable stands in for an absent option, and only for a run: --autostart answers
    // whatever it holds.
    if (c.action == Action::run && c.backend.empty() && environmentBackend && !environmentBackend->empty())
        if (auto error = unknownBackend(*environmentBackend)) return fail("ZONELET_BACKEND: " + *error);
    return c;
}

std::string CommandLine::usage(const std::string& program) {
    std::string text = "usage: " + program + " [options]\n       " + program +
                       " COMMAND [ARGUMENTS]   (to the running instance)\n\noptions:\n";
    for (auto& o : options()) {
        std::string left = std::string("  ") + (o.shortName ? std::string(o.shortName) + ", " : "") + o.name +
                           (o.value.empty() ? "" : " " + o.value);
        // Aligns the help texts at column 38: "  -h, --help" has 12 characters and gets 26 spaces.
        // A left part of 38 or more gets two spaces, so that it never runs into its help.
        if (left.size() < 38) left.resize(38, ' ');
        else left += "  ";
        text += left + o.help + "\n";
    }
    text += "\ncommands (each answers from the running instance; exit 1 when none runs):\n" + InstanceCommand::usage();
    text += "\nThe environment variable ZONELET_BACKEND chooses the backend as --backend does.\n";
    return text;
}

}  // namespace zonelet
