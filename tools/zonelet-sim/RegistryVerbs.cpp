// Verbs that show the program's announcements in the timeline.

#include "Simulator.h"

namespace simtool {
namespace {

// Where the previous `posted` line stopped reading the default centre's announcements.
std::size_t g_postedSeen = 0;

// Prints the names posted on the default centre since the last `posted`, those starting with
// PREFIX only when one is given, as one timeline line.
const Verb posted("posted", "posted [PREFIX]", [](Simulator& s, const Args& a) {
    a.expectCount(0, 1);
    std::string prefix = a.has(1) ? a.word(1) : "";
    auto& names = s.world().defaultCenter.postedNames();
    std::vector<std::string> shown;
    for (auto i = g_postedSeen; i < names.size(); ++i)
        if (names[i].starts_with(prefix)) shown.push_back(names[i]);
    g_postedSeen = names.size();
    std::string line = "posted:";
    if (shown.empty()) line += " (none)";
    for (std::size_t i = 0; i < shown.size(); ++i) line += (i ? ", " : " ") + shown[i];
    s.printTimed(line);
});

}  // namespace
}  // namespace simtool
