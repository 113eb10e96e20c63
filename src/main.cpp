// The process entry and composition root: reads the command line, chooses the desktop backend
// the environment offers (or says why there is none and exits 1), and runs the program on it in
// Qt's event loop on the real clock until interrupted.

#include <QApplication>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "AppContext.h"
#include "AppDelegate.h"
#include "CommandClient.h"
#include "CommandLine.h"
#include "CommandServer.h"
#include "LoginItem.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SpaceManager.h"
#include "ThemePreviewRenderer.h"
#include "Translations.h"
#include "platform/BackendChoice.h"
#include "platform/DesktopBackend.h"
#include "platform/Translation.h"
#include "platform/backends/Backends.h"
#include "platform/qt/InstanceClient.h"
#include "platform/qt/MessageFilter.h"
#include "platform/qt/NoticeWindow.h"
#include "platform/qt/ProcessRuntime.h"
#include "platform/qt/QuitSignals.h"
#include "platform/qt/RuntimeDirectory.h"
#include "platform/qt/SingleInstance.h"

namespace {

// How long the notice of a refused start stays when nobody closes it.
constexpr double kRefusalNoticeSeconds = 10;

// The settings a backend carries into its desktop.
const platform::ProgramKeys kProgramKeys{std::string(zonelet::SpaceManager::defaultsKey),
                                         std::string(zonelet::PreferencesStore::spaceColorsKey),
                                         std::string(zonelet::SpaceManager::didChange)};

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

int usageError(const std::string& error) {
    std::cerr << "zonelet: " << error << "\nTry 'zonelet --help' for more information.\n";
    return 2;
}

// A start no backend serves says why on standard error and, for a user without a terminal, in a
// notice window when one can be drawn.
int refuse(const std::string& program, const platform::BackendDecision& decision) {
    if (decision.exitStatus == 2) return usageError(decision.reason.english());
    std::cerr << program << ": " << decision.reason.english() << "\n";
    std::string details;
    for (auto& line : decision.found) {
        std::cerr << "  " << line << "\n";
        details += line + "\n";
    }
    if (!decision.requested) std::cerr << "  (" << program << " --backend sim runs the simulated desktop instead)\n";
    // The notice in the user's language; what each backend found stays as said, for a report.
    platform::qt::showNotice(platform::translated("Backends", "Zonelet cannot run on this desktop."),
                             decision.reason.translated() + "\n\n" + details,
                             kRefusalNoticeSeconds);
    return decision.exitStatus;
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
            return usageError(command.error);
        case zonelet::CommandLine::Action::command:
            return sendToInstance(command.commandWords);
        case zonelet::CommandLine::Action::autostart:
        case zonelet::CommandLine::Action::run:
            break;
    }
    // The preview mode draws offscreen pictures of the simulated desktop, whatever runs around it.
    auto found = platform::backends::environmentOfProcess(wantsPreviews(command.arguments) ? "sim" : command.backend);

    platform::qt::RuntimeDirectory runtimeDirectory;
    platform::qt::installOffscreenMessageFilter();
    if (!std::getenv("QT_QPA_PLATFORM"))
        if (auto qpa = platform::qtPlatformFor(found); !qpa.empty()) setenv("QT_QPA_PLATFORM", qpa.c_str(), 1);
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
    // From here on SIGINT and SIGTERM end the run cleanly, the settings written. The call is
    // posted to the event loop, so one that comes during the start (the window manager's wait,
    // the backend's start) ends the run once the loop runs; the flag covers a loop that ran and
    // ended before the main one. exit, not quit: quit asks every window to close first, and a
    // window that only hides (the preferences) would cancel it.
    bool quitAsked = false;
    platform::qt::QuitSignals quitSignals([&quitAsked](int) {
        quitAsked = true;
        QCoreApplication::exit(0);
    });

    auto decision = platform::chooseBackend(found, platform::backends::probe);
    auto translations = zonelet::Translations::forDesktop(decision.backend != "sim");
    if (decision.refused()) return refuse(program, decision);

    // A real desktop finds the program's entry (its name, its icon) by this name, for the tray
    // item and on Wayland for every window.
    if (decision.backend != "sim") QGuiApplication::setDesktopFileName("app.zonelet.Zonelet");
    platform::qt::ProcessRuntime process;
    auto& runtime = process.runtime;
    if (!runtimeDirectory.note().empty()) runtime.log.log("[Zonelet] " + runtimeDirectory.note());
    auto desktop = platform::backends::start(decision.backend, runtime, kProgramKeys);
    if (!desktop) {
        std::cerr << program << ": " << decision.backend << ": the desktop went away before the start\n";
        return 1;
    }
    // Blocks still queued at the end may hold the desktop's windows: they go before the desktop.
    auto dropPending = qScopeGuard([&runtime] { runtime.queue.discardPending(); });
    auto services = process.services();
    services.arguments = command.arguments;
    desktop->fill(services);
    // Which desktop a run is on, for the log; the preview mode only draws and exits.
    if (!wantsPreviews(command.arguments))
        runtime.log.log(decision.reason.english());
    // The names chosen in the program show in the desktop's own lists too.
    auto publish = [&desktop, &runtime] { desktop->publishChosenNames(chosenNames(*runtime.defaults)); };
    publish();
    auto namesObservation = runtime.defaultCenter.addObserver(std::string(zonelet::SpaceManager::didChange), publish);
    zonelet::AppContext context(services);
    // A desktop renamed in another program (a pager, the desktop's own settings) takes that name
    // here too, so that both show the same.
    desktop->followOutsideRenames([](const std::string& uuid, const std::string& name) {
        zonelet::SpaceManager::shared().takeOutsideName(uuid, name);
    });

    auto entry = zonelet::runEntrySequence();
    if (!entry.delegate) return entry.exitStatus;
    // Commands come in through the event loop and are done on the main queue, after launching
    // has finished.
    zonelet::CommandServer commands(entry.delegate);
    instance.onRequest = [&runtime, &commands](platform::qt::SingleInstance::Incoming incoming) {
        runtime.queue.async([&commands, incoming = std::move(incoming)] {
            commands.receive(incoming.line.toStdString(), incoming.tooLarge, incoming.channel);
        });
    };
    runtime.queue.async([delegate = entry.delegate] { delegate->applicationDidFinishLaunching(); });
    int status = quitAsked ? 0 : QApplication::exec();
    // Quitting by menu, SIGINT or SIGTERM ends the loop: the settings still being written are
    // written before the process goes.
    runtime.defaults->flush();
    return status;
}
