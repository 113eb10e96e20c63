// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An EWMH desktop's answers: a label window is bound to any desktop by the program itself (the
// window host maps it there), so no tour is needed; a desktop shows only its own windows and the
// window manager offers no overview, so the hot corner opens the program's own. The other
// programs' windows come from _NET_CLIENT_LIST_STACKING with each window's _NET_WM_DESKTOP and
// title; docks, desktops and windows that ask to be left out of pagers are skipped.

#include "platform/DesktopFeatures.h"
#include "platform/x11/X11Connection.h"

namespace platform::x11 {

class X11DesktopFeatures : public DesktopFeatures {
public:
    explicit X11DesktopFeatures(X11Connection& x) : x_(x) {}
    bool bindsWindowsWithoutVisiting() const override { return true; }
    bool needsOwnOverview() const override { return true; }
    std::vector<DesktopWindow> desktopWindows() override;
    // Through Xwayland, as the program's menu there.
    bool popupsTakeFocus() const override;

    // More windows than anyone keeps open; a longer client list is cut there.
    static constexpr std::size_t maxWindows = 1024;
    // A title longer than this many bytes is cut (at a character boundary).
    static constexpr std::size_t maxTitleBytes = 256;

private:
    X11Connection& x_;
};

}  // namespace platform::x11
