// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a real i3 or sway, started by scripts/i3-desktop (two outputs): the desktops
// are the window manager's workspaces per output, a rename from the menu is the workspace's
// name in get_workspaces, a workspace that vanished comes back with its name, and an outside
// `workspace number 3` shows workspace 3's label on its output. Elsewhere every case skips.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "AppContext.h"
#include "MenuBarController.h"
#include "SpaceManager.h"
#include "SpaceRowView.h"
#include "platform/Defaults.h"
#include "platform/i3/I3Backend.h"
#include "platform/qt/QtMainQueueDriver.h"
#include "platform/sim/World.h"

namespace {

std::string desktop() {
    const char* v = std::getenv("ZONELET_I3_DESKTOP");
    return v ? v : "";
}

// The window manager's own answer, as another program gets it.
nlohmann::json ask(const char* type) {
    QProcess p;
    p.start(desktop() == "sway" ? "swaymsg" : "i3-msg", {"-t", type});
    p.waitForFinished(5000);
    return nlohmann::json::parse(p.readAllStandardOutput().toStdString(), nullptr, false);
}

void outside(const std::string& command) {
    QProcess p;
    p.start(desktop() == "sway" ? "swaymsg" : "i3-msg", {QString::fromStdString(command)});
    p.waitForFinished(5000);
}

std::vector<std::string> workspaceNames() {
    std::vector<std::string> out;
    auto list = ask("get_workspaces");
    if (list.is_array())
        for (auto& w : list) out.push_back(w.value("name", ""));
    return out;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Runs Qt's event loop (and with it the main queue's driver) until `done` or the time is up.
bool waitFor(const std::function<bool()>& done, double seconds) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < static_cast<qint64>(seconds * 1000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
        QThread::msleep(5);
    }
    return done();
}

class I3Desktop : public testing::Test {
protected:
    void SetUp() override {
        if (desktop().empty()) GTEST_SKIP() << "no private i3 or sway (run under scripts/i3-desktop)";
        outside("workspace number 1");
        sim::WorldOptions options;
        options.realClock = &clock;
        world = std::make_unique<sim::World>(options);
        driver = std::make_unique<platform::qt::QtMainQueueDriver>(world->queue);
        auto probe = platform::i3::probe();
        ASSERT_TRUE(probe.client) << probe.reason;
        EXPECT_EQ(probe.client->version()->sway, desktop() == "sway");
        platform::i3::BackendOptions o;
        o.queue = &world->queue;
        o.defaultCenter = &world->defaultCenter;
        o.distributedCenter = &world->distributedCenter;
        o.log = &world->log;
        o.identitiesFile = temporary.path().toStdString() + "/i3-workspaces.json";
        backend = std::make_unique<platform::i3::I3Backend>(std::move(probe.connection), std::move(probe.client), o);
        services = world->services();
        backend->fill(services);
        context = std::make_unique<zonelet::AppContext>(services);
        backend->followNames(*world->defaults, std::string(zonelet::SpaceManager::defaultsKey), world->defaultCenter,
                             std::string(zonelet::SpaceManager::didChange));
        observer = backend->workspace.notificationCenter().addObserver(
            std::string(platform::notifications::activeSpaceDidChange), [] { zonelet::SpaceManager::shared().reload(); });
        zonelet::SpaceManager::shared().reload();
    }
    void TearDown() override {
        observer = {};
        context.reset();
        backend.reset();
        driver.reset();
        world.reset();
    }

    const zonelet::SpaceInfo* spaceOfWorkspace(int num) {
        for (auto& s : zonelet::SpaceManager::shared().spaces())
            if (s.spaceID == static_cast<std::uint64_t>(num) + 1) return &s;
        return nullptr;
    }
    // The menu as it opens, and the row of a desktop in it.
    zonelet::SpaceRowView* rowOf(zonelet::MenuBarController& menuBar, zonelet::SpaceInfo space) {
        auto& menu = *menuBar.statusItem().menu();
        menuBar.menuNeedsUpdate(menu);
        for (auto& item : menu.items())
            if (auto* row = dynamic_cast<zonelet::SpaceRowView*>(item->view()); row && row->space() == space) return row;

        return nullptr;
    }

    QTemporaryDir temporary;
    platform::qt::RealClock clock;
    std::unique_ptr<sim::World> world;
    std::unique_ptr<platform::qt::QtMainQueueDriver> driver;
    std::unique_ptr<platform::i3::I3Backend> backend;
    platform::Services services;
    std::unique_ptr<zonelet::AppContext> context;
    platform::Observation observer;
};

TEST_F(I3Desktop, TheDesktopsAreEachOutputsWorkspacesAndTheFocusedOneIsActive) {
    outside("workspace number 2");
    ASSERT_TRUE(waitFor([&] { return spaceOfWorkspace(2) && zonelet::SpaceManager::shared().activeSpaceID() == 3u; }, 5));
    auto workspaces = ask("get_workspaces");
    ASSERT_TRUE(workspaces.is_array());
    auto& spaces = zonelet::SpaceManager::shared().spaces();
    ASSERT_EQ(spaces.size(), workspaces.size());
    for (auto& w : workspaces) {
        auto* s = spaceOfWorkspace(w["num"].get<int>());
        ASSERT_TRUE(s) << w.dump();
        EXPECT_EQ(s->displayUUID, w["output"].get<std::string>());
    }
    auto displays = services.screens->displays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_LT(displays[0].frame.x, displays[1].frame.x);
}

TEST_F(I3Desktop, ARenameFromTheMenuIsTheWorkspacesNameAndComesBackWithIt) {
    outside("workspace number 5");
    ASSERT_TRUE(waitFor([&] { return zonelet::SpaceManager::shared().activeSpaceID() == 6u; }, 5));
    zonelet::MenuBarController menuBar;
    auto* row = rowOf(menuBar, *spaceOfWorkspace(5));
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->onCommitRename);
    row->onCommitRename("Chat");
    EXPECT_TRUE(waitFor([&] { return has(workspaceNames(), "5:Chat"); }, 5)) << ask("get_workspaces").dump();

    // Left empty, workspace 5 goes; brought back from outside, it has its name again.
    outside("workspace number 1");
    ASSERT_TRUE(waitFor([&] { return !spaceOfWorkspace(5); }, 5));
    EXPECT_FALSE(has(workspaceNames(), "5:Chat"));
    outside("workspace number 5");
    EXPECT_TRUE(waitFor([&] { return has(workspaceNames(), "5:Chat"); }, 5)) << ask("get_workspaces").dump();
    ASSERT_TRUE(waitFor([&] { return spaceOfWorkspace(5); }, 5));
    EXPECT_EQ(zonelet::SpaceManager::shared().displayName(*spaceOfWorkspace(5)), "Chat");
}

TEST_F(I3Desktop, ARestartedWindowManagerIsFoundAgainWithNoNameLost) {
    outside("workspace number 4");
    ASSERT_TRUE(waitFor([&] { return zonelet::SpaceManager::shared().activeSpaceID() == 5u; }, 5));
    zonelet::MenuBarController menuBar;
    auto* row = rowOf(menuBar, *spaceOfWorkspace(4));
    ASSERT_TRUE(row);
    row->onCommitRename("Post");
    ASSERT_TRUE(waitFor([&] { return has(workspaceNames(), "4:Post"); }, 5));
    auto connections = backend->client->connectionsMade();
    // i3 restarts in place and its connections close; sway reloads its configuration and keeps
    // them.
    outside(desktop() == "sway" ? "reload" : "restart");
    if (desktop() != "sway") {
        EXPECT_TRUE(waitFor([&] { return backend->client->connectionsMade() > connections; }, 10));
    }
    waitFor([&] { return backend->client->isConnected(); }, 10);
    outside("workspace number 1");
    ASSERT_TRUE(waitFor([&] { return zonelet::SpaceManager::shared().activeSpaceID() == 2u; }, 10));
    outside("workspace number 4");
    EXPECT_TRUE(waitFor([&] { return has(workspaceNames(), "4:Post"); }, 5)) << ask("get_workspaces").dump();
    EXPECT_TRUE(waitFor([&] { return spaceOfWorkspace(4); }, 5));
    EXPECT_EQ(zonelet::SpaceManager::shared().displayName(*spaceOfWorkspace(4)), "Post");
    std::string lines;
    for (auto& e : world->log.entries()) lines += e.message + "\n";
    if (desktop() != "sway") {
        EXPECT_NE(lines.find("connected again"), std::string::npos) << lines;
    }
}

// The program's windows that are mapped now: their frames in root coordinates.
std::vector<QRect> mappedProgramWindows() {
    QProcess p;
    p.start("xwininfo", {"-root", "-tree"});
    p.waitForFinished(5000);
    std::vector<QRect> out;
    static const QRegularExpression line(R"((0x[0-9a-f]+) .*\("zonelet" "zonelet"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
    for (const auto& text : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        auto m = line.match(text);
        if (!m.hasMatch()) continue;
        QProcess info;
        info.start("xwininfo", {"-id", m.captured(1)});
        info.waitForFinished(5000);
        if (!info.readAllStandardOutput().contains("IsViewable")) continue;
        out.emplace_back(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    return out;
}

// Whether a label shows on that output now: on i3 a mapped label window inside it; on sway,
// where labels are layer surfaces, pixels other than white across the middle of the output,
// which shows a white message window.
bool labelShownOn(const QRect& output) {
    if (desktop() != "sway") {
        for (auto& w : mappedProgramWindows())
            if (w.width() > 300 && w.height() > 100 && output.contains(w)) return true;
        return false;
    }
    // A strip across the middle, uncompressed: quick enough to catch a label while it fades.
    QTemporaryDir dir;
    auto file = dir.path() + "/shot.ppm";
    QProcess grim;
    grim.start("grim", {"-t", "ppm", "-g",
                        QString("%1,%2 %3x2").arg(output.x()).arg(output.y() + output.height() / 2).arg(output.width()),
                        file});
    grim.waitForFinished(5000);
    QImage shot(file);
    if (shot.isNull()) return false;
    int dark = 0;
    for (int x = shot.width() / 4; x < shot.width() * 3 / 4; ++x)
        if (qGray(shot.pixel(x, 0)) < 220) ++dark;
    return dark > shot.width() / 8;
}

// A process of the test's, killed at the end of the scope if it still runs.
struct Ended {
    QProcess& p;
    ~Ended() {
        if (p.state() == QProcess::NotRunning) return;
        p.kill();
        p.waitForFinished(5000);
    }
};

// The program's environment with its settings and its runtime folder (the one instance, the
// commands' socket) in `config`.
QProcessEnvironment programEnvironment(const QTemporaryDir& config) {
    QDir().mkpath(config.path() + "/runtime");
    QFile::setPermissions(config.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("XDG_STATE_HOME", config.path() + "/state");
    env.insert("XDG_RUNTIME_DIR", config.path() + "/runtime");
    env.remove("QT_QPA_PLATFORM");
    env.remove("ZONELET_BACKEND");
    return env;
}

// The program as built, or a copy the unprivileged user of the sway run can reach.
QString programPath() {
    const char* copy = std::getenv("ZONELET_PROGRAM");
    return copy && *copy ? QString(copy) : QString(ZONELET_PATH);
}

// A case that runs the program on this desktop as a process of its own, with its settings in
// `config`; it is killed at the end of the case if it still runs.
class ProgramOnI3 : public testing::Test {
protected:
    // Starts the program; a failure to start fails the case.
    void startProgram() {
        program.setProcessEnvironment(programEnvironment(config));
        program.start(programPath(), {});
        ASSERT_TRUE(program.waitForStarted(5000)) << program.errorString().toStdString();
    }
    // Adds what the program has written to its standard error to `errors`, waiting a moment
    // for more.
    void read() {
        program.waitForReadyRead(10);
        errors += program.readAllStandardError().toStdString();
    }

    QTemporaryDir config;
    QProcess program;
    Ended programEnds{program};
    std::string errors;
};

// `zonelet list --json` against the program running with `config`; null when it does not answer.
nlohmann::json listed(const QTemporaryDir& config) {
    QProcess p;
    p.setProcessEnvironment(programEnvironment(config));
    p.start(programPath(), {"list", "--json"});
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return nullptr;
    }
    if (p.exitCode() != 0) return nullptr;
    return nlohmann::json::parse(p.readAllStandardOutput().toStdString(), nullptr, false);
}

// The name the program gives the desktop of that uuid; "" when it lists none such.
std::string listedName(const QTemporaryDir& config, const std::string& uuid) {
    auto list = listed(config);
    if (!list.is_object() || !list["desktops"].is_array()) return "";
    for (auto& d : list["desktops"])
        if (d.value("uuid", "") == uuid) return d.value("name", "");
    return "";
}

// A JSON file of the program's, as it is now (null when missing or unreadable).
nlohmann::json jsonFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return nlohmann::json::parse(f.readAll().toStdString(), nullptr, false);
}

TEST_F(ProgramOnI3, AnOutsideSwitchShowsTheWorkspacesLabelOnItsOutput) {
    if (desktop().empty()) GTEST_SKIP() << "no private i3 or sway (run under scripts/i3-desktop)";
    // Workspace 3 behind workspace 2 on the second output.
    int target = 1;
    std::vector<std::pair<int, std::string>> outputs;
    for (auto& o : ask("get_outputs"))
        if (o.value("active", false)) outputs.emplace_back(o["rect"]["x"].get<int>(), o["name"].get<std::string>());
    std::sort(outputs.begin(), outputs.end());
    ASSERT_EQ(outputs.size(), 2u);
    outside("focus output " + outputs[target].second);
    outside("workspace number 3");
    // Workspaces 2 and 3 each hold a window, so that neither vanishes when it is left.
    QProcess holder3, holder2;
    Ended holder3Ends{holder3}, holder2Ends{holder2};
    holder3.start("xmessage", {"-name", "holder3", "workspace 3"});
    ASSERT_TRUE(holder3.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return ask("get_tree").dump().find("holder3") != std::string::npos; }, 5));
    outside("workspace number 2");
    holder2.start("xmessage", {"-name", "holder2", "workspace 2"});
    ASSERT_TRUE(holder2.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return ask("get_tree").dump().find("holder2") != std::string::npos; }, 5));
    // Workspace 4 behind workspace 1 on the first output, the primary screen.
    outside("focus output " + outputs[1 - target].second);
    outside("workspace number 4");
    QProcess holder4;
    Ended holder4Ends{holder4};
    holder4.start("xmessage", {"-name", "holder4", "workspace 4"});
    ASSERT_TRUE(holder4.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return ask("get_tree").dump().find("holder4") != std::string::npos; }, 5));
    outside("workspace number 1");
    ASSERT_NO_FATAL_FAILURE(startProgram());
    // Started, with its workspace identities written: it reads the window manager's workspaces.
    EXPECT_TRUE(waitFor([&] { read(); return QFile::exists(config.path() + "/zonelet/i3-workspaces.json"); }, 10)) << errors;
    // Where a tour runs (it binds the labels by visiting), its end; else the labels are bound.
    waitFor([&] { read(); return false; }, 2.5);
    if (errors.find("tour start") != std::string::npos) {
        EXPECT_TRUE(waitFor([&] { read(); return errors.find("tour end") != std::string::npos; }, 20)) << errors;
    }
    // The other workspaces' labels are primed twice a second.
    waitFor([&] { read(); return false; }, 1.0);

    outside("workspace number 3");
    QRect output;
    for (auto& o : ask("get_outputs"))
        if (o.value("current_workspace", nlohmann::json()).is_string() && o["current_workspace"] == "3")
            output = QRect(o["rect"]["x"].get<int>(), o["rect"]["y"].get<int>(), o["rect"]["width"].get<int>(),
                           o["rect"]["height"].get<int>());
    ASSERT_FALSE(output.isEmpty()) << ask("get_outputs").dump();
    ASSERT_EQ(output.x(), outputs[target].first) << "workspace 3 is on its output";
    bool shown = waitFor([&] {
        read();
        return labelShownOn(output);
    }, 3);
    EXPECT_TRUE(shown) << errors;

    // Workspace 4's label shows on its own output and not on the other one, where workspace 3
    // stays in view: each workspace belongs to one output.
    QRect first;
    for (auto& o : ask("get_outputs"))
        if (o.value("active", false) && o["rect"]["x"].get<int>() == outputs[1 - target].first)
            first = QRect(o["rect"]["x"].get<int>(), o["rect"]["y"].get<int>(), o["rect"]["width"].get<int>(),
                          o["rect"]["height"].get<int>());
    ASSERT_FALSE(first.isEmpty()) << ask("get_outputs").dump();
    EXPECT_TRUE(waitFor([&] { read(); return !labelShownOn(output); }, 5)) << "workspace 3's label did not go";
    outside("workspace number 4");
    bool shownOnFirst = waitFor([&] {
        read();
        return labelShownOn(first);
    }, 3);
    bool shownOnOther = labelShownOn(output);
    program.terminate();
    program.waitForFinished(5000);
    errors += program.readAllStandardError().toStdString();
    EXPECT_TRUE(shownOnFirst) << errors;
    EXPECT_FALSE(shownOnOther) << "workspace 4's label shows on the output of workspace 3 too";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(errors.find("i3 IPC:"), std::string::npos) << errors;
}

// A workspace renamed from outside the program (`rename workspace 7 to 7:Mail` from i3-msg or
// swaymsg) is called by that name in the program, which keeps it as the desktop's name: it is
// in the saved settings, and the workspace has it again when it comes back.
TEST_F(ProgramOnI3, AWorkspaceRenamedOutsideKeepsThatNameInTheProgram) {
    if (desktop().empty()) GTEST_SKIP() << "no private i3 or sway (run under scripts/i3-desktop)";
    outside("workspace number 7");
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const auto identities = config.path() + "/zonelet/i3-workspaces.json";
    std::string seven;
    ASSERT_TRUE(waitFor([&] {
        read();
        auto ids = jsonFile(identities);
        if (ids.is_object() && ids["numbers"].is_object() && ids["numbers"]["7"].is_string())
            seven = ids["numbers"]["7"].get<std::string>();
        return !seven.empty() && listedName(config, seven) == "Desktop 7";
    }, 20)) << errors;

    outside("rename workspace 7 to 7:Mail");
    EXPECT_TRUE(waitFor([&] { read(); return listedName(config, seven) == "Mail"; }, 5)) << errors;
    // The program leaves the workspace's name as it is.
    waitFor([&] { read(); return false; }, 0.5);
    EXPECT_TRUE(has(workspaceNames(), "7:Mail")) << ask("get_workspaces").dump();

    // Left empty, workspace 7 goes; brought back, the program gives it its name again.
    outside("workspace number 1");
    ASSERT_TRUE(waitFor([&] { read(); return !has(workspaceNames(), "7:Mail"); }, 5));
    outside("workspace number 7");
    EXPECT_TRUE(waitFor([&] { read(); return has(workspaceNames(), "7:Mail"); }, 5)) << ask("get_workspaces").dump();

    // Taken away outside, the name goes in the program too.
    outside("rename workspace 7:Mail to 7");
    EXPECT_TRUE(waitFor([&] { read(); return listedName(config, seven) == "Desktop 7"; }, 5)) << errors;
    outside("rename workspace 7 to 7:Post");
    EXPECT_TRUE(waitFor([&] { read(); return listedName(config, seven) == "Post"; }, 5)) << errors;

    program.terminate();
    program.waitForFinished(5000);
    errors += program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    auto settings = jsonFile(config.path() + "/zonelet/app.zonelet.json");
    ASSERT_TRUE(settings.is_object()) << errors;
    EXPECT_EQ(settings["SpaceNames"].value(seven, ""), "Post") << settings.dump();
    EXPECT_NE(errors.find("renamed to Post in another program"), std::string::npos) << errors;
    outside("workspace number 1");
}

// What the session bus's StatusNotifierWatcher (swaybar's) lists, as another program reads it.
std::string registeredItems() {
    QProcess p;
    p.start("dbus-send", {"--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                          "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                          "string:RegisteredStatusNotifierItems"});
    p.waitForFinished(5000);
    return p.readAllStandardOutput().toStdString();
}

// The bar's tray holds the icon: i3bar embeds its X window, swaybar's watcher lists its item;
// the program's own small bar, for a desktop without a tray, is not shown.
TEST_F(ProgramOnI3, TheTrayIconSitsInTheBar) {
    if (desktop().empty()) GTEST_SKIP() << "no private i3 or sway (run under scripts/i3-desktop)";
    if (!std::getenv("ZONELET_I3_BAR")) GTEST_SKIP() << "no bar (scripts/i3-desktop --bar)";
    ASSERT_NO_FATAL_FAILURE(startProgram());
    auto inBar = [&] {
        if (desktop() == "sway") return registeredItems().find("/StatusNotifierItem") != std::string::npos;
        QProcess p;
        p.start("xwininfo", {"-root", "-tree"});
        p.waitForFinished(5000);
        // The icon's window is a child of an i3bar window.
        static const QRegularExpression embedded(R"("i3bar for output [^"]*"[^\n]*\n(\s+\d+ child(ren)?:\n)?\s+0x[0-9a-f]+ "zonelet": \("zonelet" "zonelet"\))");
        return embedded.match(QString::fromUtf8(p.readAllStandardOutput())).hasMatch();
    };
    bool docked = waitFor([&] {
        read();
        return inBar();
    }, 10);
    QProcess own;
    own.start("xwininfo", {"-name", "status item"});
    own.waitForFinished(5000);
    bool ownBar = own.readAllStandardOutput().contains("IsViewable");
    program.terminate();
    program.waitForFinished(5000);
    errors += program.readAllStandardError().toStdString();
    EXPECT_TRUE(docked) << errors;
    EXPECT_FALSE(ownBar) << "the program's own bar shows instead of, or beside, the tray icon";
}

// A tray host that sends the point of the click inside its icon (waybar does), here in the bar
// along the top of an output: the menu opens below the bar, in the part of that output the
// workspaces have, not under the bar nor on another output.
TEST_F(ProgramOnI3, AMenuOpenedAtAPointInTheBarLiesBelowItOnItsOutput) {
    if (desktop() != "sway") GTEST_SKIP() << "the StatusNotifierItem's Activate is sway's (i3bar embeds the icon)";
    if (!std::getenv("ZONELET_I3_BAR")) GTEST_SKIP() << "no bar (scripts/i3-desktop --bar)";
    // The shown workspace's part of each output.
    std::vector<QRect> usable;
    for (auto& w : ask("get_workspaces"))
        if (w.value("visible", false))
            usable.emplace_back(w["rect"]["x"].get<int>(), w["rect"]["y"].get<int>(), w["rect"]["width"].get<int>(),
                                w["rect"]["height"].get<int>());
    std::sort(usable.begin(), usable.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    ASSERT_EQ(usable.size(), 2u) << ask("get_workspaces").dump();
    ASSERT_GT(usable[0].y(), 15) << "the bar is not along the top: " << ask("get_workspaces").dump();
    ASSERT_NO_FATAL_FAILURE(startProgram());
    std::string item;
    static const QRegularExpression name(R"re(string "(org\.kde\.StatusNotifierItem-\d+-\d+)/StatusNotifierItem")re");
    ASSERT_TRUE(waitFor([&] {
        read();
        auto m = name.match(QString::fromStdString(registeredItems()));
        if (m.hasMatch()) item = m.captured(1).toStdString();
        return !item.empty();
    }, 10)) << errors;
    auto activate = [&](QPoint at) {
        QProcess call;
        call.start("dbus-send", {"--session", "--type=method_call", QString::fromStdString("--dest=" + item),
                                 "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate",
                                 QString("int32:%1").arg(at.x()), QString("int32:%1").arg(at.y())});
        call.waitForFinished(5000);
    };
    for (std::size_t output = 0; output < usable.size(); ++output) {
        const QPoint at(usable[output].x() + 8, 15);
        SCOPED_TRACE("a click at " + std::to_string(at.x()) + ",15");
        std::vector<QRect> menus;
        activate(at);
        bool opened = waitFor([&] {
            read();
            menus = mappedProgramWindows();
            return !menus.empty();
        }, 5);
        ASSERT_TRUE(opened) << errors;
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_TRUE(usable[output].contains(menus[0]))
            << "menu " << menus[0].x() << "," << menus[0].y() << " " << menus[0].width() << "x" << menus[0].height()
            << " outside " << usable[output].x() << "," << usable[output].y() << " " << usable[output].width() << "x"
            << usable[output].height();
        // A second request closes it, as a second click on an icon does.
        activate(at);
        EXPECT_TRUE(waitFor([&] { read(); return mappedProgramWindows().empty(); }, 5)) << errors;
    }
    program.terminate();
    program.waitForFinished(5000);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
