// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which desktop backend a run uses, decided from what the environment says and what the
// backends' probes answer: one function, no side effects of its own, so every case is a row of
// a table test. The probes are asked lazily, through the caller, and only for backends whose
// display or socket the environment names.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Translation.h"

namespace platform {

// What the process was started with and into.
struct BackendEnvironment {
    std::string option;          // --backend, empty when not given
    std::string variable;        // ZONELET_BACKEND, empty when unset
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string currentDesktop;  // XDG_CURRENT_DESKTOP, a colon-separated list
    std::string swaySocket;      // SWAYSOCK
    std::string i3Socket;        // I3SOCK
    // DBUS_SESSION_BUS_ADDRESS, or the path of $XDG_RUNTIME_DIR/bus when only that socket is
    // there; empty when no session bus is known (asking one then may launch a bus of its own).
    std::string sessionBus;
    // DISPLAY is set but no X server answers there (asked before Qt starts, which would only
    // say so in its own words).
    bool displayUnreachable = false;

    // The variables of this process, with `option` as given on its command line.
    static BackendEnvironment fromProcess(std::string option);
    bool hasDisplay() const { return !display.empty() || !waylandDisplay.empty(); }
};

// A backend's probe: whether it can carry the program on this desktop, and why not.
struct ProbeAnswer {
    bool serves = false;
    std::string why;  // when it does not: what it found, in a user's words
};
using BackendProbe = std::function<ProbeAnswer(std::string_view backend)>;

struct BackendDecision {
    std::string backend;             // the backend to run; empty when none can
    Phrase reason;                   // a choice: a log line saying why, or empty; a refusal: why not
    std::vector<std::string> found;  // a refusal: what the environment holds and what each backend said
    int exitStatus = 0;              // a refusal: 1 for a desktop no backend serves, 2 for an unknown name
    bool requested = false;          // named by --backend or ZONELET_BACKEND, not chosen here

    bool refused() const { return backend.empty(); }
    // A refusal as a user reads it: the reason, then what was found, one item a line.
    std::string message() const;
};

BackendDecision chooseBackend(const BackendEnvironment& environment, const BackendProbe& probe);

// The names --backend and ZONELET_BACKEND take: "auto", then every backend.
const std::vector<std::string>& backendNames();
std::string backendNamesInWords();  // "auto, x11 or sim"
// The Qt platform to start with before any probe runs, when QT_QPA_PLATFORM does not say:
// empty for Qt's own choice.
std::string qtPlatformFor(const BackendEnvironment& environment);

}  // namespace platform
