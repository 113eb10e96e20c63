#pragma once
// Calls onApproach when the pointer enters the small square zone at the top-left corner of the
// main screen: once per entry, on a later turn of the main queue than the pointer event, and not
// again until the pointer has been seen outside the zone.

#include <functional>
#include <memory>

#include "platform/Events.h"
#include "platform/Geometry.h"

namespace platform {
class MainQueue;
class Screens;
}  // namespace platform

namespace zonelet {

class HotCornerWatcher {
public:
    // Side of the square zone, in points.
    double triggerZoneSize = 5.0;
    // Read at each call, so a later assignment takes effect for later entries.
    std::function<void()> onApproach = [] {};

    // Installs the corner monitor: every pointer move, or only the corner's news where the
    // backend senses the corner itself. To be called once.
    void start();

    bool isArmed() const { return armed_; }

    // The closed zone test: the square of side `size` in the frame's top-left corner (y grows
    // upwards), every edge included. Inline, as the handler's only arithmetic.
    static bool isInZone(platform::Point p, const platform::Rect& f, double size) {
        return f.minX() <= p.x && p.x <= f.minX() + size && f.maxY() - size <= p.y && p.y <= f.maxY();
    }

    // The monitor's handler, run for every pointer movement with the pointer's position, which
    // the movement event carries. Public so that it can be timed on its own.
    void handleMouseMoved(platform::Point pointer);

private:
    // Out of line and cold, so that the common move outside the zone stays a short call.
    [[gnu::cold, gnu::noinline]] void entered();
    // The ports, taken once at start() rather than from the context per move.
    const platform::Screens* screens_ = nullptr;
    platform::MainQueue* mainQueue_ = nullptr;
    bool armed_ = true;
    // Owned here, so the handler never outlives the watcher it calls.
    platform::EventMonitor monitor_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zonelet
