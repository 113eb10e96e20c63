// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/BackendChoice.h"

#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace platform {

namespace {

using Environment = BackendEnvironment;

// A refusal's words, in English here; the notice shows them translated.
constexpr const char* kContext = "Backends";
Phrase words(const char* text, std::vector<Phrase> arguments = {}) { return {text, kContext, std::move(arguments)}; }
Phrase value(std::string text) { return {std::move(text)}; }

// What a backend needs from the environment before its probe is worth asking: its display,
// socket or bus. `missing` says what is not there, or nothing.
struct BackendRow {
    std::string_view name;
    std::optional<Phrase> (*missing)(const Environment&);
    bool probed;  // false: it serves wherever nothing is missing
};

std::optional<Phrase> needsNothing(const Environment&) { return std::nullopt; }
std::optional<Phrase> needsX(const Environment& e) {
    if (e.display.empty()) return words(QT_TRANSLATE_NOOP("Backends", "no X display (DISPLAY is not set)"));
    if (e.displayUnreachable) return words(QT_TRANSLATE_NOOP("Backends", "cannot open display %1"), {value(e.display)});
    return std::nullopt;
}
std::optional<Phrase> needsXAndSessionBus(const Environment& e) {
    if (auto x = needsX(e)) return x;
    if (e.sessionBus.empty())
        return words(QT_TRANSLATE_NOOP("Backends", "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"));
    return std::nullopt;
}

// The order is that of the names --backend takes.
const BackendRow kBackends[] = {
    {"x11", needsX, true},
    {"sim", needsNothing, false},
    {"kwin", needsXAndSessionBus, true},
    {"i3", needsX, true},  // its labels are X windows, on i3's X server or sway's Xwayland
};

// XDG_CURRENT_DESKTOP is a list ("ubuntu:GNOME"); any entry may name the desktop.
bool desktopNamed(const Environment& e, std::string_view name) {
    std::string_view list = e.currentDesktop;
    while (!list.empty()) {
        auto colon = list.find(':');
        auto entry = list.substr(0, colon);
        if (entry.size() == name.size() &&
            std::equal(entry.begin(), entry.end(), name.begin(),
                       [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
            return true;
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return false;
}
bool reachableX(const Environment& e) { return !e.display.empty() && !e.displayUnreachable; }
bool isWayland(const Environment& e) { return !e.waylandDisplay.empty() || e.sessionType == "wayland"; }

bool noDisplay(const Environment& e) { return !e.hasDisplay(); }
bool unreachableXAlone(const Environment& e) { return !reachableX(e) && !isWayland(e); }
bool isSway(const Environment& e) { return !e.swaySocket.empty() || desktopNamed(e, "sway"); }
bool isI3(const Environment& e) { return !e.i3Socket.empty() || desktopNamed(e, "i3"); }
bool isPlasmaOnWayland(const Environment& e) { return desktopNamed(e, "KDE") && isWayland(e); }
bool isGnomeOnWayland(const Environment& e) { return desktopNamed(e, "GNOME") && isWayland(e); }
bool isOtherWayland(const Environment& e) { return isWayland(e); }
bool isX11(const Environment&) { return true; }

// The desktop the environment names, first row that matches, and the backends that may carry
// the program there, tried in order. Every backend's labels are X windows, so on Wayland each
// needs Xwayland: without it the refusal says so, with it the row's own words say what did not
// answer.
struct DesktopRow {
    bool (*is)(const Environment&);
    std::string_view name;  // in English; a refusal says it translated where it is words
    std::vector<std::string_view> backends;
    std::string_view refusal;  // in English; a notice shows it translated (context "Backends")
};

const std::vector<DesktopRow>& desktops() {
    static const std::vector<DesktopRow> table{
        {noDisplay, "no display", {"sim"}, ""},
        {unreachableXAlone, "X11", {}, ""},
        // i3's IPC has the workspaces as they are: its EWMH desktops shift as it deletes empty
        // workspaces, and sway's Xwayland has none.
        {isSway, "sway", {"i3", "x11"},
         QT_TRANSLATE_NOOP("Backends", "sway: neither its IPC nor a window manager on Xwayland answers")},
        {isI3, "i3", {"i3", "x11"},
         QT_TRANSLATE_NOOP("Backends", "i3: neither its IPC nor its EWMH desktops answer")},
        {isPlasmaOnWayland, QT_TRANSLATE_NOOP("Backends", "KDE Plasma on Wayland"), {"kwin", "x11"},
         QT_TRANSLATE_NOOP("Backends", "KDE Plasma on Wayland: neither KWin's desktops nor EWMH desktops on Xwayland answer")},
        // mutter, through Xwayland's EWMH desktops.
        {isGnomeOnWayland, QT_TRANSLATE_NOOP("Backends", "GNOME on Wayland"), {"x11"},
         QT_TRANSLATE_NOOP("Backends", "GNOME on Wayland: mutter's EWMH desktops do not answer on Xwayland")},
        // i3 is also found by its root window property, KWin on the bus of any session it runs:
        // named or not.
        {isOtherWayland, QT_TRANSLATE_NOOP("Backends", "this Wayland desktop"), {"i3", "kwin", "x11"},
         QT_TRANSLATE_NOOP("Backends", "this Wayland desktop: no window manager with EWMH desktops answers on Xwayland")},
        {isX11, "X11", {"i3", "kwin", "x11"},
         QT_TRANSLATE_NOOP("Backends", "X11: no window manager with EWMH desktops answers")},
    };
    return table;
}

Phrase refusalFor(const DesktopRow& desktop, const Environment& e) {
    if (reachableX(e)) return words(desktop.refusal.data());
    if (isWayland(e))
        return words(QT_TRANSLATE_NOOP("Backends", "%1 without Xwayland: not supported yet"),
                     {words(desktop.name.data())});
    return *needsX(e);
}

const BackendRow* backendRow(std::string_view name) {
    for (auto& row : kBackends)
        if (row.name == name) return &row;
    return nullptr;
}

// The environment as found, the variables that are set, for a refusal.
std::string described(const Environment& e) {
    std::string out;
    auto add = [&out](std::string_view name, const std::string& value) {
        if (value.empty()) return;
        if (!out.empty()) out += ", ";
        out += std::string(name) + "=" + value;
    };
    add("DISPLAY", e.display);
    add("WAYLAND_DISPLAY", e.waylandDisplay);
    add("XDG_SESSION_TYPE", e.sessionType);
    add("XDG_CURRENT_DESKTOP", e.currentDesktop);
    add("SWAYSOCK", e.swaySocket);
    add("I3SOCK", e.i3Socket);
    return "found " + (out.empty() ? std::string("no display") : out);
}

// Whether `row` serves here; its answer's words go into `found` when it does not.
bool serves(const BackendRow& row, const Environment& e, const BackendProbe& probe, Phrase& why) {
    if (auto missing = row.missing(e)) {
        why = *missing;
        return false;
    }
    if (!row.probed) return true;
    auto answer = probe(row.name);
    why = value(answer.why);  // a probe's findings are reported as found
    return answer.serves;
}

BackendDecision requested(const Environment& e, const std::string& source, const std::string& name,
                          const BackendProbe& probe) {
    auto* row = backendRow(name);
    if (!row)
        return {"", value(source + ": unknown backend \"" + name + "\" (" + backendNamesInWords() + ")"), {}, 2, true};
    Phrase why;
    if (serves(*row, e, probe, why))
        return {std::string(row->name), value("Desktop backend: " + name + " (" + source + ")"), {}, 0, true};
    // A missing display or socket is what was found; a probe's answer is about what is there.
    bool probed = !row->missing(e);
    //: What was asked for (--backend x11, ZONELET_BACKEND=kwin), then why it cannot run
    return {"", words(QT_TRANSLATE_NOOP("Backends", "%1: %2"), {value(source), why}),
            probed ? std::vector{described(e)} : std::vector<std::string>{}, 1, true};
}

}  // namespace

BackendEnvironment BackendEnvironment::fromProcess(std::string option) {
    auto get = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    std::string bus = get("DBUS_SESSION_BUS_ADDRESS");
    if (auto runtime = get("XDG_RUNTIME_DIR"); bus.empty() && !runtime.empty()) {
        std::error_code error;
        auto socket = std::filesystem::path(runtime) / "bus";
        if (std::filesystem::exists(socket, error)) bus = socket.string();
    }
    return {std::move(option),       get("ZONELET_BACKEND"),     get("DISPLAY"),  get("WAYLAND_DISPLAY"),
            get("XDG_SESSION_TYPE"), get("XDG_CURRENT_DESKTOP"), get("SWAYSOCK"), get("I3SOCK"),
            std::move(bus)};
}

std::string BackendDecision::message() const {
    std::string out = reason.english();
    for (auto& line : found) out += "\n" + line;
    return out;
}

const std::vector<std::string>& backendNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out{"auto"};
        for (auto& row : kBackends) out.emplace_back(row.name);
        return out;
    }();
    return names;
}

std::string backendNamesInWords() {
    auto& names = backendNames();
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return out;
}

BackendDecision chooseBackend(const Environment& e, const BackendProbe& probe) {
    // An explicit option wins over the variable; "auto" in either leaves the choice here.
    if (!e.option.empty() && e.option != "auto") return requested(e, "--backend " + e.option, e.option, probe);
    if (e.option.empty() && !e.variable.empty() && e.variable != "auto")
        return requested(e, "ZONELET_BACKEND=" + e.variable, e.variable, probe);

    for (auto& desktop : desktops()) {
        if (!desktop.is(e)) continue;
        BackendDecision refusal{"", refusalFor(desktop, e), {described(e)}, 1};
        for (auto name : desktop.backends) {
            Phrase why;
            if (serves(*backendRow(name), e, probe, why)) {
                if (noDisplay(e))
                    return {"sim",
                            value("Running on the simulated desktop: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"),
                            {},
                            0};
                return {std::string(name), value("Desktop backend: " + std::string(name) + " (" + std::string(desktop.name) + ")"),
                        {}, 0};
            }
            // What each backend found stays as said, for a report.
            refusal.found.push_back(std::string(name) + ": " + why.english());
        }
        return refusal;
    }
    return {"", value("no desktop matched"), {described(e)}, 1};  // the last row matches everything
}

std::string qtPlatformFor(const Environment& e) {
    const std::string& asked = !e.option.empty() ? e.option : e.variable;
    // A server, a CI run, an X display nobody answers at: draw offscreen.
    if (!reachableX(e) && e.waylandDisplay.empty()) return "offscreen";
    // The simulated desktop as it always ran beside an X display.
    if (asked == "sim" && reachableX(e)) return "";
    // A display that fails later is an answer, not a crash: offscreen stands in, and the probes
    // say why.
    if (reachableX(e)) return "xcb;offscreen";
    return "wayland;offscreen";
}

}  // namespace platform
