// SPDX-License-Identifier: GPL-3.0-or-later
// The KWin suite's entry: Qt draws offscreen; the session bus is the private one the test was
// started on (dbus-run-session), with KWin's stand-in or, under scripts/kwin-desktop, KWin.

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/qt/MessageFilter.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::qt::installOffscreenMessageFilter();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
