// SPDX-License-Identifier: GPL-3.0-or-later
// The zonelet process on a Wayland display that no backend serves (a private headless weston,
// no X server): it says what it found and why it cannot run there, and exits 1 instead of
// running an invisible desktop.

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class PrivateWeston {
public:
    PrivateWeston() {
        if (QStandardPaths::findExecutable("weston").isEmpty()) return;
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        weston.setProcessEnvironment(env);
        weston.setProcessChannelMode(QProcess::MergedChannels);
        weston.start("weston", {"--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0"});
        if (!weston.waitForStarted(5000)) return;
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(runtime.path() + "/" + socket) && waited.elapsed() < 10000 &&
               weston.state() == QProcess::Running)
            QThread::msleep(20);
        ready = QFileInfo::exists(runtime.path() + "/" + socket);
    }
    ~PrivateWeston() {
        if (weston.state() == QProcess::NotRunning) return;
        weston.terminate();
        if (!weston.waitForFinished(5000)) {
            weston.kill();
            weston.waitForFinished(5000);
        }
    }

    QTemporaryDir runtime;
    const QString socket = "zonelet-test";
    QProcess weston;
    bool ready = false;
};

struct Ran {
    int exitCode;
    std::string err;
};

Ran runZonelet(const PrivateWeston& weston, const std::map<QString, QString>& variables) {
    QTemporaryDir home;
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "ZONELET_BACKEND", "QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                             "SWAYSOCK", "I3SOCK"})
        env.remove(name);
    env.insert("XDG_RUNTIME_DIR", weston.runtime.path());
    env.insert("WAYLAND_DISPLAY", weston.socket);
    env.insert("XDG_CONFIG_HOME", home.path());
    env.insert("XDG_STATE_HOME", home.path() + "/state");
    for (auto& [name, value] : variables) env.insert(name, value);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(ZONELET_PATH, {});
    EXPECT_TRUE(p.waitForStarted(10000));
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), p.readAllStandardError().toStdString()};
}

TEST(ZoneletRefusedStartTest, AWaylandDisplayWithoutAnXServerEndsWithTheReason) {
    PrivateWeston weston;
    if (!weston.ready) GTEST_SKIP() << "no headless weston here";
    struct Case {
        std::map<QString, QString> variables;
        std::string reason;
        std::string found;
    };
    const Case cases[] = {
        {{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "sway"}},
         "sway without Xwayland: not supported yet",
         "found WAYLAND_DISPLAY=zonelet-test, XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP=sway"},
        {{}, "this Wayland desktop without Xwayland: not supported yet", "found WAYLAND_DISPLAY=zonelet-test"},
    };
    for (auto& c : cases) {
        auto run = runZonelet(weston, c.variables);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(": " + c.reason + "\n"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("  " + c.found + "\n"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("  x11: no X display (DISPLAY is not set)\n"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--backend sim runs the simulated desktop instead"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Running on the simulated desktop"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("tour start"), std::string::npos) << run.err;
    }
}

}  // namespace
