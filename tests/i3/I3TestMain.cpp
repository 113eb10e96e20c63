// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry of the i3 backend's own checks: a Qt application for the socket notifiers, on the
// offscreen platform.

#include <QGuiApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/qt/MessageFilter.h"
#include "platform/qt/RuntimeDirectory.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::qt::RuntimeDirectory runtimeDirectory;
    platform::qt::installOffscreenMessageFilter();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
