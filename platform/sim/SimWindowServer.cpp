/*
 * Answers Space and window queries from the Desktop and logs the calls that change Spaces as text.
 * Each copy function first takes a scripted answer from its queue and otherwise computes one from
 * live state; two of them also honour a standing override in between. Adding and removing windows
 * edits the Space ids in the window records, which copySpacesForWindows later reads back. The
 * connection arguments are ignored.
 */
#include "platform/sim/SimWindowServer.h"

#include <optional>
#include <sstream>

namespace sim {

using platform::Value;

namespace {

// Takes the front answer off its queue, so each scripted answer serves one call; an empty queue
// gives nullopt and the caller moves on to its next source.
std::optional<Value> next(std::deque<Value>& answers) {
    if (answers.empty()) return std::nullopt;
    auto v = std::move(answers.front());
    answers.pop_front();
    return v;
}

// Windows 5 and 7 with Spaces 1 and 2 under the verb "add" give "add 5 7 [1, 2]"; empty lists give
// "add []".
std::string describe(const char* verb, const std::vector<int>& ws, const std::vector<std::uint64_t>& ss) {
    std::ostringstream o;
    o << verb;
    for (auto w : ws) o << ' ' << w;
    o << " [";
    for (std::size_t i = 0; i < ss.size(); ++i) o << (i ? ", " : "") << ss[i];
    o << ']';
    return o.str();
}
}  // namespace

Value SimWindowServer::copyManagedDisplaySpaces(int) {
    if (auto scripted = next(displaySpacesAnswers)) return *scripted;
    // Unlike a scripted answer, the override is copied and not consumed, so it stays in force
    // until it is reset.
    if (desktop_.displaySpacesOverride) return *desktop_.displaySpacesOverride;
    Value::Array displays;
    for (auto& d : desktop_.displays()) {
        Value::Array spaces;
        for (auto& s : d.spaces)
            spaces.emplace_back(Value::Dictionary{{"ManagedSpaceID", Value(s.id)},
                                                  {"id64", Value(s.id)},
                                                  {"uuid", Value(s.uuid)},
                                                  {"type", Value(std::int64_t{s.type})}});
        // Stays an empty dictionary if the current Space can't be found; the "Current Space" key
        // is present either way.
        Value::Dictionary current;
        if (auto* s = desktop_.findSpace(d.currentSpace))
            current = {{"ManagedSpaceID", Value(s->id)}, {"uuid", Value(s->uuid)}};
        displays.emplace_back(Value::Dictionary{{"Display Identifier", Value(d.identifier)},
                                                {"Current Space", Value(std::move(current))},
                                                {"Spaces", Value(std::move(spaces))}});
    }
    return Value(std::move(displays));
}

std::uint64_t SimWindowServer::getActiveSpace(int) { return desktop_.activeSpace(); }

void SimWindowServer::managedDisplaySetCurrentSpace(int, const std::string& display,
                                                    std::uint64_t space) {
    // Logged before any check, so a request naming an unknown display or Space is recorded too.
    calls.push_back("set-current " + display + " " + std::to_string(space));
    for (auto& d : desktop_.displays()) {
        if (d.identifier != display) continue;
        // The Space must belong to the named display; an id from another display changes nothing.
        for (auto& s : d.spaces)
            if (s.id == space) desktop_.makeCurrent(space);
        return;
    }
}

void SimWindowServer::addWindowsToSpaces(int, const Value& windows, const Value& spaces) {
    auto ws = windowNumbersIn(windows);
    auto ss = spaceIDsIn(spaces);
    calls.push_back(describe("add", ws, ss));
    for (auto n : ws) {
        auto* w = desktop_.findWindow(n);
        if (!w) continue;
        // Adds without moving: the window keeps the Spaces it was on, and an id already in the set
        // has no effect.
        w->spaces.insert(ss.begin(), ss.end());
        // A one-time misplacement: the window also lands on the Spaces listed for it, and the
        // entry is erased so that the next add goes as asked.
        if (auto it = desktop_.misplaceOnNextAdd.find(n); it != desktop_.misplaceOnNextAdd.end()) {
            w->spaces.insert(it->second.begin(), it->second.end());
            desktop_.misplaceOnNextAdd.erase(it);
        }
    }
    // Runs once per call, after the last window, even when no window matched.
    if (desktop_.onChange) desktop_.onChange();
}

// Ids the window isn't on are skipped silently, and removing its last Space leaves it on none.
void SimWindowServer::removeWindowsFromSpaces(int, const Value& windows, const Value& spaces) {
    auto ws = windowNumbersIn(windows);
    auto ss = spaceIDsIn(spaces);
    calls.push_back(describe("remove", ws, ss));
    for (auto n : ws)
        if (auto* w = desktop_.findWindow(n))
            for (auto s : ss) w->spaces.erase(s);
    if (desktop_.onChange) desktop_.onChange();
}

Value SimWindowServer::copySpacesForWindows(int, int selectorMask, const Value& windows) {
    if (auto scripted = next(spacesForWindowsAnswers)) return *scripted;
    // One of the three lowest bits must be set: a mask of 8 gives an empty array. A scripted
    // answer is used up before this test.
    if ((selectorMask & 7) == 0) return Value(Value::Array{});
    // The set merges duplicates and sorts: windows on Spaces {3, 1} and {3} together give 1, 3.
    std::set<std::uint64_t> found;
    for (auto n : windowNumbersIn(windows))
        if (auto* w = desktop_.findWindow(n)) {
            // For a window that joins all Spaces its own set is ignored; the answer is built from
            // the Spaces the displays have now.
            if (w->allSpaces) {
                for (auto& d : desktop_.displays())
                    for (auto& s : d.spaces) found.insert(s.id);
            } else {
                found.insert(w->spaces.begin(), w->spaces.end());
            }
        }
    Value::Array out;
    for (auto s : found) out.emplace_back(s);
    return Value(std::move(out));
}

std::optional<platform::WindowList> SimWindowServer::copyWindowListInfo(std::uint32_t options, std::uint32_t) {
    if (auto scripted = next(windowListAnswers)) return platform::windowListFrom(*scripted);
    if (desktop_.windowListOverride) return platform::windowListFrom(*desktop_.windowListOverride);
    // Without this bit, windows that aren't visible are listed too.
    bool onScreenOnly = options & platform::windowlist::optionOnScreenOnly;
    platform::WindowList out;
    out.reserve(desktop_.windows().size());
    for (auto& [n, w] : desktop_.windows()) {
        if (onScreenOnly && !desktop_.isVisible(w)) continue;
        out.push_back({w.number, w.ownerName, w.layer, w.alpha, w.bounds});
    }
    return out;
}

}  // namespace sim
