#pragma once
// Calls onApproach when the pointer enters the small square zone at the top-left corner of the
// main screen: once per entry, on a later turn of the main queue than the pointer event, and not
// again until the pointer has been seen outside the zone.

#include <functional>
#include <memory>

#include "platform/Events.h"
#include "platform/Geometry.h"

namespace zonelet {

class HotCornerWatcher {
public:
    // Side of the square zone, in points.
    double triggerZoneSize = 5.0;
    // Read at each call, so a later assignment takes effect for later entries.
    std::function<void()> onApproach = [] {};

    // Installs the global pointer-movement monitor. To be called once.
    void start();

    bool isArmed() const { return armed_; }

    // The closed zone test: the left `size` points and the top `size` points of the frame,
    // every edge included.
    static bool isInZone(platform::Point p, const platform::Rect& mainScreen, double size);

    // The monitor's handler, run for every pointer movement. Public so that it can be timed on
    // its own.
    void handleMouseMoved();

private:

    bool armed_ = true;
    // Owned here, so the handler never outlives the watcher it calls.
    platform::EventMonitor monitor_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zonelet
