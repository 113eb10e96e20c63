// The floor for an idle zonelet: a Qt program with nothing but the two timers zonelet keeps
// running at rest (the 0.3 s Mission Control poll and the 0.5 s label priming tick), precise
// repeating Qt timers as zonelet's queue driver keeps them. Zonelet starts the label tick a
// millisecond or two after the poll; where the two meet, every 1.5 s, they share a wake-up only
// when the poll wakes late enough to find both due. Here they are 5 ms apart, so every tick is a
// wake-up of its own: zonelet's worst case. Runs until interrupted.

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
