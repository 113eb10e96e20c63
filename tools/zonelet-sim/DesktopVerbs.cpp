// The verbs of the desktop around the program: Mission Control, the pointer, the main screen's
// size and waking from sleep.

#include <cmath>

#include "MissionControlWatcher.h"
#include "Simulator.h"

namespace simtool {
namespace {

using nlohmann::json;

void requireDisplay(Simulator& s, const Args& a) {
    if (s.world().desktop.displays().empty())
        throw ScenarioError("'" + a.verb() + "' needs a display first");
}

// After launch the program's reaction belongs to the same moment.
void settle(Simulator& s) {
    if (s.launched()) s.world().queue.runUntilIdle();
}

const Verb missionControl("mission-control", "mission-control open|close",
                          [](Simulator& s, const Args& a) {
    a.expectCount(1, 1);
    requireDisplay(s, a);
    auto& mc = s.world().missionControl;
    if (a.word(1) == "open") mc.open();
    else if (a.word(1) == "close") mc.close();
    else throw ScenarioError("usage: mission-control open|close");
    settle(s);
});

const Verb pointer("pointer", "pointer X Y", [](Simulator& s, const Args& a) {
    a.expectCount(2, 2);
    double x = a.number(1), y = a.number(2);
    if (!std::isfinite(x) || !std::isfinite(y)) throw ScenarioError("pointer needs finite coordinates");
    s.world().events.movePointer({x, y});
    settle(s);
});

const Verb screen("screen", "screen WxH", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1);
    requireDisplay(s, a);
    auto& text = a.word(1);
    auto x = text.find('x');
    double w = 0, h = 0;
    try {
        std::size_t usedW = 0, usedH = 0;
        if (x != std::string::npos) {
            w = std::stod(text.substr(0, x), &usedW);
            h = std::stod(text.substr(x + 1), &usedH);
        }
        if (x == std::string::npos || usedW != x || usedH != text.size() - x - 1) w = h = 0;
    } catch (const std::exception&) {
        w = h = 0;
    }
    // The same bound as a display's size, so displays side by side stay within int.
    constexpr double kMaxSide = 1'000'000;
    if (!std::isfinite(w) || !std::isfinite(h) || w > kMaxSide || h > kMaxSide ||
        !s.world().hardware.resizeDisplay(0, w, h))
        throw ScenarioError("screen needs a size WxH of positive numbers up to 1000000, got '" + text + "'");
    settle(s);
});

const Verb wake("wake", "wake", [](Simulator& s, const Args& a) {
    a.expectCount(0, 0);
    s.world().hardware.wake();
    settle(s);
});

const StateField missionControlState("missionControl", [](Simulator& s) {
    return json{{"open", s.world().missionControl.isOpen()},
                {"active", zonelet::MissionControlWatcher::shared().isActive()}};
});

const StateField hotCornerState("hotCorner", [](Simulator& s) -> json {
    auto* delegate = s.delegate();
    if (!delegate || !delegate->hot) return nullptr;
    return json{{"armed", delegate->hot->isArmed()}};
});

// Every display with its name, screen and the desktop in front on it (1-based across all
// displays, as `active` counts; null when a Space that is no ordinary desktop is in front).
const StateField displaysState("displays", [](Simulator& s) {
    auto& desktop = s.world().desktop;
    auto ordinary = desktop.ordinaryDesktops();
    auto out = json::array();
    for (auto& d : desktop.displays()) {
        json current = nullptr;
        for (std::size_t i = 0; i < ordinary.size(); ++i)
            if (ordinary[i].id == d.currentSpace) current = i + 1;
        out.push_back({{"name", d.name},
                       {"identifier", d.identifier},
                       {"frame", {{"x", d.frame.x}, {"y", d.frame.y}, {"width", d.frame.width}, {"height", d.frame.height}}},
                       {"currentSpace", d.currentSpace},
                       {"current", current}});
    }
    return out;
});

const StateField pointerState("pointer", [](Simulator& s) {
    auto p = s.world().desktop.pointer;
    return json{{"x", p.x}, {"y", p.y}};
});

}  // namespace
}  // namespace simtool
