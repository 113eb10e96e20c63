// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinDesktopFeatures.h"

#include <algorithm>

#include "platform/x11/X11WindowServer.h"

namespace platform::kwin {

// Translates each window's Space from X11's numbering to KWin's, keeping the list's order. The
// Space is matched to a desktop by position, then replaced with what spaceOf gives for that
// desktop's id.
std::vector<DesktopWindow> onKWinDesktops(
    std::vector<DesktopWindow> windows, const std::vector<KWinDesktop>& desktops,
    const std::function<std::uint64_t(const std::string&)>& spaceOf) {
    std::vector<DesktopWindow> out;
    out.reserve(windows.size());
    for (auto& w : windows) {
        // Space 0 means every desktop, so there is nothing to translate.
        if (w.space == 0) {
            out.push_back(std::move(w));
            continue;
        }
        auto at = std::find_if(desktops.begin(), desktops.end(), [&](const KWinDesktop& d) {
            return x11::X11WindowServer::spaceID(d.position) == w.space;
        });
        if (at == desktops.end()) continue;
        w.space = spaceOf(at->id);
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace platform::kwin
