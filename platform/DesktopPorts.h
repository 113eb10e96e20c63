// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ports a desktop backend provides. Each backend names its own here; putting them into the
// run's Services is done in one place.

#include "platform/Services.h"

namespace platform {

struct DesktopPorts {
    WindowServer* windowServer = nullptr;
    Screens* screens = nullptr;
    Accessibility* accessibility = nullptr;
    Events* events = nullptr;
    Appearance* appearance = nullptr;
    Workspace* workspace = nullptr;
    Application* application = nullptr;
    WindowHost* windows = nullptr;
    StatusBar* statusBar = nullptr;
    DesktopFeatures* features = nullptr;
    const DesktopWords* words = nullptr;
};

// Puts the ports given into `services`; where a port is null, the one there stays.
void fill(Services& services, const DesktopPorts& ports);

}  // namespace platform
