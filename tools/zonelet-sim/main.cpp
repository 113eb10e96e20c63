// zonelet-sim [--out DIR] [--defaults DIR] SCRIPT: runs the program on the simulated desktop
// with a virtual clock, line by line, printing the timeline of the program's log lines.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "Simulator.h"
#include "platform/Fonts.h"
#include "platform/qt/MessageFilter.h"
#include "platform/qt/RuntimeDirectory.h"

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
        if (arg == "--out" || arg == "--defaults") {
            if (i + 1 >= argc) return usage();
            (arg == "--out" ? out : defaultsDir) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage();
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
        if (std::filesystem::is_directory(script)) {
            std::fprintf(stderr, "zonelet-sim: %s is a directory\n", script.c_str());
            return 2;
        }
        file.open(script);
        if (!file) {
            std::fprintf(stderr, "zonelet-sim: cannot open %s\n", script.c_str());
            return 2;
        }
        in = &file;
    }
    if (out) {
        std::error_code ec;
        std::filesystem::create_directories(*out, ec);
        if (ec) {
            std::fprintf(stderr, "zonelet-sim: cannot create %s: %s\n", out->c_str(), ec.message().c_str());
            return 2;
        }
    }

    platform::qt::RuntimeDirectory runtimeDirectory;
    platform::qt::installOffscreenMessageFilter();
    QApplication qtApp(argc, argv);
    // The simulated desktop has no font of its own: Inter stands in for a desktop's, when installed.
    platform::setSystemFontFamily("Inter");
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
        } catch (const std::exception& e) {
            // Anything else a line sets off is still that line's error, never a crash.
            std::fprintf(stderr, "zonelet-sim: line %d: %s\n", number, e.what());
            return 2;
        }
        if (simulator.world().application.isTerminated()) break;
    }
    return 0;
}
