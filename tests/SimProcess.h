#pragma once
// Runs the zonelet-sim executable on a script given as text, as a separate process.

#include <QProcess>
#include <QStringList>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testing_support {

struct SimRun {
    int exitCode = -1;
    std::string out, err;

    std::string output() const { return out + err; }
    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

// `arguments` go before the script, which is read from standard input.
inline SimRun runSim(const std::string& script, QStringList arguments = {}) {
    QProcess p;
    arguments << "-";
    p.start(ZONELET_SIM_PATH, arguments);
    EXPECT_TRUE(p.waitForStarted(10000));
    p.write(script.data(), static_cast<qint64>(script.size()));
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "zonelet-sim crashed";
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

}  // namespace testing_support
