// zonelet-sim [--out DIR] [--defaults DIR] SCRIPT: runs the program on the simulated desktop
// with a virtual clock, line by line, printing the timeline of the program's log lines.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "Simulator.h"

namespace simtool {
std::string verbUsageList();
}

namespace {
int usage() {
    std::fprintf(stderr, "usage: zonelet-sim [--out DIR] [--defaults DIR] SCRIPT|-\nverbs:\n%s",
                 simtool::verbUsageList().c_str());
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::optional<std::filesystem::path> out, defaultsDir;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--out" || arg == "--defaults") && i + 1 < argc) {
            (arg == "--out" ? out : defaultsDir) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (script.empty()) {
            script = arg;
        } else {
            return usage();
        }
    }
    if (script.empty()) return usage();

    std::ifstream file;
    std::istream* in = &std::cin;
    if (script != "-") {
        file.open(script);
        if (!file) {
            std::fprintf(stderr, "zonelet-sim: cannot open %s\n", script.c_str());
            return 2;
        }
        in = &file;
    }
    if (out) std::filesystem::create_directories(*out);

    QApplication qtApp(argc, argv);
    sim::WorldOptions options;
    options.defaultsDirectory = defaultsDir;
    simtool::Simulator simulator(options, out);

    std::string line;
    int number = 0;
    while (std::getline(*in, line)) {
        ++number;
        try {
            simulator.runLine(line);
        } catch (const simtool::ExpectationFailed& e) {
            std::fprintf(stderr, "zonelet-sim: line %d: %s\n", number, e.what());
            return 1;
        } catch (const simtool::ScenarioError& e) {
            std::fprintf(stderr, "zonelet-sim: line %d: %s\n", number, e.what());
            return 2;
        }
        if (simulator.world().application.isTerminated()) break;
    }
    return 0;
}
