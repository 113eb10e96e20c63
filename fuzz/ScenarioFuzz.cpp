// The scenario parser: any script runs line by line to its end or to a reported error, never to
// a crash. Waits are held to a minute of virtual time so each input stays quick.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "Simulator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    sim::WorldOptions options;
    simtool::Simulator simulator(options, std::nullopt);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string verb;
        double seconds = 0;
        if (words >> verb && verb == "wait" && words >> seconds && !(seconds <= 60)) continue;
        try {
            simulator.runLine(line);
        } catch (const std::exception&) {
            return 0;  // the runner reports it and stops, as zonelet-sim does
        }
        if (simulator.world().application.isTerminated()) break;
    }
    return 0;
}
