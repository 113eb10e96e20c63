#pragma once
// The scenario runner's state and its extension points: verbs and sections of `state` are
// registered by the files that implement them.

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AppContext.h"
#include "AppDelegate.h"
#include "platform/sim/World.h"

namespace simtool {

// A malformed line: the runner reports it with its line number and exits 2.
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// An expectation that did not hold: exit 1.
struct ExpectationFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One scenario line split into words; `rest(i)` is the text from word i on. A verb may be two
// words ("prefs copy-log"): then verb() is both and the arguments are counted after them.
class Args {
public:
    Args(std::string line, std::size_t verbWords = 1);
    const std::string& verb() const { return words_.at(0); }
    std::size_t count() const { return words_.size() - 1; }  // arguments after the verb
    const std::string& word(std::size_t i) const;            // argument i, 1-based
    bool has(std::size_t i) const { return i <= count(); }
    std::string rest(std::size_t i) const;  // text from argument i on, trimmed
    // A TEXT argument: a JSON string when it starts with a quote, else the rest of the line.
    std::string text(std::size_t i) const;
    // A whole number in [min, max]; anything else is a malformed line.
    long long integer(std::size_t i, long long min = std::numeric_limits<long long>::min(),
                      long long max = std::numeric_limits<long long>::max()) const;
    // A finite number; infinities and NaN are a malformed line.
    double number(std::size_t i) const;
    bool yesNo(std::size_t i) const;     // yes|no
    bool onOff(std::size_t i) const;     // on|off
    void expectCount(std::size_t min, std::size_t max) const;

private:
    std::string line_;
    std::vector<std::string> words_;
    std::vector<std::size_t> starts_;
};

class Simulator {
public:
    explicit Simulator(sim::WorldOptions options, std::optional<std::filesystem::path> outDir);
    ~Simulator();

    sim::World& world() { return *world_; }
    bool launched() const { return static_cast<bool>(context_); }
    void requireLaunched(const char* verb) const;
    void requireNotLaunched(const char* verb) const;
    zonelet::AppDelegate* delegate() { return delegate_.get(); }
    const std::optional<std::filesystem::path>& outDir() const { return outDir_; }

    void launch();
    // A timeline line: "<seconds with 3 decimals> <text>".
    void printTimed(const std::string& text);
    void print(const std::string& text);
    const std::vector<std::string>& printed() const { return printed_; }

    nlohmann::json state();
    // The 1-based ordinary desktop N of the simulated desktop (all displays).
    sim::Space desktopNumber(long long n) const;

    void runLine(const std::string& line);

private:
    std::unique_ptr<sim::World> world_;
    std::optional<std::filesystem::path> outDir_;
    std::unique_ptr<zonelet::AppContext> context_;
    std::shared_ptr<zonelet::AppDelegate> delegate_;
    std::vector<std::string> printed_;
};

using VerbHandler = std::function<void(Simulator&, const Args&)>;
using StateSection = std::function<nlohmann::json(Simulator&)>;

// Static registrations: each verb file declares its verbs with these.
struct Verb {
    Verb(std::string name, std::string usage, VerbHandler handler);
};
struct StateField {
    StateField(std::string key, StateSection section);
};

}  // namespace simtool
