// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What i3 and sway do differently: a label is bound to its workspace by the program itself (the
// window host maps it there), so no tour is needed, which on i3 and sway would also make and
// delete the workspaces it passes; there is no overview of the workspaces, so the hot corner
// opens the program's own. The other programs' windows come from get_tree, each with the Space
// of its workspace (windows in the scratchpad or on no output are left out).

#include "platform/DesktopFeatures.h"
#include "platform/i3/I3WindowServer.h"

namespace platform::i3 {

class I3DesktopFeatures : public DesktopFeatures {
public:
    explicit I3DesktopFeatures(I3WindowServer& server) : server_(server) {}
    bool bindsWindowsWithoutVisiting() const override { return true; }
    bool needsOwnOverview() const override { return true; }
    std::vector<DesktopWindow> desktopWindows() override;
    // On sway through Xwayland, as the program's menu there.
    bool popupsTakeFocus() const override;

private:
    I3WindowServer& server_;
};

}  // namespace platform::i3
