// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a real desktop does differently from the desktop the program was first written for. A
// backend that fills Services::features answers these; where nothing fills it, the program
// keeps its first behaviour: labels reach the other desktops through the start-up tour, and the
// hot corner raises every other label over the current one.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What the desktop does not tell the program as an event, so that the program has to look for
// it now and then. The first desktop told neither; a real desktop announces both (or has no such
// thing to announce).
struct Unannounced {
    // The system's overview of every desktop opening or closing.
    bool overviewShown = false;
    // Another display's front desktop changing (a desktop removed there), a label window moved
    // off its desktop; the labels' opacity is then also kept up on a steady tick.
    bool frontDesktops = false;
};

// A window of another program and the desktop it is on (0: it shows on every desktop).
struct DesktopWindow {
    std::uint64_t space = 0;
    std::string title;
};

class DesktopFeatures {
public:
    virtual ~DesktopFeatures() = default;
    // The window server binds a window to any desktop without that desktop being visited, so
    // every label can be bound at launch and no tour is needed.
    virtual bool bindsWindowsWithoutVisiting() const = 0;
    // The other desktops' labels cannot be seen from this one (a desktop shows only its own
    // windows, and there is no overview of all of them): the hot corner opens the program's
    // own overview instead of raising them.
    virtual bool needsOwnOverview() const = 0;
    // The window manager moves to any desktop on request, so a switch is one request to the
    // target. Stepping there desktop by desktop would read the current desktop back between the
    // steps, and a window manager that is slow to answer makes the later steps land short.
    virtual bool switchesDirectly() const { return true; }
    // The other programs' windows, bottom of the stack first.
    virtual std::vector<DesktopWindow> desktopWindows() = 0;
    // What has to be polled for here: nothing on a desktop that announces its changes.
    virtual Unannounced unannounced() const { return {}; }
    // The program's own popups (the overview) are windows the window manager gives the keyboard,
    // which close when they lose it (a click elsewhere), rather than grabbing popups: where the
    // compositor gives an X popup no keyboard and no click while one of its own windows has them.
    virtual bool popupsTakeFocus() const { return false; }
    // Whether hearing every pointer move costs the program nothing. On a real desktop each one
    // wakes the program and the pointer's place is a round trip to the server: the program then
    // follows the pointer only while something on screen reacts to it.
    virtual bool pointerMovesAreFree() const { return false; }
};

// The backend's answer, or what the first desktop left unannounced where no backend gives one.
inline Unannounced unannouncedOn(const DesktopFeatures* features) {
    return features ? features->unannounced() : Unannounced{true, true};
}

// The backend's answer; free where no backend gives one, as on the first desktop.
inline bool pointerMovesAreFreeOn(const DesktopFeatures* features) {
    return !features || features->pointerMovesAreFree();
}

}  // namespace platform
