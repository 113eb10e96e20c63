/*
 * Lets one set of tests drive either a simulated desktop or a live X one, and lets others run the
 * built program as a child process. Both desks switch desktops and click as an outsider would: the
 * simulated one by changing its world directly, the X one by running command line tools. Since
 * effects arrive later, tests poll a condition through waitFor, which also keeps the desk's events
 * moving. On X the order is fixed: check for the private desktop, reset it, then build the desk
 * and take its services.
 */
#include "X11Desk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdlib>

namespace x11test {

// The flag must be exactly "1" and DISPLAY must be set, so a test started in an ordinary session
// skips instead of rearranging the user's desktops.
bool privateDesktop() {
    const char* flag = std::getenv("ZONELET_X11_DESKTOP");
    return flag && std::string(flag) == "1" && std::getenv("DISPLAY");
}

// Blocks until the tool ends and returns its exit code, or -1 when it did not start within 5
// seconds or crashed. With quiet, its error output stays in the QProcess and is not shown.
int run(const std::string& program, const std::vector<std::string>& arguments, bool quiet) {
    QStringList list;
    for (auto& a : arguments) list << QString::fromStdString(a);
    QProcess p;
    p.setProcessChannelMode(quiet ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    p.start(QString::fromStdString(program), list);
    if (!p.waitForStarted(5000)) return -1;
    p.waitForFinished(20000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void resetDesktop(int count) {
    run("wmctrl", {"-n", std::to_string(count)});
    run("wmctrl", {"-s", "0"});
    // State an earlier test left on the root window would otherwise reach the next backend. Quiet,
    // because a property may not be there to remove.
    for (auto* property : {platform::x11::X11WindowServer::kSlotsProperty,
                           platform::x11::X11WindowServer::kWindowManagerNamesProperty})
        run("xprop", {"-root", "-remove", property}, true);
    // The window manager takes a moment to carry out requests from outside.
    QElapsedTimer t;
    t.start();
    // Keeps handling Qt events for at least 100 ms, so that changes the requests cause are taken
    // in before a desk is built.
    while (t.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Simulated ------------------------------------------------------------------------------------

SimDesk::SimDesk() {
    world.desktop.addDisplay("Built-in Display", 1280, 800);
    for (int i = 0; i < 4; ++i) world.desktop.addSpace(0);
    world.desktop.programFrontmost = false;
}

void SimDesk::outsideSwitch(int index) {
    auto desktops = world.desktop.ordinaryDesktops();
    world.desktop.makeCurrent(desktops.at(static_cast<std::size_t>(index)).id);
}

void SimDesk::outsideClick() {
    world.events.deliverInput({platform::nsevent::leftMouseDown, world.desktop.pointer, 0, {}, 0});
}

// Moves the world on by 0.01 s between checks, so 2 seconds is about 200 steps. The check after
// the loop counts what the last step brought about.
bool SimDesk::waitFor(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += 0.01) {
        if (done()) return true;
        world.runFor(0.01);
    }
    return done();
}

// X11 ------------------------------------------------------------------------------------------

X11Desk::X11Desk(std::string configDirectory) : config_(std::move(configDirectory)) {
    if (config_.empty()) config_ = temporary_.path().toStdString();
    sim::WorldOptions options;
    options.realClock = &clock;
    world = std::make_unique<sim::World>(options);
    driver = std::make_unique<platform::qt::QtMainQueueDriver>(world->queue);
    auto probe = platform::x11::probe(5);
    // Leaves backend null; the fixtures assert on it before using the desk.
    if (!probe.connection) return;
    platform::x11::BackendOptions o;
    o.queue = &world->queue;
    o.defaultCenter = &world->defaultCenter;
    o.distributedCenter = &world->distributedCenter;
    o.slotsFile = slotsFile();
    // Holds a plain pointer into the world, so the world must outlive the backend's logging.
    o.log = [log = &world->log](const std::string& line) { log->log("[Zonelet] " + line); };
    backend = std::make_unique<platform::x11::X11Backend>(std::move(probe.connection), o);
}

platform::Services X11Desk::services() {
    auto s = world->services();
    // The world's services come first, so the backend can put its own over them and the rest stay
    // simulated.
    if (backend) backend->fill(s);
    return s;
}

void X11Desk::outsideSwitch(int index) { run("wmctrl", {"-s", std::to_string(index)}); }

void X11Desk::outsideClick() { run("xdotool", {"click", "1"}); }

// Runs in real time, unlike the simulated desk: server events reach the backend only while Qt's
// events are processed here. The last pass handles what arrived during the final sleep.
bool X11Desk::waitFor(const std::function<bool()>& done, double seconds) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < static_cast<qint64>(seconds * 1000)) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return done();
}

// Every name other than "sim" gives the X desk.
std::unique_ptr<Desk> makeDesk(const std::string& name) {
    if (name == "sim") return std::make_unique<SimDesk>();
    return std::make_unique<X11Desk>();
}

void ContractTest::SetUp() {
    if (GetParam() == "x11") {
        // The skip returns from SetUp at once, so desk and services stay unset.
        if (!privateDesktop()) GTEST_SKIP() << "no private X desktop (run under scripts/x11-desktop)";
        resetDesktop(4);
    }
    desk = makeDesk(GetParam());
    if (GetParam() == "x11") {
        ASSERT_TRUE(static_cast<X11Desk&>(*desk).backend) << "no usable window manager";
    }
    services = desk->services();
}

// The real program ---------------------------------------------------------------------------

void ProgramTest::SetUp() {
    if (!privateDesktop()) GTEST_SKIP() << "no private X desktop (run under scripts/x11-desktop)";
    resetDesktop(4);
    const QString runtime = temporary.path() + "/runtime";
    ASSERT_TRUE(QDir().mkpath(runtime));
    // As a session's runtime directory is: this user's only.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void ProgramTest::TearDown() {
    // A program that a test left running is killed outright, so it cannot linger into the next
    // case.
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(5000);
    }
}

QProcessEnvironment ProgramTest::environment() const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", temporary.path());
    env.insert("XDG_STATE_HOME", temporary.path() + "/state");  // the program's log file
    env.insert("XDG_RUNTIME_DIR", temporary.path() + "/runtime");
    // Settings of the test process itself must not choose the platform or backend for the program.
    env.remove("QT_QPA_PLATFORM");
    env.remove("ZONELET_BACKEND");
    if (!loggingRules.isEmpty()) env.insert("QT_LOGGING_RULES", loggingRules);
    return env;
}

void ProgramTest::start(const QStringList& arguments) {
    errors.clear();
    // Built anew at each start, so loggingRules must be set before this call.
    program.setProcessEnvironment(environment());
    program.start(ZONELET_PATH, arguments);
    ASSERT_TRUE(program.waitForStarted(5000)) << program.errorString().toStdString();
}

bool ProgramTest::waitFor(const std::function<bool()>& done, double seconds) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < static_cast<qint64>(seconds * 1000)) {
        program.waitForReadyRead(20);
        // Collected before the check, so a condition may look for a line in errors that has just
        // arrived.
        errors += program.readAllStandardError().toStdString();
        if (done()) return true;
    }
    errors += program.readAllStandardError().toStdString();
    return done();
}

}  // namespace x11test
