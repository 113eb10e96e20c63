// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated desktop's ports: displays with their Spaces, the window server, the Dock, a
// trackpad, Mission Control, input, the status bar, trust, the appearance and the `log` tool,
// built on a run's runtime. The entry of the simulated desktop as X11Backend is X11's.

#include "platform/DesktopBackend.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Hardware.h"
#include "platform/sim/MissionControl.h"
#include "platform/sim/SimDock.h"
#include "platform/sim/SimEvents.h"
#include "platform/sim/SimProcesses.h"
#include "platform/sim/SimStatusBar.h"
#include "platform/sim/SimSystem.h"
#include "platform/sim/SimTrackpad.h"
#include "platform/sim/SimWindowHost.h"
#include "platform/sim/SimWindowServer.h"

namespace sim {

class SimBackend : public platform::DesktopBackend {
public:
    explicit SimBackend(platform::Runtime& runtime);
    SimBackend(const SimBackend&) = delete;
    SimBackend& operator=(const SimBackend&) = delete;

    void fill(platform::Services& services) override;

    platform::NotificationCenter workspaceCenter;
    Desktop desktop;
    SimWindowServer windowServer;
    SimScreens screens;
    SimAccessibility accessibility;
    SimEvents events;
    SimDock dock;
    SimTrackpad trackpad;
    SimAppearance appearance;
    SimWorkspace workspace;
    SimApplication application;
    SimWindowHost windowHost;
    MissionControl missionControl;
    Hardware hardware;
    SimStatusBar statusBar;
    SimProcessLauncher processes;
};

}  // namespace sim
