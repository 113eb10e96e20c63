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
    // The other programs' windows, bottom of the stack first.
    virtual std::vector<DesktopWindow> desktopWindows() = 0;
};

}  // namespace platform
