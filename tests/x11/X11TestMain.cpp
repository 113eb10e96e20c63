// The contract suite's entry. On a private X desktop (scripts/x11-desktop exports
// ZONELET_X11_DESKTOP) Qt runs on xcb and the X11 cases run; anywhere else Qt draws offscreen
// and they skip, so a plain test run never touches a user's real desktop.

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "X11Desk.h"
#include "platform/qt/MessageFilter.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (x11test::privateDesktop())
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    else
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::qt::installOffscreenMessageFilter();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
