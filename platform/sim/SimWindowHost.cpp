/*
 * Mirrors the program's windows into the desktop's window records. attach creates a record and
 * returns its number, changed copies one property at a time into it, and detach removes it. That
 * number links the two sides, and the map holds plain pointers, so a window must be detached
 * before it is destroyed.
 */
#include "platform/sim/SimWindowHost.h"

namespace sim {

int SimWindowHost::attach(platform::Window& window) {
    auto& w = desktop_.createWindow(ownerName_, window.frame(), window.level());
    w.alpha = window.alphaValue();
    w.allSpaces = window.joinsAllSpaces();
    windows_[w.number] = &window;
    return w.number;
}

void SimWindowHost::detach(platform::Window& window) {
    windows_.erase(window.windowNumber());
    desktop_.destroyWindow(window.windowNumber());
}

void SimWindowHost::changed(platform::Window& window, Change what) {
    auto* w = desktop_.findWindow(window.windowNumber());
    // A window without a record is ignored, and no change is announced.
    if (!w) return;
    switch (what) {
        case Change::frame: w->bounds = window.frame(); break;
        case Change::alpha: w->alpha = window.alphaValue(); break;
        case Change::level: w->layer = window.level(); break;
        case Change::behavior: w->allSpaces = window.joinsAllSpaces(); break;
        case Change::order:
            if (window.isVisible() && !w->onScreen) {
                w->onScreen = true;
                // The active Space is only a default: Spaces assigned while the window was off
                // screen are kept. An active Space of 0 counts as none and leaves the set empty.
                if (!w->allSpaces && w->spaces.empty()) {
                    if (auto active = desktop_.activeSpace()) w->spaces.insert(active);
                }
            } else if (!window.isVisible()) {
                w->onScreen = false;
                // Forgetting the Spaces makes the next ordering front use whichever Space is
                // active then.
                w->spaces.clear();
            }
            break;
        case Change::content:
        case Change::attributes: return;  // nothing the window server keeps
    }
    if (desktop_.onChange) desktop_.onChange();
}

platform::Window* SimWindowHost::window(int number) const {
    auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : it->second;
}

std::vector<platform::Window*> SimWindowHost::windows() const {
    std::vector<platform::Window*> out;
    for (auto& [n, w] : windows_) out.push_back(w);
    return out;
}

}  // namespace sim
