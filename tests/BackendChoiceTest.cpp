// SPDX-License-Identifier: GPL-3.0-or-later
// The backend choice: every kind of environment a start meets, with the probes' answers, and
// the backend it runs or the words it refuses with.

#include <gtest/gtest.h>

#include <map>

#include "platform/BackendChoice.h"
#include "platform/Runtime.h"
#include "platform/backends/Backends.h"

namespace platform {
namespace {

constexpr const char* kNoWindowManager = "no EWMH window manager answers (_NET_SUPPORTING_WM_CHECK)";
constexpr const char* kNoDesktopAtoms =
    "the window manager does not list _NET_NUMBER_OF_DESKTOPS and _NET_CURRENT_DESKTOP in _NET_SUPPORTED";

struct Case {
    const char* what;
    BackendEnvironment environment;
    std::map<std::string, ProbeAnswer, std::less<>> answers;  // a backend not listed is never asked
    std::string backend;                                      // empty: refused
    std::string reason;                                       // the reason, or its start
    int exitStatus = 0;
    std::vector<std::string> found = {};                      // lines the refusal must hold
};

BackendEnvironment x11Session(std::string display = ":1") {
    BackendEnvironment e;
    e.display = std::move(display);
    e.sessionType = "x11";
    return e;
}
BackendEnvironment waylandSession(std::string desktop, std::string xwayland = "") {
    BackendEnvironment e;
    e.waylandDisplay = "wayland-0";
    e.display = std::move(xwayland);
    e.sessionType = "wayland";
    e.currentDesktop = std::move(desktop);
    return e;
}
BackendEnvironment withBus(BackendEnvironment e) {
    e.sessionBus = "unix:path=/run/user/1000/bus";
    return e;
}
template <typename F>
BackendEnvironment with(BackendEnvironment e, F change) {
    change(e);
    return e;
}

const ProbeAnswer yes{true, ""};
const ProbeAnswer noWindowManager{false, kNoWindowManager};
const ProbeAnswer noI3{false, "no i3 or sway IPC socket"};

TEST(BackendChoiceTest, EveryEnvironmentGetsABackendOrARefusalWithItsReason) {
    const Case cases[] = {
        // Asked for by name: the option wins over the variable.
        {"--backend sim on an X display", with(x11Session(), [](auto& e) { e.option = "sim"; }), {}, "sim", ""},
        {"--backend sim over ZONELET_BACKEND=x11", with(x11Session(), [](auto& e) { e.option = "sim"; e.variable = "x11"; }),
         {}, "sim", ""},
        {"--backend sim over an unknown ZONELET_BACKEND", with(x11Session(), [](auto& e) { e.option = "sim"; e.variable = "mir"; }),
         {}, "sim", ""},
        {"--backend x11 over ZONELET_BACKEND=sim", with(x11Session(), [](auto& e) { e.option = "x11"; e.variable = "sim"; }),
         {{"x11", yes}}, "x11", "Desktop backend: x11 (--backend x11)"},
        {"--backend auto over ZONELET_BACKEND=sim, no window manager",
         with(x11Session(), [](auto& e) { e.option = "auto"; e.variable = "sim"; }),
         {{"i3", noI3}, {"x11", noWindowManager}}, "",
         "X11: no window manager with EWMH desktops answers", 1},
        {"ZONELET_BACKEND=x11 with a window manager", with(x11Session(), [](auto& e) { e.variable = "x11"; }),
         {{"x11", yes}}, "x11", ""},
        {"ZONELET_BACKEND=sim on an X display", with(x11Session(), [](auto& e) { e.variable = "sim"; }), {}, "sim", ""},
        {"ZONELET_BACKEND=auto is auto", with(x11Session(), [](auto& e) { e.variable = "auto"; }),
         {{"i3", noI3}, {"x11", yes}}, "x11", ""},
        {"--backend x11 without a display", with(BackendEnvironment{}, [](auto& e) { e.option = "x11"; }), {}, "",
         "--backend x11: no X display (DISPLAY is not set)", 1},
        {"ZONELET_BACKEND=x11 without a display", with(BackendEnvironment{}, [](auto& e) { e.variable = "x11"; }), {}, "",
         "ZONELET_BACKEND=x11: no X display (DISPLAY is not set)", 1},
        {"--backend x11 without a window manager", with(x11Session(), [](auto& e) { e.option = "x11"; }),
         {{"x11", noWindowManager}}, "", std::string("--backend x11: ") + kNoWindowManager, 1,
         {"found DISPLAY=:1, XDG_SESSION_TYPE=x11"}},
        {"--backend x11 on Wayland without Xwayland", with(waylandSession("KDE"), [](auto& e) { e.option = "x11"; }), {},
         "", "--backend x11: no X display (DISPLAY is not set)", 1},
        // An X display nobody answers at: said as such, and no probe asked.
        {"auto on an X display nobody answers at", with(x11Session(":99"), [](auto& e) { e.displayUnreachable = true; }),
         {}, "", "cannot open display :99", 1, {"found DISPLAY=:99, XDG_SESSION_TYPE=x11"}},
        {"--backend x11 on an X display nobody answers at",
         with(x11Session(":99"), [](auto& e) { e.option = "x11"; e.displayUnreachable = true; }), {}, "",
         "--backend x11: cannot open display :99", 1},
        {"--backend sim on an X display nobody answers at",
         with(x11Session(":99"), [](auto& e) { e.option = "sim"; e.displayUnreachable = true; }), {}, "sim", ""},
        {"sway whose Xwayland is gone",
         with(waylandSession("sway", ":3"), [](auto& e) { e.swaySocket = "/run/user/1000/sway-ipc.sock"; e.displayUnreachable = true; }),
         {}, "", "sway without Xwayland: not supported yet", 1, {"i3: cannot open display :3"}},
        // Unknown names are usage errors.
        {"an unknown --backend", with(x11Session(), [](auto& e) { e.option = "mir"; }), {}, "",
         "--backend mir: unknown backend \"mir\" (auto, x11, sim, kwin or i3)", 2},
        {"an unknown ZONELET_BACKEND", with(x11Session(), [](auto& e) { e.variable = "wayland"; }), {}, "",
         "ZONELET_BACKEND=wayland: unknown backend \"wayland\"", 2},

        // auto: no display at all runs the simulated desktop, asking no probe.
        {"no display", BackendEnvironment{}, {}, "sim",
         "Running on the simulated desktop: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"a Wayland session type but no display", with(BackendEnvironment{}, [](auto& e) { e.sessionType = "wayland"; }),
         {}, "sim", "Running on the simulated desktop: no display"},
        // X11.
        {"X11 with an EWMH window manager", x11Session(), {{"i3", noI3}, {"x11", yes}}, "x11", "Desktop backend: x11 (X11)"},
        {"X11 without a window manager", x11Session(":7"), {{"i3", noI3}, {"x11", noWindowManager}}, "",
         "X11: no window manager with EWMH desktops answers", 1,
         {"found DISPLAY=:7, XDG_SESSION_TYPE=x11", std::string("x11: ") + kNoWindowManager}},
        {"X11 whose window manager has no desktops", x11Session(), {{"i3", noI3}, {"x11", {false, kNoDesktopAtoms}}}, "",
         "X11: no window manager with EWMH desktops answers", 1, {std::string("x11: ") + kNoDesktopAtoms}},
        // i3 and sway: their IPC first, where it answers.
        {"i3 on X11", with(x11Session(), [](auto& e) { e.i3Socket = "/run/user/1000/i3/ipc"; e.currentDesktop = "i3"; }),
         {{"i3", yes}}, "i3", ""},
        {"i3 on X11 found by its root window alone", x11Session(), {{"i3", yes}}, "i3", ""},
        {"i3 on X11 whose IPC does not answer, with EWMH",
         with(x11Session(), [](auto& e) { e.i3Socket = "/run/user/1000/i3/ipc"; }),
         {{"i3", {false, "the i3 or sway IPC does not answer"}}, {"x11", yes}}, "x11", ""},
        {"i3 on X11 answering neither", with(x11Session(), [](auto& e) { e.i3Socket = "/run/user/1000/i3/ipc"; }),
         {{"i3", {false, "the i3 or sway IPC does not answer"}}, {"x11", noWindowManager}}, "",
         "i3: neither its IPC nor its EWMH desktops answer", 1,
         {"i3: the i3 or sway IPC does not answer", std::string("x11: ") + kNoWindowManager}},
        {"sway with Xwayland answering its IPC",
         with(waylandSession("sway", ":2"), [](auto& e) { e.swaySocket = "/run/user/1000/sway-ipc.sock"; }),
         {{"i3", yes}}, "i3", "Desktop backend: i3 (sway)"},
        {"--backend i3 without a display", with(waylandSession("sway"), [](auto& e) { e.option = "i3"; }), {}, "",
         "--backend i3: no X display (DISPLAY is not set)", 1},
        // KWin: its own desktops where it answers on the session bus, in a session of any name.
        {"KDE Plasma on Wayland, KWin on the bus", withBus(waylandSession("KDE", ":1")), {{"kwin", yes}}, "kwin",
         "Desktop backend: kwin (KDE Plasma on Wayland)"},
        {"KDE Plasma on Wayland answering neither", withBus(waylandSession("KDE", ":1")),
         {{"kwin", {false, "KWin's desktops do not answer"}}, {"x11", noWindowManager}}, "",
         "KDE Plasma on Wayland: neither KWin's desktops nor EWMH desktops on Xwayland answer", 1,
         {"kwin: KWin's desktops do not answer", std::string("x11: ") + kNoWindowManager}},
        {"KDE Plasma on Wayland, KWin not on the bus", withBus(waylandSession("KDE", ":1")),
         {{"kwin", {false, "KWin's desktops do not answer"}}, {"x11", yes}}, "x11", ""},
        {"KDE Plasma on Wayland without a known session bus", waylandSession("KDE", ":1"), {{"x11", yes}}, "x11", ""},
        {"KWin on X11, not named", withBus(x11Session()), {{"i3", noI3}, {"kwin", yes}}, "kwin", ""},
        {"an X11 session bus without a window manager", withBus(x11Session()),
         {{"i3", noI3}, {"kwin", noWindowManager}, {"x11", noWindowManager}}, "", "X11: no window manager with EWMH desktops answers", 1,
         {std::string("kwin: ") + kNoWindowManager, std::string("x11: ") + kNoWindowManager}},
        {"GNOME's bus is not asked for KWin", withBus(waylandSession("GNOME", ":0")), {{"x11", yes}}, "x11", ""},
        {"--backend kwin without a session bus", with(x11Session(), [](auto& e) { e.option = "kwin"; }), {}, "",
         "--backend kwin: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)", 1},
        {"--backend kwin with KWin on the bus", with(withBus(x11Session()), [](auto& e) { e.option = "kwin"; }),
         {{"kwin", yes}}, "kwin", ""},
        {"--backend x11 where KWin answers", with(withBus(x11Session()), [](auto& e) { e.option = "x11"; }),
         {{"x11", yes}}, "x11", ""},
        // Wayland sessions, with and without Xwayland.
        {"KDE Plasma on Wayland with Xwayland", waylandSession("KDE", ":1"), {{"x11", yes}}, "x11", ""},
        {"KDE Plasma on Wayland without Xwayland", waylandSession("KDE"), {}, "",
         "KDE Plasma on Wayland without Xwayland: not supported yet", 1,
         {"found WAYLAND_DISPLAY=wayland-0, XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP=KDE",
          "x11: no X display (DISPLAY is not set)"}},
        {"GNOME on Wayland with Xwayland (mutter's EWMH desktops)", waylandSession("ubuntu:GNOME", ":0"), {{"x11", yes}}, "x11",
         "Desktop backend: x11 (GNOME on Wayland)"},
        {"GNOME on Wayland whose Xwayland has no desktops", waylandSession("GNOME", ":0"), {{"x11", noWindowManager}}, "",
         "GNOME on Wayland: mutter's EWMH desktops do not answer on Xwayland", 1, {std::string("x11: ") + kNoWindowManager}},
        {"GNOME on Wayland without Xwayland", waylandSession("ubuntu:GNOME"), {}, "",
         "GNOME on Wayland without Xwayland: not supported yet", 1},
        {"sway with Xwayland", with(waylandSession("sway", ":2"), [](auto& e) { e.swaySocket = "/run/user/1000/sway-ipc.sock"; }),
         {{"i3", {false, "the i3 or sway IPC does not answer"}}, {"x11", {false, kNoDesktopAtoms}}}, "",
         "sway: neither its IPC nor a window manager on Xwayland answers", 1,
         {"found DISPLAY=:2, WAYLAND_DISPLAY=wayland-0, XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP=sway, "
          "SWAYSOCK=/run/user/1000/sway-ipc.sock",
          std::string("x11: ") + kNoDesktopAtoms}},
        {"sway without Xwayland, known by its socket alone",
         with(waylandSession(""), [](auto& e) { e.swaySocket = "/run/user/1000/sway-ipc.sock"; e.i3Socket = e.swaySocket; }),
         {}, "", "sway without Xwayland: not supported yet", 1},
        {"another Wayland desktop without Xwayland", waylandSession(""), {}, "",
         "this Wayland desktop without Xwayland: not supported yet", 1,
         {"found WAYLAND_DISPLAY=wayland-0, XDG_SESSION_TYPE=wayland"}},
        {"WAYLAND_DISPLAY alone", with(BackendEnvironment{}, [](auto& e) { e.waylandDisplay = "w-1"; }), {}, "",
         "this Wayland desktop without Xwayland: not supported yet", 1},
        {"a desktop name in another case", with(waylandSession("kde"), [](auto&) {}), {}, "",
         "KDE Plasma on Wayland without Xwayland", 1},
    };
    for (auto& c : cases) {
        std::vector<std::string> asked;
        auto decision = chooseBackend(c.environment, [&](std::string_view backend) {
            asked.emplace_back(backend);
            auto it = c.answers.find(backend);
            if (it == c.answers.end()) {
                ADD_FAILURE() << c.what << ": asked the probe of " << backend;
                return ProbeAnswer{false, "not expected"};
            }
            return it->second;
        });
        EXPECT_EQ(decision.backend, c.backend) << c.what << ": " << decision.message();
        EXPECT_EQ(decision.refused(), c.backend.empty()) << c.what;
        EXPECT_EQ(decision.reason.english().rfind(c.reason, 0), 0u) << c.what << ": " << decision.reason.english();
        EXPECT_EQ(decision.exitStatus, c.exitStatus) << c.what;
        for (auto& line : c.found)
            EXPECT_NE(std::find(decision.found.begin(), decision.found.end(), line), decision.found.end())
                << c.what << ": no line \"" << line << "\" in\n" << decision.message();
        // Each probe is asked at most once, and only the ones the table lists.
        for (auto& [backend, answer] : c.answers)
            EXPECT_LE(std::count(asked.begin(), asked.end(), backend), 1) << c.what;
    }
}

TEST(BackendChoiceTest, ARefusalReadsAsTheReasonThenWhatWasFound) {
    auto decision = chooseBackend(waylandSession("sway", ":2"), [](std::string_view backend) {
        return ProbeAnswer{false, backend == "i3" ? "no i3 or sway IPC socket" : kNoDesktopAtoms};
    });
    EXPECT_EQ(decision.message(),
              "sway: neither its IPC nor a window manager on Xwayland answers\n"
              "found DISPLAY=:2, WAYLAND_DISPLAY=wayland-0, XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP=sway\n"
              "i3: no i3 or sway IPC socket\n"
              "x11: " + std::string(kNoDesktopAtoms));
}

TEST(BackendChoiceTest, TheNamesAreAutoThenEveryBackend) {
    EXPECT_EQ(backendNames(), (std::vector<std::string>{"auto", "x11", "sim", "kwin", "i3"}));
    EXPECT_EQ(backendNamesInWords(), "auto, x11, sim, kwin or i3");
}

// Qt's platform is fixed before any probe can run: offscreen without a display, xcb where an X
// display is (offscreen standing in when it cannot be reached), Wayland's own where only it is.
TEST(BackendChoiceTest, TheQtPlatformFollowsTheDisplay) {
    struct Row {
        BackendEnvironment environment;
        std::string platform;
    };
    const Row rows[] = {
        {BackendEnvironment{}, "offscreen"},
        {with(BackendEnvironment{}, [](auto& e) { e.option = "x11"; }), "offscreen"},
        {x11Session(), "xcb;offscreen"},
        {with(x11Session(), [](auto& e) { e.option = "x11"; }), "xcb;offscreen"},
        {with(x11Session(), [](auto& e) { e.option = "sim"; }), ""},
        {with(x11Session(), [](auto& e) { e.variable = "sim"; }), ""},
        {with(x11Session(), [](auto& e) { e.option = "x11"; e.variable = "sim"; }), "xcb;offscreen"},
        {waylandSession("KDE", ":1"), "xcb;offscreen"},
        {waylandSession("sway"), "wayland;offscreen"},
        {with(x11Session(":99"), [](auto& e) { e.displayUnreachable = true; }), "offscreen"},
        {with(x11Session(":99"), [](auto& e) { e.option = "sim"; e.displayUnreachable = true; }), "offscreen"},
        {with(waylandSession("sway", ":3"), [](auto& e) { e.displayUnreachable = true; }), "wayland;offscreen"},
        {with(waylandSession("sway", ":3"), [](auto& e) { e.option = "sim"; }), ""},
    };
    for (auto& row : rows)
        EXPECT_EQ(qtPlatformFor(row.environment), row.platform)
            << "DISPLAY=" << row.environment.display << " WAYLAND_DISPLAY=" << row.environment.waylandDisplay
            << " option=" << row.environment.option << " variable=" << row.environment.variable;
}

// The choice can name only backends the table can start: a name missing there would end a
// start the choice had allowed.
TEST(BackendTable, EveryBackendTheChoiceNamesIsThere) {
    for (auto& name : backendNames()) {
        if (name == "auto") continue;
        EXPECT_TRUE(backends::has(name)) << name;
    }
}

TEST(BackendTable, ANameWithoutABackendIsRefusedAndNotStarted) {
    auto answer = backends::probe("wayland");
    EXPECT_FALSE(answer.serves);
    EXPECT_EQ(answer.why, "there is no backend named wayland");
    EXPECT_TRUE(backends::probe("sim").serves);
    Runtime runtime;
    EXPECT_EQ(backends::start("wayland", runtime, {}), nullptr);
}

}  // namespace
}  // namespace platform
