/*
 * Runs scenario lines against a simulated world and reports what the program under test does
 * there. Static Verb and StateField objects fill two registries before main; runLine then splits a
 * line into Args, finds the handler in the verb registry and calls it with the simulator. Handlers
 * read their arguments through Args, whose checks throw ScenarioError on malformed input, and act
 * on the world or on the launched program. The application context exists only after launch(), and
 * its presence is what decides whether state() describes the program's view or just the simulated
 * desktop.
 */
#include "Simulator.h"

#include <cmath>

#include <cctype>
#include <cstdio>
#include <map>

#include "SpaceManager.h"

namespace simtool {

namespace {

// The usage text serves both the error of expectCount and the list of all verbs.
struct VerbEntry {
    std::string usage;
    VerbHandler handler;
};

// A function-local static, because Verb objects in other source files register during static
// initialisation, whose order across files is not fixed; the table is built on first use.
// Registering a name twice replaces the earlier entry.
std::map<std::string, VerbEntry>& verbs() {
    static std::map<std::string, VerbEntry> table;
    return table;
}

// Built on first use for the same reason as the verb table. The order of the entries depends on
// that initialisation order, so a section should not rely on another having run before it.
std::vector<std::pair<std::string, StateSection>>& sections() {
    static std::vector<std::pair<std::string, StateSection>> list;
    return list;
}

std::string trim(std::string s) {
    // Takes unsigned char because std::isspace is undefined for negative values, which bytes of
    // UTF-8 text can have as plain char.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

}  // namespace

Verb::Verb(std::string name, std::string usage, VerbHandler handler) {
    verbs()[std::move(name)] = {std::move(usage), std::move(handler)};
}

StateField::StateField(std::string key, StateSection section) {
    sections().emplace_back(std::move(key), std::move(section));
}

// Args ----------------------------------------------------------------------------------------

Args::Args(std::string line, std::size_t verbWords) : line_(std::move(line)) {
    // Records each word with its offset in the line, so that rest() can return the original text
    // with its inner spacing. words_ and starts_ must stay the same length.
    std::size_t i = 0;
    while (i < line_.size()) {
        while (i < line_.size() && std::isspace(static_cast<unsigned char>(line_[i]))) ++i;
        if (i >= line_.size()) break;
        std::size_t start = i;
        while (i < line_.size() && !std::isspace(static_cast<unsigned char>(line_[i]))) ++i;
        words_.push_back(line_.substr(start, i - start));
        starts_.push_back(start);
    }
    // Joins the words of a longer verb into entry 0, so arguments still begin at index 1. With
    // verbWords 2, "prefs tab 2" becomes the words "prefs tab" and "2", with offsets 0 and 10.
    for (; verbWords > 1 && words_.size() > 1; --verbWords) {
        words_[0] += " " + words_[1];
        words_.erase(words_.begin() + 1);
        starts_.erase(starts_.begin() + 1);
    }
}

const std::string& Args::word(std::size_t i) const {
    if (i >= words_.size()) throw ScenarioError("'" + verb() + "' needs more arguments");
    return words_[i];
}

std::string Args::rest(std::size_t i) const {
    if (i >= words_.size()) return "";
    return trim(line_.substr(starts_[i]));
}

std::string Args::text(std::size_t i) const {
    if (i >= words_.size()) throw ScenarioError("'" + verb() + "' needs a text");
    auto r = rest(i);
    if (!r.empty() && r.front() == '"') {
        try {
            // The whole rest must be one JSON string: `"a" b` fails to parse because of the
            // trailing text, and ends in the same error as a missing closing quote.
            auto j = nlohmann::json::parse(r);
            if (j.is_string()) return j.get<std::string>();
        } catch (const nlohmann::json::exception&) {
        }
        throw ScenarioError("malformed quoted text: " + r);
    }
    return r;
}

long long Args::integer(std::size_t i, long long min, long long max) const {
    auto& w = word(i);
    long long v = 0;
    try {
        std::size_t used = 0;
        v = std::stoll(w, &used);
        // stoll stops at the first character it cannot use, so "12px" would pass as 12 without
        // this check. The exception is caught just below, as is the one for a number too large for
        // long long.
        if (used != w.size()) throw std::invalid_argument(w);
    } catch (const std::exception&) {
        throw ScenarioError("'" + w + "' is not an integer");
    }
    if (v < min || v > max)
        throw ScenarioError("'" + w + "' is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")");
    return v;
}

double Args::number(std::size_t i) const {
    auto& w = word(i);
    try {
        std::size_t used = 0;
        double v = std::stod(w, &used);
        if (used == w.size()) {
            if (std::isfinite(v)) return v;
            // Passes through the handler below, since ScenarioError is a runtime_error and that
            // one catches logic_error, the base of what stod throws. So "inf" is reported as not
            // finite, while "abc" and "1e999" are reported as not a number.
            throw ScenarioError("'" + w + "' is not a finite number");
        }
    } catch (const std::logic_error&) {
    }
    throw ScenarioError("'" + w + "' is not a number");
}

bool Args::yesNo(std::size_t i) const {
    auto& w = word(i);
    if (w == "yes") return true;
    if (w == "no") return false;
    throw ScenarioError("expected yes or no, got '" + w + "'");
}

bool Args::onOff(std::size_t i) const {
    auto& w = word(i);
    if (w == "on") return true;
    if (w == "off") return false;
    throw ScenarioError("expected on or off, got '" + w + "'");
}

void Args::expectCount(std::size_t min, std::size_t max) const {
    // Looks up the usage under the full verb, so the Args must carry a registered name, as those
    // made by runLine do.
    if (count() < min || count() > max)
        throw ScenarioError("usage: " + verbs()[verb()].usage);
}

// Simulator -----------------------------------------------------------------------------------

Simulator::Simulator(sim::WorldOptions options, std::optional<std::filesystem::path> outDir)
    : world_(std::make_unique<sim::World>(std::move(options))), outDir_(std::move(outDir)) {
    // The listener captures this, so it must be removed before the simulator goes away; the
    // destructor does that first.
    world_->log.setListener([this](const platform::SystemLog::Entry& e) { printTimed(e.message); });
}

Simulator::~Simulator() {
    world_->log.setListener(nullptr);
    // The delegate and the context are released while the world still exists, because the context
    // was built on the world's services.
    delegate_.reset();
    context_.reset();
}

void Simulator::requireLaunched(const char* verb) const {
    if (!launched()) throw ScenarioError(std::string("'") + verb + "' needs 'launch' first");
}

void Simulator::requireNotLaunched(const char* verb) const {
    if (launched()) throw ScenarioError(std::string("'") + verb + "' comes before 'launch'");
}

void Simulator::launch() {
    // From here on launched() is true, even if the entry sequence returns no delegate.
    context_ = std::make_unique<zonelet::AppContext>(world_->services());
    auto entry = zonelet::runEntrySequence();
    delegate_ = entry.delegate;
    if (delegate_) delegate_->applicationDidFinishLaunching();
    world_->queue.runUntilIdle();
}

void Simulator::printTimed(const std::string& text) {
    char t[32];
    std::snprintf(t, sizeof t, "%.3f ", world_->now());
    print(t + text);
}

void Simulator::print(const std::string& text) {
    printed_.push_back(text);
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

sim::Space Simulator::desktopNumber(long long n) const {
    auto desktops = world_->desktop.ordinaryDesktops();
    // Checked as a signed number before the cast, so 0 and negative numbers are refused and do not
    // wrap to a huge index.
    if (n < 1 || n > static_cast<long long>(desktops.size()))
        throw ScenarioError("there is no desktop " + std::to_string(n) + " (there are " +
                            std::to_string(desktops.size()) + ")");
    return desktops[static_cast<std::size_t>(n - 1)];
}

nlohmann::json Simulator::state() {
    nlohmann::json j;
    // Rounds to milliseconds, as the timeline prints them: 1.23456 becomes 1.235.
    j["t"] = std::round(world_->now() * 1000) / 1000;
    auto& desktop = world_->desktop;
    auto ordinary = desktop.ordinaryDesktops();
    // Stays null when the active space is not among the ordinary desktops; otherwise it is the
    // 1-based number that desktopNumber accepts.
    j["active"] = nullptr;
    for (std::size_t i = 0; i < ordinary.size(); ++i)
        if (ordinary[i].id == desktop.activeSpace()) j["active"] = i + 1;
    auto displayNumber = [&](std::uint64_t id) -> nlohmann::json {
        if (auto d = desktop.displayIndexOf(id)) return *d + 1;
        return nullptr;
    };
    auto list = nlohmann::json::array();
    if (launched()) {
        // After launch the list comes from the program's own manager, while `active` above still
        // comes from the simulated desktop.
        auto& manager = zonelet::SpaceManager::shared();
        j["activeSpaceID"] = manager.activeSpaceID();
        for (auto& s : manager.spaces())
            list.push_back({{"id", s.spaceID},
                            {"uuid", s.uuid},
                            {"display", displayNumber(s.spaceID)},
                            {"displayUUID", s.displayUUID},
                            {"type", s.type},
                            {"name", manager.displayName(s)}});
    } else {
        j["activeSpaceID"] = nullptr;
        for (auto& d : desktop.displays())
            for (auto& s : d.spaces)
                list.push_back({{"id", s.id},
                                {"uuid", s.uuid},
                                {"display", displayNumber(s.id)},
                                {"displayUUID", d.identifier},
                                {"type", s.type},
                                {"name", nullptr}});
    }
    j["desktops"] = list;
    // The sections run last, so one registered under a key set above would overwrite it.
    if (launched())
        for (auto& [key, section] : sections()) j[key] = section(*this);
    return j;
}

void Simulator::runLine(const std::string& raw) {
    auto line = trim(raw);
    if (line.empty() || line[0] == '#') return;
    Args args(line);
    // A two-word verb, where one is registered, before the one-word verb it starts with.
    if (args.count() >= 1) {
        auto two = verbs().find(args.verb() + " " + args.word(1));
        // The line is split again with a two-word verb, so the handler sees its first real
        // argument as word(1). The lookup joins with one space, so extra spaces between the two
        // words do no harm.
        if (two != verbs().end()) return two->second.handler(*this, Args(line, 2));
    }
    auto it = verbs().find(args.verb());
    if (it == verbs().end()) throw ScenarioError("unknown verb '" + args.verb() + "'");
    it->second.handler(*this, args);
}

std::string verbUsageList() {
    std::string out;
    // The map keeps its keys sorted, so the list is alphabetical by verb.
    for (auto& [name, entry] : verbs()) out += "  " + entry.usage + "\n";
    return out;
}

}  // namespace simtool
