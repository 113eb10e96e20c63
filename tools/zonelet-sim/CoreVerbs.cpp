// The verbs of the arrangement, the launch, the clock and the checks.

#include <climits>
#include <cmath>

#include "Simulator.h"
#include "platform/Defaults.h"

namespace simtool {
namespace {

using nlohmann::json;

// Far beyond any real display, and small enough that displays side by side stay within int.
constexpr double kMaxDisplaySide = 1'000'000;

// Splits at the first 'x', so "1440x900" gives 1440 and 900, and "1x2x3" fails because its second
// part is "2x3". Fractions pass, and so do zero and negative numbers, which the caller refuses.
std::pair<double, double> parseSize(const std::string& text) {
    auto x = text.find('x');
    if (x == std::string::npos) throw ScenarioError("size must be WxH, got '" + text + "'");
    auto whole = [&](const std::string& part) {
        std::size_t used = 0;
        double v = std::stod(part, &used);
        // stod stops at the first character it cannot use, so the count shows whether the whole
        // part was a number. This throw and stod's own, for an empty or out-of-range part, all end
        // in the catch below, which reports the full text.
        if (used != part.size() || !std::isfinite(v) || v > kMaxDisplaySide) throw std::invalid_argument(part);
        return v;
    };
    try {
        return {whole(text.substr(0, x)), whole(text.substr(x + 1))};
    } catch (const std::exception&) {
        throw ScenarioError("size must be WxH of numbers up to 1000000, got '" + text + "'");
    }
}

// Never returns an empty result: text that does not parse ends the step with an error that quotes
// both the text and the parser's reason.
platform::Value parseValue(const std::string& text) {
    std::string error;
    auto v = platform::Value::fromPlainJson(text, &error);
    if (!v) throw ScenarioError("malformed JSON value: " + text + " (" + error + ")");
    return *v;
}

// "display main 1440x900 desktops 3" adds the display and then three desktops to it. Without the
// last two words, or with 0, it starts with none.
const Verb display("display", "display NAME WxH [desktops N]", [](Simulator& s, const Args& a) {
    a.expectCount(2, 4);
    auto [w, h] = parseSize(a.word(2));
    if (!(w > 0 && h > 0)) throw ScenarioError("a display needs a positive size, not " + a.word(2));
    std::size_t count = 0;
    if (a.has(3)) {
        if (a.word(3) != "desktops" || !a.has(4)) throw ScenarioError("usage: display NAME WxH [desktops N]");
        auto n = a.integer(4);
        if (n < 0 || n > 64) throw ScenarioError("a display has 0 to 64 desktops, not " + a.word(4));
        count = static_cast<std::size_t>(n);
    }
    auto& desktop = s.world().desktop;
    desktop.addDisplay(a.word(1), w, h);
    // The display just added is the last in the list, so its index is the size less one.
    for (std::size_t i = 0; i < count; ++i) desktop.addSpace(desktop.displays().size() - 1);
});

const Verb space("space", "space TYPE | space add [TYPE] [display N] | space remove N",
                 [](Simulator& s, const Args& a) {
    auto& desktop = s.world().desktop;
    a.expectCount(1, 4);
    if (a.word(1) == "remove") {
        a.expectCount(2, 2);
        desktop.removeSpace(s.desktopNumber(a.integer(2)).id);
        // When the active desktop goes away the system's notification follows at once.
        if (s.launched()) s.world().queue.runUntilIdle();
        return;
    }
    // `next` is the position of the first argument not yet read: 1 for "space 4", 2 once "add" has
    // been taken.
    std::size_t next = 1;
    if (a.word(1) == "add") next = 2;
    int type = 0;
    // Reading the type moves `next` on, so in "space add 4 display 2" it stands at 3, on the word
    // "display". With no type given, 0 makes an ordinary desktop.
    if (a.has(next) && a.word(next) != "display") type = static_cast<int>(a.integer(next++, INT_MIN, INT_MAX));
    if (desktop.displays().empty()) throw ScenarioError("'space' needs a display first");
    // Without "display N" the Space goes to the display added last.
    std::size_t displayIndex = desktop.displays().size() - 1;
    if (a.has(next)) {
        if (a.word(next) != "display" || !a.has(next + 1)) throw ScenarioError("usage: space add [TYPE] [display N]");
        auto n = a.integer(next + 1);
        if (n < 1 || n > static_cast<long long>(desktop.displays().size()))
            throw ScenarioError("there is no display " + std::to_string(n));
        // Scenarios count displays from 1 and the list from 0. The range check above has to come
        // before this cast, which would turn a negative number into a huge index.
        displayIndex = static_cast<std::size_t>(n - 1);
    } else if (next == 1 && a.count() != 1) {
        throw ScenarioError("usage: space TYPE");
    }
    desktop.addSpace(displayIndex, type);
});

// The K-th Space that is not an ordinary desktop (a full-screen Space), across all displays.
sim::Space otherSpaceNumber(Simulator& s, long long k) {
    std::vector<sim::Space> others;
    for (auto& d : s.world().desktop.displays())
        for (auto& sp : d.spaces)
            if (sp.type != 0) others.push_back(sp);
    // Numbering runs on from one display to the next: with two such Spaces on the first display
    // and one on the second, K = 3 is the latter. Zero and negative numbers are refused before the
    // cast below.
    if (k < 1 || k > static_cast<long long>(others.size()))
        throw ScenarioError("there is no full-screen Space " + std::to_string(k) + " (there are " +
                            std::to_string(others.size()) + ")");
    return others[static_cast<std::size_t>(k - 1)];
}

// The first count check admits both forms, and each branch then narrows it, so "active 2 3" and a
// bare "active full-screen" are both refused.
const Verb active("active", "active N | active full-screen K", [](Simulator& s, const Args& a) {
    a.expectCount(1, 2);
    sim::Space target;
    if (a.word(1) == "full-screen") {
        a.expectCount(2, 2);
        target = otherSpaceNumber(s, a.integer(2));
    } else {
        a.expectCount(1, 1);
        target = s.desktopNumber(a.integer(1));
    }
    // Before launch this is how the desktop was left; afterwards it is the system switching.
    s.world().desktop.makeCurrent(target.id, s.launched());
    if (s.launched()) s.world().queue.runUntilIdle();
});

const Verb trusted("trusted", "trusted yes|no", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1);
    s.world().desktop.trusted = a.yesNo(1);
});

const Verb defaults("defaults", "defaults KEY JSON", [](Simulator& s, const Args& a) {
    a.expectCount(2, 1000);
    // Everything after the key is taken as one JSON value, so an object or list may contain
    // spaces.
    s.world().defaults->set(a.word(1), parseValue(a.rest(2)));
});

const Verb legacy("legacy", "legacy KEY JSON", [](Simulator& s, const Args& a) {
    a.expectCount(2, 1000);
    // Stored under another application's identifier instead of the program's own, so the program
    // meets it as settings left by a different app.
    s.world().defaults->setAppValue(a.word(1), parseValue(a.rest(2)), "com.roomstacks.app");
});

const Verb launch("launch", "launch", [](Simulator& s, const Args& a) {
    a.expectCount(0, 0);
    // A scenario launches once. Later steps depend on this state: "active" and "space remove" then
    // also run the queue.
    s.requireNotLaunched("launch");
    s.launch();
});

const Verb wait("wait", "wait SECONDS", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1);
    // The range test below is written as a negation so that a NaN, which fails both comparisons,
    // is refused too.
    double seconds = a.number(1);
    // A day of virtual time is far beyond any scenario; more would only spin the timers.
    if (!(seconds >= 0 && seconds <= 86400)) throw ScenarioError("wait needs a duration of 0 to 86400 seconds");
    s.world().runFor(seconds);
});

const Verb state("state", "state", [](Simulator& s, const Args& a) {
    a.expectCount(0, 0);
    s.print(s.state().dump());
});

// PATH segments name object members; numeric segments pick array elements counted from 1.
const json* resolve(const json& root, const std::string& path) {
    const json* node = &root;
    std::size_t start = 0;
    // The bound includes the end of the path so that a trailing dot gives one last empty segment
    // instead of being ignored.
    while (start <= path.size()) {
        auto dot = path.find('.', start);
        auto part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (node->is_array()) {
            char* end = nullptr;
            long index = std::strtol(part.c_str(), &end, 10);
            // strtol stops at the first character that is not part of the number, so the check on
            // `end` refuses "2x". Index 0 is refused as well, since counting starts at 1.
            if (part.empty() || *end || index < 1 || static_cast<std::size_t>(index) > node->size()) return nullptr;
            node = &(*node)[static_cast<std::size_t>(index - 1)];
        } else if (node->is_object()) {
            auto it = node->find(part);
            if (it == node->end()) return nullptr;
            node = &*it;
        } else {
            return nullptr;
        }
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return node;
}

bool sameValue(const json& a, const json& b) {
    // The tolerance lets 0.1 + 0.2 match 0.3. It covers only two plain numbers; those inside
    // arrays or objects go through the exact comparison below.
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-9;
    return a == b;
}

const Verb expect("expect", "expect PATH OP VALUE", [](Simulator& s, const Args& a) {
    a.expectCount(3, 1000);
    auto& path = a.word(1);
    auto& op = a.word(2);
    if (op != "=" && op != "!=" && op != "<" && op != ">") throw ScenarioError("unknown comparison '" + op + "'");
    auto text = a.rest(3);
    json expected;
    // Checked first, so a value that nests too deeply never reaches the parser.
    if (!platform::Value::nestingWithin(text)) throw ScenarioError("expect: the value nests too deeply");
    try {
        expected = json::parse(text);
    } catch (const json::exception&) {
        // Text that is not JSON counts as a plain string, so Mail needs no quotes. A string that
        // looks like JSON does need them: 3 is a number, "3" a string.
        expected = text;
    }
    // Kept in a local because `actual` points into it.
    auto current = s.state();
    auto* actual = resolve(current, path);
    // The placeholder serves the failure messages only; the comparisons look at `actual`.
    json shown = actual ? *actual : json("(missing)");
    bool ok = false;
    // A missing path fails "=" but satisfies "!=".
    if (op == "=") ok = actual && sameValue(*actual, expected);
    else if (op == "!=") ok = !actual || !sameValue(*actual, expected);
    else {
        // Ordering needs two numbers, so a missing or non-numeric value gets its own message
        // rather than counting as a false comparison.
        if (!actual || !actual->is_number() || !expected.is_number())
            throw ExpectationFailed("expect " + path + " " + op + " " + text + ": both sides must be numbers, found " + shown.dump());
        ok = op == "<" ? actual->get<double>() < expected.get<double>() : actual->get<double>() > expected.get<double>();
    }
    if (!ok) throw ExpectationFailed("expect " + path + " " + op + " " + text + ": found " + shown.dump());
});

const Verb expectLog("expect-log", "expect-log TEXT", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1000);
    auto needle = a.text(1);
    // Searches everything printed up to this step and does not wait, so a line that needs time
    // must be given it by an earlier "wait".
    for (auto& line : s.printed())
        if (line.find(needle) != std::string::npos) return;
    throw ExpectationFailed("expect-log: no line so far contains \"" + needle + "\"");
});

}  // namespace
}  // namespace simtool
