// SPDX-License-Identifier: GPL-3.0-or-later
// The real program at rest on the private X desktop sleeps: once started and settled, its
// threads are woken at most once between them over five seconds. Counted, not timed: the
// context switches of every thread in /proc.

#include <QDir>
#include <QThread>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "X11Desk.h"

namespace x11test {
namespace {

// Voluntary and involuntary context switches of each thread of the process, by thread id.
std::map<std::string, long> switchesByThread(qint64 pid) {
    std::map<std::string, long> out;
    QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const auto& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream status(tasks.filePath(tid).toStdString() + "/status");
        std::string line, name;
        long n = 0;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) name = line.substr(5);
            if (line.find("ctxt_switches:") != std::string::npos) n += std::stol(line.substr(line.find(':') + 1));
        }
        out[tid.toStdString() + name] = n;
    }
    return out;
}

class AtRestOnX11 : public ProgramTest {};

TEST_F(AtRestOnX11, TheProgramAtRestWakesAtMostOnceInFiveSeconds) {
    start({"--backend", "x11"});
    ASSERT_TRUE(waitFor([&] { return logged("labels bound to all"); }, 30)) << errors;
    // The start's own work (first paints, the tray's embedding, the first priming) is over by then.
    QThread::msleep(3000);
    auto before = switchesByThread(program.processId());
    QThread::msleep(5000);
    auto after = switchesByThread(program.processId());
    long woken = 0;
    std::ostringstream detail;
    for (auto& [thread, n] : after) {
        auto was = before.count(thread) ? before[thread] : 0;
        woken += n - was;
        if (n != was) detail << " " << thread << " +" << n - was;
    }
    EXPECT_LE(woken, 1) << "woken in five seconds at rest:" << detail.str();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(5000));
    errors += program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors;
}

}  // namespace
}  // namespace x11test
