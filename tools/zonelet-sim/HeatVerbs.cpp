// The user's clicks and key presses, which application is frontmost, and the program's heat
// values and settings as it resolves them.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PreferencesStore.h"
#include "Simulator.h"
#include "SpaceHeatTracker.h"
#include "SpaceManager.h"

namespace simtool {
namespace {

using nlohmann::json;

// A press goes to the application it lands in, which is frontmost from then on.
void engage(Simulator& s, const Args& a, int type, const char* usage) {
    // The optional word may only be zonelet. Any other word is refused before a flag changes or an
    // event goes out, so a failed verb leaves the desktop as it was.
    a.expectCount(0, 1);
    auto& world = s.world();
    if (a.has(1) && a.word(1) != "zonelet") throw ScenarioError(std::string("usage: ") + usage);
    // Set before the event is delivered, so whatever handles the press already sees the new
    // frontmost application. A bare "click" or "key" clears the flag.
    world.desktop.programFrontmost = a.has(1);
    // The event happens where the pointer stands. A key press types "a" with no modifiers, and a
    // mouse press carries no text.
    world.events.deliverInput({type, world.desktop.pointer, 0, type == platform::nsevent::keyDown ? "a" : ""});
    if (s.launched()) world.queue.runUntilIdle();
}

const Verb click("click", "click [zonelet]", [](Simulator& s, const Args& a) {
    engage(s, a, platform::nsevent::leftMouseDown, "click [zonelet]");
});

const Verb key("key", "key [zonelet]", [](Simulator& s, const Args& a) {
    engage(s, a, platform::nsevent::keyDown, "key [zonelet]");
});

// Changes the flag alone: unlike click and key it delivers no input event and does not run the
// queue.
const Verb frontmost("frontmost", "frontmost zonelet|other", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1);
    auto& side = a.word(1);
    if (side != "zonelet" && side != "other") throw ScenarioError("usage: frontmost zonelet|other");
    s.world().desktop.programFrontmost = side == "zonelet";
});

// Six decimals keep floating-point noise out of the state: 0.12345678 is reported as 0.123457.
double rounded(double v) { return std::round(v * 1e6) / 1e6; }

std::string hex(const zonelet::CodableColor& c) {
    // A channel from 0 to 1 becomes 0 to 255: 0.5 gives 127.5, which rounds to 128, printed as 80.
    // NaN and infinities become 0 first, because clamp does not stop NaN and lround has no defined
    // result for it.
    auto byte = [](double v) {
        if (!std::isfinite(v)) return 0;
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    // Exactly enough room for the hash sign, eight hex digits and the terminating zero.
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", byte(c.red), byte(c.green), byte(c.blue),
                  byte(c.alpha));
    return text;
}

// Heat of each ordinary desktop as the menu's glow sees it (the active one left out).
const StateField heatState("heat", [](Simulator&) {
    auto out = json::array();
    auto& tracker = zonelet::SpaceHeatTracker::shared();
    for (auto& space : zonelet::SpaceManager::shared().ordinarySpaces())
        out.push_back(rounded(tracker.heat(space.uuid, false)));
    return out;
});

const StateField settingsState("settings", [](Simulator&) {
    auto& store = zonelet::PreferencesStore::shared();
    // One entry for each ordinary desktop with the colours the store resolves for it, whereas
    // storedColors below counts the entries of spaceColors, so the two sizes may differ.
    auto colors = json::array();
    for (auto& space : zonelet::SpaceManager::shared().ordinarySpaces()) {
        auto pair = store.colorConfig(space.uuid);
        colors.push_back({{"uuid", space.uuid},
                          {"foreground", hex(pair.foreground)},
                          {"background", hex(pair.background)}});
    }
    return json{
        {"theme", store.theme().name},
        {"heatPalette", store.heatPalette().name},
        {"showSpaceNameInMenuBar", store.showSpaceNameInMenuBar()},
        {"signTextSize", store.signTextSize()},
        {"signSwipeAlpha", store.signSwipeAlpha()},
        {"showSignInSwipeMode", store.showSignInSwipeMode()},
        {"showSignAfterSelection", store.showSignAfterSelection()},
        {"heatMapSigns", store.heatMapSigns()},
        {"menuBarWidthMode",
         store.menuBarWidthMode() == zonelet::MenuBarWidthMode::maxTitleLength ? "maxTitleLength" : "fitToTitle"},
        {"instantMenuSwitch", store.instantMenuSwitch()},
        {"colorMode",
         store.colorMode() == zonelet::ColorMode::colorForeground ? "colorForeground" : "colorBackground"},
        {"storedColors", store.spaceColors().size()},
        {"colors", colors},
    };
});

}  // namespace
}  // namespace simtool
