// The verbs of switching: the user's swipes on the trackpad, a desktop chosen in the dropdown,
// a Dock that ignores gestures, and a trace of the events the program posts.

#include <charconv>
#include <cmath>

#include <climits>

#include "Simulator.h"
#include "SpaceManager.h"

namespace simtool {
namespace {

// The shortest text that reads back as the same double, whatever the locale. 3 comes out as "3"
// and becomes "3.0"; 0.5 and 1e+30 already hold a mark and stay as they are, as do inf and nan.
std::string formatDouble(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string text(buf, ec == std::errc() ? end : buf);
    // Keep doubles recognisable next to integer fields.
    if (std::isfinite(v) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Fields keep the order they have in the event. A field 7 holding 3 prints as "7=3" when it is an
// integer and "7=3.0" when it is a double.
std::string describeEvent(const platform::CGEvent& e) {
    std::string out = "event";
    for (auto& f : e.fields)
        out += " " + std::to_string(f.number) + "=" +
               (f.isDouble ? formatDouble(f.real) : std::to_string(f.integer));
    return out;
}

const Verb swipe("swipe", "swipe left|right [cancel] [velocity V] [progress P]",
                 [](Simulator& s, const Args& a) {
    // Six words at most: the direction, cancel, and two options with a value each.
    a.expectCount(1, 6);
    sim::TrackpadSwipe g;
    if (a.word(1) == "right")
        g.towardsNext = true;
    else if (a.word(1) == "left")
        g.towardsNext = false;
    else
        throw ScenarioError("swipe goes left or right, not '" + a.word(1) + "'");
    // An option with a value moves i past that value, so in "left velocity 2 cancel" the loop
    // looks at words 2 and 4. A repeated option overwrites the earlier one.
    for (std::size_t i = 2; i <= a.count(); ++i) {
        auto& w = a.word(i);
        if (w == "cancel") {
            g.cancel = true;
        } else if (w == "velocity" && a.has(i + 1)) {
            g.velocity = a.number(++i);
        } else if (w == "progress" && a.has(i + 1)) {
            g.progress = a.number(++i);
            // Written as a negation so that NaN, which fails every comparison, is refused too.
            if (!(g.progress >= 0)) throw ScenarioError("progress must be 0 or more");
        } else {
            throw ScenarioError("usage: swipe left|right [cancel] [velocity V] [progress P]");
        }
    }
    s.world().trackpad.swipe(g);
    s.world().queue.runUntilIdle();
});

const Verb switchVerb("switch", "switch N", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1);
    s.requireLaunched("switch");
    auto& manager = zonelet::SpaceManager::shared();
    auto desktops = manager.ordinarySpaces();
    auto n = a.integer(1);
    // N counts from 1: with three desktops, 3 picks index 2, while 0 and 4 throw. The size is cast
    // to signed so that a negative N compares as negative.
    if (n < 1 || n > static_cast<long long>(desktops.size()))
        throw ScenarioError("the menu has no desktop " + std::to_string(n) + " (it lists " +
                            std::to_string(desktops.size()) + ")");
    manager.switchTo(desktops[static_cast<std::size_t>(n - 1)]);
    s.world().queue.runUntilIdle();
});

const Verb dock("dock", "dock ignore N", [](Simulator& s, const Args& a) {
    a.expectCount(2, 2);
    if (a.word(1) != "ignore") throw ScenarioError("usage: dock ignore N");
    auto n = a.integer(2, 0, INT_MAX);
    s.world().dock.ignoreGestures(static_cast<int>(n));
});

const Verb trace("trace", "trace events on|off", [](Simulator& s, const Args& a) {
    a.expectCount(2, 2);
    if (a.word(1) != "events") throw ScenarioError("usage: trace events on|off");
    auto& events = s.world().events;
    if (!a.onOff(2)) {
        events.postObserver = nullptr;
        return;
    }
    // The observer outlives this line of the script and keeps a reference to the simulator.
    // Turning the trace on again replaces it, so events don't print twice.
    events.postObserver = [&s](const platform::CGEvent& e) {
        auto line = describeEvent(e);
        // Trust is read at each event, so a change during the trace shows from the next event on.
        if (!s.world().desktop.trusted) line += " (dropped: sender not trusted)";
        s.printTimed(line);
    };
});

// Looks only at lines printed so far; a match printed later goes unnoticed. The failure ends the
// run with status 1, where a script error gives 2.
const Verb expectNoLog("expect-no-log", "expect-no-log TEXT", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1000);
    auto needle = a.text(1);
    for (auto& line : s.printed())
        if (line.find(needle) != std::string::npos)
            throw ExpectationFailed("expect-no-log: a line contains \"" + needle + "\": " + line);
});

const StateField touring("touring", [](Simulator&) -> nlohmann::json {
    return zonelet::SpaceManager::shared().isTouring();
});

}  // namespace
}  // namespace simtool
