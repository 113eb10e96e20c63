#include "HotCornerWatcher.h"

#include "AppContext.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"

namespace zonelet {

void HotCornerWatcher::start() {
    auto& s = services();
    screens_ = s.screens;
    mainQueue_ = s.mainQueue;
    // A movement event's location is where the pointer is as it is delivered, on every backend.
    monitor_ = s.events->addCornerMonitor([this](const platform::InputEvent& e) { handleMouseMoved(e.location); });
}

void HotCornerWatcher::handleMouseMoved(platform::Point pointer) {
    // Kept by the port between changes to the screens, so a move costs no query.
    auto& frame = screens_->currentMainScreenFrame();
    if (!frame) return;
    if (!isInZone(pointer, *frame, triggerZoneSize)) {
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
