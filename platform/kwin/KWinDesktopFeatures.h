// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KWin's answers: its desktops are announced over D-Bus and its windows' moves on its X server,
// so nothing is polled; a label is bound to its desktop by the program itself (the layer-shell
// host shows it, or the X11 host maps it, on its desktop), so no tour flips KWin's desktops at
// start; the hot corner raises the labels as on the first desktop (show-all), and there is no
// window list of the program's own here.

#include "platform/DesktopFeatures.h"
#include "platform/qt/QtMenuPresenter.h"

namespace platform::kwin {

class KWinDesktopFeatures : public DesktopFeatures {
public:
    bool bindsWindowsWithoutVisiting() const override { return true; }
    bool needsOwnOverview() const override { return false; }
    std::vector<DesktopWindow> desktopWindows() override { return {}; }
    // On Wayland, through Xwayland, as the program's menu there.
    bool popupsTakeFocus() const override {
        return qt::QtMenuPresenter::desktopWindowKind() == qt::QtMenuPresenter::WindowKind::focused;
    }
};

}  // namespace platform::kwin
