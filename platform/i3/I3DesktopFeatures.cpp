// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/i3/I3DesktopFeatures.h"

#include "platform/qt/QtMenuPresenter.h"

namespace platform::i3 {

// Lists the window manager's tree windows by matching their workspace names against the spaces of
// the current layout, so a window whose workspace is on no display drops out; popup focus follows
// the menu presenter's window kind.
std::vector<DesktopWindow> I3DesktopFeatures::desktopWindows() {
    std::vector<DesktopWindow> out;
    auto& layout = server_.layout();
    for (auto& w : server_.treeWindows()) {
        for (auto& d : layout.displays)
            for (auto& s : d.spaces)
                if (s.name == w.workspace) out.push_back({s.id, w.title});
    }
    return out;
}

bool I3DesktopFeatures::popupsTakeFocus() const {
    return qt::QtMenuPresenter::desktopWindowKind() == qt::QtMenuPresenter::WindowKind::focused;
}

}  // namespace platform::i3
