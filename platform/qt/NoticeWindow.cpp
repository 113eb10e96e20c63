// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/NoticeWindow.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

namespace platform::qt {

// Shows a warning box that closes itself after a while, but only on a platform that puts windows
// on a screen. showNotice blocks until the box is closed.
bool canShowWindows() {
    auto platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != "offscreen" && platform != "minimal";
}

void showNotice(const std::string& headline, const std::string& details, double seconds) {
    if (!canShowWindows()) return;
    QMessageBox box(QMessageBox::Warning, "Zonelet", QString::fromStdString(headline), QMessageBox::Ok);
    box.setInformativeText(QString::fromStdString(details));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With the box as context, the timer's call is dropped if the user closes it first.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &box, &QMessageBox::accept);
    box.exec();
}

}  // namespace platform::qt
