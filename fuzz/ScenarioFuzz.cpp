// The scenario parser: any script runs line by line to its end or to a reported error, never to
// a crash. Waits are held to a minute of virtual time so each input stays quick.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "Simulator.h"

namespace {
// Runs the script's lines as zonelet-sim does, to its end or its first error.
void run(simtool::Simulator& simulator, std::istream& in) {
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string verb;
        double seconds = 0;
        if (words >> verb && verb == "wait" && words >> seconds && !(seconds <= 60)) continue;
        try {
            simulator.runLine(line);
        } catch (const std::exception&) {
            return;  // the runner reports it and stops, as zonelet-sim does
        }
        if (simulator.world().application.isTerminated()) return;
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::startQt();
    // Inputs that reach no verb would only ever test the parser's first line: a verb of each
    // kind must run before any input does.
    sim::WorldOptions options;
    simtool::Simulator simulator(options, std::nullopt);
    std::istringstream known("display Main 800x600 desktops 2\nlaunch\nwait 1\n");
    run(simulator, known);
    fuzzing::check(simulator.world().desktop.displays().size() == 1 && simulator.launched(),
                   "the scenario verbs are linked in and run (display, launch)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    sim::WorldOptions options;
    simtool::Simulator simulator(options, std::nullopt);
    run(simulator, in);
    return 0;
}
