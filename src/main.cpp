// The process entry: reads the command line, picks the desktop to run on (a real X11 desktop
// with an EWMH window manager, or the simulated one) and runs the program in Qt's event loop on
// the real clock until interrupted.

#include <QApplication>
#include <QDBusConnection>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iostream>

#include "AppContext.h"
#include "AppDelegate.h"
#include "CommandClient.h"
#include "CommandLine.h"
#include "CommandServer.h"
#include "LoginItem.h"
#include "PreferencesWindowController.h"
#include "SpaceManager.h"
#include "ThemePreviewRenderer.h"
#include "platform/BackgroundQueue.h"
#include "platform/Fonts.h"
#include "platform/qt/InstanceClient.h"
#include "platform/qt/LogFile.h"
#include "platform/qt/MessageFilter.h"
#include "platform/qt/PosixProcessLauncher.h"
#include "platform/qt/QtMainQueueDriver.h"
#include "platform/qt/QtMenuPresenter.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/qt/QuitSignals.h"
#include "platform/qt/RecentLogLauncher.h"
#include "platform/qt/RuntimeDirectory.h"
#include "platform/qt/SingleInstance.h"
#include "platform/sim/World.h"
#include "platform/kwin/KWinBackend.h"
#include "platform/wayland/CornerSensor.h"
#include "platform/i3/I3Backend.h"
#include "platform/x11/X11Backend.h"

namespace {

// How long a start waits for a window manager that comes up after the program (at login).
constexpr double kWindowManagerWaitSeconds = 5;

std::optional<std::string> environment(const char* name) {
    if (const char* v = std::getenv(name)) return std::string(v);
    return std::nullopt;
}

bool wantsPreviews(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), zonelet::ThemePreviewRenderer::argument) != arguments.end();
}

// The names the user chose, by desktop uuid, as the program keeps them.
std::map<std::string, std::string, std::less<>> chosenNames(const platform::Defaults& defaults) {
    std::map<std::string, std::string, std::less<>> out;
    auto stored = defaults.object(zonelet::SpaceManager::defaultsKey);
    if (auto* dict = stored.asDictionary())
        for (auto& [uuid, value] : *dict)
            if (auto* text = value.asString()) out.emplace(uuid, *text);
    return out;
}

// A command for the running instance of this display, through its socket; never starts one.
int sendToInstance(const std::vector<std::string>& words) {
    using platform::qt::SingleInstance;
    // The instance's directory, as the instance itself settles it when XDG_RUNTIME_DIR is unusable.
    platform::qt::RuntimeDirectory runtimeDirectory;
    SingleInstance instance(SingleInstance::standardDirectory(), SingleInstance::standardName());
    auto display = environment("DISPLAY").value_or("");
    auto exchange = [&](const std::string& request, const std::function<bool(std::string_view)>& onLine) {
        using Outcome = platform::qt::InstanceClient::Outcome;
        if (SingleInstance::standardDirectory().isEmpty()) return zonelet::CommandClient::Outcome::noInstance;
        switch (platform::qt::InstanceClient::exchange(instance.socketPath(), instance.lockPath(), request, onLine)) {
            case Outcome::ended: return zonelet::CommandClient::Outcome::ended;
            case Outcome::noInstance: return zonelet::CommandClient::Outcome::noInstance;
            case Outcome::noAnswer: return zonelet::CommandClient::Outcome::noAnswer;
            case Outcome::tooLarge: return zonelet::CommandClient::Outcome::tooLarge;
        }
        return zonelet::CommandClient::Outcome::noAnswer;
    };
    return zonelet::CommandClient::run(words, exchange, std::cout, std::cerr,
                                       display.empty() ? "no display" : "display " + display);
}

// --help and --version: a failed write (a full disk) is a failure, said on standard error.
int print(const std::string& text, const char* what) {
    bool written = std::fputs(text.c_str(), stdout) >= 0;
    written = std::fflush(stdout) == 0 && written;
    if (written) return 0;
    std::fprintf(stderr, "zonelet: cannot write the %s: %s\n", what, std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> argvList(argv, argv + argc);
    auto command = zonelet::CommandLine::parse(argvList, environment("ZONELET_BACKEND"));
    const std::string program = argvList.empty() ? "zonelet" : argvList.front();
    switch (command.action) {
        case zonelet::CommandLine::Action::help:
            return print(zonelet::CommandLine::usage(program), "help");
        case zonelet::CommandLine::Action::version:
            return print(std::string("zonelet ") + ZONELET_VERSION + "\n", "version");
        case zonelet::CommandLine::Action::usageError:
            std::cerr << "zonelet: " << command.error << "\nTry 'zonelet --help' for more information.\n";
            return 2;
        case zonelet::CommandLine::Action::command:
            return sendToInstance(command.commandWords);
        case zonelet::CommandLine::Action::autostart:
        case zonelet::CommandLine::Action::run:
            break;
    }
    using Backend = zonelet::CommandLine::Backend;
    // The preview mode draws offscreen pictures of the simulated desktop, whatever runs around it.
    auto backend = wantsPreviews(command.arguments) ? Backend::sim : command.backend;

    platform::qt::RuntimeDirectory runtimeDirectory;
    platform::qt::installOffscreenMessageFilter();
    const std::string display = environment("DISPLAY").value_or("");
    bool hasDisplay = !display.empty();
    // A display no server answers at is said in plain words, before Qt tries it with its own.
    bool displayAnswers = hasDisplay && platform::x11::X11Connection::displayAnswers(display);
    std::string simReason;
    if (backend == Backend::x11 && !displayAnswers) {
        std::cerr << program << ": --backend x11: "
                  << (hasDisplay ? "cannot open display " + display : "no X display (DISPLAY is not set)") << "\n";
        return 1;
    }
    if (backend == Backend::automatic && !displayAnswers) {
        backend = Backend::sim;
        simReason = hasDisplay ? "cannot open display " + display : "no X display (DISPLAY is not set)";
    }
    if (!std::getenv("QT_QPA_PLATFORM")) {
        if (backend == Backend::sim && !displayAnswers && !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);  // a server, a CI run: draw offscreen
        else if (backend != Backend::sim)
            setenv("QT_QPA_PLATFORM", "xcb;offscreen", 1);  // an unreachable display is an answer, not a crash
    }
    QApplication qtApp(argc, argv);
    // A menu-bar program has no main window: closing or replacing its last window (the
    // preferences window's content is rebuilt on every showing) must not end it. It ends through
    // QCoreApplication::exit only.
    QApplication::setQuitOnLastWindowClosed(false);
    if (command.action == zonelet::CommandLine::Action::autostart)
        return zonelet::runAutostartCommand(zonelet::LoginItem::standard(), command.autostartEnabled);
    // A second start hands over to the running instance, which shows its preferences, before it
    // touches any desktop. The preview mode runs beside an instance.
    platform::qt::SingleInstance instance(platform::qt::SingleInstance::standardDirectory(),
                                          platform::qt::SingleInstance::standardName());
    if (!wantsPreviews(command.arguments) && instance.claim() == platform::qt::SingleInstance::Role::secondary)
        return sendToInstance({zonelet::InstanceCommand::secondStartCommand});

    // i3 and sway first: i3's EWMH desktops shift as it deletes empty workspaces, and sway's
    // Xwayland has none; their IPC has the workspaces as they are.
    platform::i3::Probe i3;
    if (backend == Backend::automatic) i3 = platform::i3::probe();
    if (!i3.client) i3.connection.reset();
    std::unique_ptr<platform::x11::X11Connection> x11;
    if (backend != Backend::sim && !i3.client) {
        auto probe = platform::x11::probe(kWindowManagerWaitSeconds);
        if (probe.connection) {
            x11 = std::move(probe.connection);
        } else if (backend == Backend::x11) {
            std::cerr << program << ": --backend x11: " << probe.reason << "\n";
            return 1;
        } else {
            simReason = probe.reason;
        }
    }
    // A real desktop keeps its own font; the simulated one has none, and Inter stands in for a
    // desktop's when installed.
    if (!x11 && !i3.client) platform::setSystemFontFamily("Inter");

    platform::qt::RealClock clock;
    sim::WorldOptions options;
    options.realClock = &clock;
    options.echoLog = true;
    options.defaultsDirectory = platform::FileDefaults::standardDirectory();
    // Log lines also go to a file, so that they outlive the run; it outlives the world that logs.
    platform::qt::LogFile logFile(platform::qt::LogFile::standardPath());
    sim::World world(options);
    world.log.setListener([&logFile](const platform::SystemLog::Entry& entry) {
        logFile.append(QDateTime::currentDateTimeUtc(), entry.process, entry.message);
    });
    if (!runtimeDirectory.note().empty()) world.log.log("[Zonelet] " + runtimeDirectory.note());
    if (!x11 && !i3.client) {
        world.desktop.addDisplay("Built-in Display", 1440, 900);
        for (int i = 0; i < 4; ++i) world.desktop.addSpace(0);
    }

    // The real clipboard, real programs and real worker threads; they go before the world's
    // main queue does.
    platform::qt::QtPasteboard pasteboard;
    platform::qt::PosixProcessLauncher programs;
    platform::ThreadBackgroundQueue background;

    auto services = world.services();
    services.pasteboard = &pasteboard;
    services.background = &background;
    services.arguments = command.arguments;

    std::unique_ptr<platform::x11::X11Backend> desktop;
    std::unique_ptr<platform::kwin::KWinBackend> kwin;
    std::unique_ptr<platform::wayland::XCornerSensor> xCornerSensor;
    std::unique_ptr<platform::i3::I3Backend> i3desktop;
    std::unique_ptr<platform::qt::RecentLogLauncher> logLauncher;
    std::unique_ptr<platform::qt::LogFileReader> logFileReader;
    platform::Observation namesObservation;
    // KWin's own desktops when KWin answers on the session bus (Plasma, on Wayland or X11).
    if (x11 && platform::kwin::KWinDesktops::sessionBusKnown() &&
        platform::kwin::KWinDesktops::available(QDBusConnection::sessionBus())) {
        platform::kwin::BackendOptions kwinOptions;
        kwinOptions.queue = &world.queue;
        kwinOptions.defaultCenter = &world.defaultCenter;
        kwinOptions.distributedCenter = &world.distributedCenter;
        if (auto settings = platform::FileDefaults::standardDirectory()) {
            kwinOptions.slotsFile = *settings / "x11-desktops.json";
            kwinOptions.carriedOverFile = *settings / "kwin-desktops.json";
        }
        kwin = std::make_unique<platform::kwin::KWinBackend>(std::move(x11), kwinOptions);
        kwin->fill(services);
        if (kwin->carryOverNamesOnce(*world.defaults, zonelet::SpaceManager::defaultsKey))
            world.log.log("Desktop names given before carried over to KWin's desktops");
        logLauncher = std::make_unique<platform::qt::RecentLogLauncher>(world.log, programs);
        logFileReader = std::make_unique<platform::qt::LogFileReader>(logFile, world.log.processName(), *logLauncher);
        services.processes = logFileReader.get();
        // The names chosen in the program become KWin's names (its pager, its settings).
        auto publish = [&kwin, &world] { kwin->windowServer.setChosenNames(chosenNames(*world.defaults)); };
        publish();
        namesObservation = world.defaultCenter.addObserver(std::string(zonelet::SpaceManager::didChange), publish);
    } else if (x11) {
        platform::x11::BackendOptions x11Options;
        x11Options.queue = &world.queue;
        x11Options.defaultCenter = &world.defaultCenter;
        x11Options.distributedCenter = &world.distributedCenter;
        if (auto settings = platform::FileDefaults::standardDirectory())
            x11Options.slotsFile = *settings / "x11-desktops.json";
        x11Options.log = [&world](const std::string& line) { world.log.log("[Zonelet] " + line); };
        desktop = std::make_unique<platform::x11::X11Backend>(std::move(x11), x11Options);
        desktop->fill(services);
        // The log reader answers from the log file, earlier runs included; from this run's
        // lines in memory when the file cannot be written.
        logLauncher = std::make_unique<platform::qt::RecentLogLauncher>(world.log, programs);
        logFileReader = std::make_unique<platform::qt::LogFileReader>(logFile, world.log.processName(), *logLauncher);
        services.processes = logFileReader.get();
        // The names chosen in the program show in the window manager's pager too.
        auto publish = [&desktop, &world] { desktop->windowServer.setChosenNames(chosenNames(*world.defaults)); };
        publish();
        namesObservation = world.defaultCenter.addObserver(std::string(zonelet::SpaceManager::didChange), publish);
        // Through Xwayland without a layer shell (GNOME): an X window at the hot corner that takes
        // the pointer, so that the compositor hands it to Xwayland there.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (wayland && *wayland && !platform::wayland::WaylandConnection::open())
            xCornerSensor = std::make_unique<platform::wayland::XCornerSensor>();
    } else if (i3.client) {
        platform::i3::BackendOptions i3Options;
        i3Options.queue = &world.queue;
        i3Options.defaultCenter = &world.defaultCenter;
        i3Options.distributedCenter = &world.distributedCenter;
        i3Options.log = &world.log;
        if (auto settings = platform::FileDefaults::standardDirectory())
            i3Options.identitiesFile = *settings / "i3-workspaces.json";
        i3desktop = std::make_unique<platform::i3::I3Backend>(std::move(i3.connection), std::move(i3.client), i3Options);
        i3desktop->fill(services);
        logLauncher = std::make_unique<platform::qt::RecentLogLauncher>(world.log, programs);
        logFileReader = std::make_unique<platform::qt::LogFileReader>(logFile, world.log.processName(), *logLauncher);
        services.processes = logFileReader.get();
        // The names chosen in the program are the workspaces' names in the bar too ("3:Mail").
        i3desktop->followNames(*world.defaults, std::string(zonelet::SpaceManager::defaultsKey), world.defaultCenter,
                               std::string(zonelet::SpaceManager::didChange));
    } else if (!simReason.empty()) {
        world.log.log("Running on the simulated desktop: " + simReason);
    }
    zonelet::AppContext context(services);
    if (desktop) {
        // A desktop renamed in another program (a pager, the desktop's own settings) takes that
        // name here too, so that both show the same.
        platform::x11::X11WindowServer::Listener renames;
        renames.outsideRename = [](const std::string& uuid, const std::string& name) {
            auto& manager = zonelet::SpaceManager::shared();
            manager.reload();
            for (auto& space : manager.spaces())
                if (space.uuid == uuid) {
                    zonelet::logLine("desktop " + manager.displayName(space) + " renamed to " + name +
                                     " in another program");
                    manager.setName(name, space);
                    return;
                }
        };
        desktop->windowServer.addListener(std::move(renames));
    }

    platform::qt::QtMainQueueDriver driver(world.queue);
    // The status item's menu opens as a real popup window.
    world.statusBar.setPresenter(std::make_unique<platform::qt::QtMenuPresenter>(world.appearance));
    world.application.onTerminate = [](int status) { QCoreApplication::exit(status); };

    auto entry = zonelet::runEntrySequence();
    if (!entry.delegate) return entry.exitStatus;
    // Commands come in through the event loop and are done on the main queue, after launching
    // has finished.
    zonelet::CommandServer commands(entry.delegate);
    instance.onRequest = [&world, &commands](platform::qt::SingleInstance::Incoming incoming) {
        world.queue.async([&commands, incoming = std::move(incoming)] {
            commands.receive(incoming.line.toStdString(), incoming.tooLarge, incoming.channel);
        });
    };
    // exit, not quit: quit asks every window to close first, and a window that only hides (the
    // preferences) would cancel it.
    platform::qt::QuitSignals quitSignals([](int) { QCoreApplication::exit(0); });
    world.queue.async([delegate = entry.delegate] { delegate->applicationDidFinishLaunching(); });
    int status = QApplication::exec();
    // Quitting by menu, SIGINT or SIGTERM ends the loop: the settings still being written are
    // written before the process goes.
    world.defaults->flush();
    return status;
}
