#pragma once
// What the fuzz targets share: an offscreen Qt application for the ones that build windows, and
// a check that ends the run with a message, so libFuzzer keeps the input that broke it.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/MessageFilter.h"
#include "platform/qt/RuntimeDirectory.h"

namespace fuzzing {

inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void startQt() {
    static int argc = 1;
    static char name[] = "zonelet-fuzz";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::qt::RuntimeDirectory runtimeDirectory;
    platform::qt::installOffscreenMessageFilter();
    // Kept to the end of the process: destroyed among the exit handlers, after Qt's own global
    // data, the application's input devices crash in their destructors.
    static auto* app = new QApplication(argc, argv);
    (void)app;
}

}  // namespace fuzzing
