#include "HotCornerWatcher.h"

#include "AppContext.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"

namespace zonelet {

void HotCornerWatcher::start() {
    auto& s = services();
    screens_ = s.screens;
    events_ = s.events;
    mainQueue_ = s.mainQueue;
    monitor_ = events_->addGlobalMonitor(platform::nsevent::maskMouseMoved,
                                                   [this](const platform::InputEvent&) { handleMouseMoved(); });
}

bool HotCornerWatcher::isInZone(platform::Point p, const platform::Rect& f, double size) {
    return f.minX() <= p.x && p.x <= f.minX() + size && f.maxY() - size <= p.y && p.y <= f.maxY();
}

void HotCornerWatcher::handleMouseMoved() {
    auto frame = screens_->mainScreenFrame();
    if (!frame) return;
    if (!isInZone(events_->mouseLocation(), *frame, triggerZoneSize)) {
        armed_ = true;
        return;
    }
    if (armed_) entered();
}

void HotCornerWatcher::entered() {
    armed_ = false;
    // The watcher lives as long as the program; a block that outlives it (a test's teardown)
    // finds it gone and does nothing.
    std::weak_ptr<bool> weak = alive_;
    mainQueue_->async([this, weak] {
        if (weak.lock() && onApproach) onApproach();
    });
}

}  // namespace zonelet
