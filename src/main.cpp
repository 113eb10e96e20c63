// The process entry: the program on the simulated desktop (one 1440 x 900 display with four
// desktops), in Qt's event loop on the real clock.

#include <QApplication>
#include <csignal>

#include "AppContext.h"
#include "AppDelegate.h"
#include "platform/qt/QtMainQueueDriver.h"
#include "platform/sim/World.h"

namespace {
void quitOnSignal(int) { QCoreApplication::quit(); }
}  // namespace

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    platform::qt::RealClock clock;
    sim::WorldOptions options;
    options.realClock = &clock;
    options.echoLog = true;
    options.defaultsDirectory = platform::FileDefaults::standardDirectory();
    sim::World world(options);
    world.desktop.addDisplay("Built-in Display", 1440, 900);
    for (int i = 0; i < 4; ++i) world.desktop.addSpace(0);

    auto services = world.services();
    for (int i = 0; i < argc; ++i) services.arguments.emplace_back(argv[i]);
    zonelet::AppContext context(services);

    platform::qt::QtMainQueueDriver driver(world.queue);
    world.application.onTerminate = [](int status) { QCoreApplication::exit(status); };

    auto entry = zonelet::runEntrySequence();
    if (!entry.delegate) return entry.exitStatus;
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);
    world.queue.async([delegate = entry.delegate] { delegate->applicationDidFinishLaunching(); });
    return QApplication::exec();
}
