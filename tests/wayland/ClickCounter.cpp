// SPDX-License-Identifier: GPL-3.0-or-later
// A plain window for the end-to-end checks on Wayland compositors: maximized, it fills the screen in one
// colour and prints "READY" once shown and "CLICK x y" (screen coordinates) for every press, so a
// script can tell whether a click went through the program's label to the window below. It prints
// "FOCUS in" and "FOCUS out" as it gets and loses the keyboard: a script that opens another
// window waits for "out" before typing there, since the compositor moves the keyboard some time
// after it activated the other window.
//   zonelet_click_counter [seconds to live, default 60]

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Counter : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0, 0, 255));
        if (!ready_) {
            ready_ = true;
            QTimer::singleShot(200, [] {
                std::printf("READY\n");
                std::fflush(stdout);
            });
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        auto p = event->globalPosition().toPoint();
        std::printf("CLICK %d %d\n", p.x(), p.y());
        std::fflush(stdout);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange) {
            std::printf("FOCUS %s\n", isActiveWindow() ? "in" : "out");
            std::fflush(stdout);
        }
        QWidget::changeEvent(event);
    }

private:
    bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    Counter window;
    window.setWindowTitle("click counter");
    // Maximized, not full screen: mutter keeps a full-screen window above every X window.
    window.showMaximized();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
