// The floor for an idle zonelet: a Qt program with nothing but the two timers zonelet keeps
// running at rest (the 0.3 s Mission Control poll and the 0.5 s label priming tick), precise
// as zonelet's queue driver arms its timer, and in the same phase: zonelet starts the label
// tick a few milliseconds after the poll, so the two never fall due together and every tick is
// a wake-up of its own. Started together, every third poll would share a wake-up with the tick.
// Runs until interrupted.

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    std::signal(SIGINT, [](int) { std::_Exit(0); });
    volatile unsigned long ticks = 0;
    auto start = [&app, &ticks](int ms) {
        auto* timer = new QTimer(&app);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [&ticks] { ticks = ticks + 1; });
        timer->start(ms);
    };
    start(300);
    QTimer::singleShot(5, Qt::PreciseTimer, &app, [start] { start(500); });
    return QApplication::exec();
}
