#pragma once
// The process's command line: which desktop to run on, --help, --version, --autostart, a command
// for the running instance (`zonelet switch 3`), and the options the
// program itself reads later (the preview mode), passed on untouched. Options are a table, so
// a new one is one row.

#include <optional>
#include <string>
#include <vector>

namespace zonelet {

struct CommandLine {
    enum class Action { run, help, version, autostart, command, usageError };

    Action action = Action::run;
    std::string backend;                 // --backend's value, empty when not given
    std::string error;                   // for usageError: what was wrong
    bool autostartEnabled = false;       // for autostart: on (true) or off
    std::vector<std::string> arguments;  // program path first, then the options passed on
    std::vector<std::string> commandWords;  // for command: the command for the running instance

    // `environmentBackend` is ZONELET_BACKEND's value when set: a run without --backend checks
    // that it names a backend (the backend choice reads it).
    static CommandLine parse(const std::vector<std::string>& argv,
                             std::optional<std::string> environmentBackend = std::nullopt);
    static std::string usage(const std::string& program);
};

}  // namespace zonelet
