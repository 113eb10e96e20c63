// Test entry: widgets render with Qt's offscreen platform, so no display is needed.

#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/Fonts.h"
#include "platform/qt/MessageFilter.h"
#include "platform/qt/RuntimeDirectory.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::qt::RuntimeDirectory runtimeDirectory;
    platform::qt::installOffscreenMessageFilter();
    QApplication app(argc, argv);
    // Tests run on the simulated desktop, whose system font is Inter when installed.
    platform::setSystemFontFamily("Inter");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
