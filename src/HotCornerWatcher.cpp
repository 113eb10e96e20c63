#include "HotCornerWatcher.h"

#include "AppContext.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"

namespace zonelet {

void HotCornerWatcher::start() {
    monitor_ = services().events->addGlobalMonitor(platform::nsevent::maskMouseMoved,
                                                   [this](const platform::InputEvent&) { handleMouseMoved(); });
}

bool HotCornerWatcher::isInZone(platform::Point p, const platform::Rect& f, double size) {
    return f.minX() <= p.x && p.x <= f.minX() + size && f.maxY() - size <= p.y && p.y <= f.maxY();
}

void HotCornerWatcher::handleMouseMoved() {
    auto& s = services();
    auto frame = s.screens->mainScreenFrame();
    if (!frame) return;
    if (!isInZone(s.events->mouseLocation(), *frame, triggerZoneSize)) {
        armed_ = true;
        return;
    }
    if (!armed_) return;
    armed_ = false;
    // The watcher lives as long as the program; a block that outlives it (a test's teardown)
    // finds it gone and does nothing.
    std::weak_ptr<bool> weak = alive_;
    s.mainQueue->async([this, weak] {
        if (weak.lock() && onApproach) onApproach();
    });
}

}  // namespace zonelet
