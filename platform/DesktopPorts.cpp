// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesktopPorts.h"

namespace platform {

namespace {
// Merges a backend's ports into the services slot by slot, a null port leaving its slot untouched.
template <class Port>
void put(Port*& slot, Port* port) {
    if (port) slot = port;
}
}  // namespace

// A port added to DesktopPorts needs its own line here, or it never reaches the services.
void fill(Services& s, const DesktopPorts& p) {
    put(s.windowServer, p.windowServer);
    put(s.screens, p.screens);
    put(s.accessibility, p.accessibility);
    put(s.events, p.events);
    put(s.appearance, p.appearance);
    put(s.workspace, p.workspace);
    put(s.application, p.application);
    put(s.windows, p.windows);
    put(s.statusBar, p.statusBar);
    put(s.features, p.features);
    put(s.words, p.words);
}

}  // namespace platform
