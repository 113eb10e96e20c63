// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sim/SimBackend.h"

#include "platform/DesktopPorts.h"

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
    // The simulated desktop has the specified features and words: Services' own.
    platform::fill(s, {.windowServer = &windowServer, .screens = &screens, .accessibility = &accessibility,
                       .events = &events, .appearance = &appearance, .workspace = &workspace,
                       .application = &application, .windows = &windowHost, .statusBar = &statusBar});
    s.processes = &processes;
}

}  // namespace sim
