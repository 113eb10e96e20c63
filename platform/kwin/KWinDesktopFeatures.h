// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KWin's answers: its desktops are announced over D-Bus and its windows' moves on its X server,
// so nothing is polled; a label is bound to its desktop by the program itself (the layer-shell
// host shows it, or the X11 host maps it, on its desktop), so no tour flips KWin's desktops at
// start. A desktop shows only its own windows and KWin offers the program no overview to open,
// so the hot corner opens the program's own; its tiles list the windows KWin's X server knows
// (on Wayland: the X programs), each on the KWin desktop at the position EWMH gives it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/DesktopFeatures.h"
#include "platform/kwin/KWinDesktops.h"
#include "platform/x11/X11DesktopFeatures.h"

namespace platform::kwin {

// The windows of an EWMH window list (their Spaces those of X11 desktop positions) on KWin's
// desktops: each on the Space `spaceOf` gives the KWin desktop at that position, a window on
// every desktop staying there; a window on a position KWin does not list (yet) is left out.
std::vector<DesktopWindow> onKWinDesktops(
    std::vector<DesktopWindow> windows, const std::vector<KWinDesktop>& desktops,
    const std::function<std::uint64_t(const std::string&)>& spaceOf);

class KWinDesktopFeatures : public DesktopFeatures {
public:
    KWinDesktopFeatures(x11::X11Connection& x, const KWinDesktops& desktops,
                        std::function<std::uint64_t(const std::string&)> spaceOf)
        : x11_(x), desktops_(desktops), spaceOf_(std::move(spaceOf)) {}
    bool bindsWindowsWithoutVisiting() const override { return true; }
    bool needsOwnOverview() const override { return true; }
    std::vector<DesktopWindow> desktopWindows() override {
        return onKWinDesktops(x11_.desktopWindows(), desktops_.desktops(), spaceOf_);
    }
    // On Wayland, through Xwayland, as the program's menu there.
    bool popupsTakeFocus() const override { return x11_.popupsTakeFocus(); }

private:
    x11::X11DesktopFeatures x11_;
    const KWinDesktops& desktops_;
    std::function<std::uint64_t(const std::string&)> spaceOf_;
};

}  // namespace platform::kwin
