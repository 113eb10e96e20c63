// The process entry: the program on the simulated desktop (one 1440 x 900 display with four
// desktops), in Qt's event loop on the real clock, until interrupted.

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdlib>

#include "AppContext.h"
#include "AppDelegate.h"
#include "platform/BackgroundQueue.h"
#include "platform/Fonts.h"
#include "platform/qt/QtMainQueueDriver.h"
#include "platform/qt/QtMenuPresenter.h"
#include "platform/qt/MessageFilter.h"
#include "platform/qt/RuntimeDirectory.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/sim/World.h"

namespace {
// A signal handler may only do async-signal-safe work: it writes a byte that the event loop
// reads and then quits.
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    char byte = 1;
    [[maybe_unused]] auto written = ::write(g_signalPipe[1], &byte, 1);
}

void quitOnSignals(QObject* parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        [[maybe_unused]] auto got = ::read(g_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}
}  // namespace

int main(int argc, char** argv) {
    platform::qt::RuntimeDirectory runtimeDirectory;
    platform::qt::installOffscreenMessageFilter();
    // Without a display (a server, a CI run) the program draws offscreen by itself.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qtApp(argc, argv);
    // The simulated desktop has no font of its own: Inter stands in for a desktop's, when installed.
    platform::setSystemFontFamily("Inter");
    platform::qt::RealClock clock;
    sim::WorldOptions options;
    options.realClock = &clock;
    options.echoLog = true;
    options.defaultsDirectory = platform::FileDefaults::standardDirectory();
    sim::World world(options);
    world.desktop.addDisplay("Built-in Display", 1440, 900);
    for (int i = 0; i < 4; ++i) world.desktop.addSpace(0);

    // The real clipboard and real worker threads; they go before the world's main queue does.
    platform::qt::QtPasteboard pasteboard;
    platform::ThreadBackgroundQueue background;

    auto services = world.services();
    services.pasteboard = &pasteboard;
    services.background = &background;
    for (int i = 0; i < argc; ++i) services.arguments.emplace_back(argv[i]);
    zonelet::AppContext context(services);

    platform::qt::QtMainQueueDriver driver(world.queue);
    // The status item's menu opens as a real popup window.
    world.statusBar.setPresenter(std::make_unique<platform::qt::QtMenuPresenter>(world.appearance));
    world.application.onTerminate = [](int status) { QCoreApplication::exit(status); };

    auto entry = zonelet::runEntrySequence();
    if (!entry.delegate) return entry.exitStatus;
    quitOnSignals(&qtApp);
    world.queue.async([delegate = entry.delegate] { delegate->applicationDidFinishLaunching(); });
    return QApplication::exec();
}
