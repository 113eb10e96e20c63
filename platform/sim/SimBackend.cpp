// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sim/SimBackend.h"

namespace sim {

SimBackend::SimBackend(platform::Runtime& runtime)
    : desktop(runtime.queue, workspaceCenter),
      windowServer(desktop),
      screens(desktop),
      accessibility(desktop),
      events(desktop),
      dock(desktop),
      trackpad(desktop, events),
      appearance(desktop, runtime.distributedCenter),
      workspace(workspaceCenter),
      application(desktop),
      windowHost(desktop, platform::kProgramProcessName),
      missionControl(desktop),
      hardware(desktop, runtime.defaultCenter, missionControl),
      statusBar(desktop, events, screens.menuBarHeight()),
      processes(runtime.log) {
    events.dockReceiver = [this](const platform::CGEvent& e) { dock.receive(e); };
    // Tests and scenarios read what was posted; a long run on the real clock keeps nothing.
    workspaceCenter.setRecording(!runtime.realClock_);
}

void SimBackend::fill(platform::Services& s) {
    s.windowServer = &windowServer;
    s.screens = &screens;
    s.accessibility = &accessibility;
    s.events = &events;
    s.appearance = &appearance;
    s.workspace = &workspace;
    s.application = &application;
    s.windows = &windowHost;
    s.statusBar = &statusBar;
    s.processes = &processes;
}

}  // namespace sim
