/*
 * Carries simulated events to event taps, the Dock and the program's monitors. Posted and hardware
 * events go to the taps and then to the Dock; input from deliverInput() goes to the taps and then
 * to either the local or the global monitors. Taps are held weakly, so one stays registered only
 * while its creator keeps it. Trust is checked when posting and when creating a tap, not for
 * hardware input.
 */
#include "platform/sim/SimEvents.h"

#include <algorithm>

namespace sim {

using platform::CGEvent;

void SimEvents::toTaps(const CGEvent& event) {
    // A callback may create a tap and so grow taps_, which would invalidate the iterators; the
    // loop walks a copy, and a new tap first hears the next event.
    auto taps = taps_;
    for (auto& weak : taps)
        if (auto tap = weak.lock(); tap && tap->enabled) {
            // Type 10 is wanted when bit 10 of the mask is set. Types from 64 up have no bit, and
            // shifting that far is undefined, so every enabled tap gets them.
            bool wanted = event.type >= 64 || (tap->mask >> event.type) & 1;
            if (wanted) tap->callback(event.type, event);
        }
    std::erase_if(taps_, [](auto& w) { return w.expired(); });
}

void SimEvents::post(CGEvent event, int tapLocation) {
    (void)tapLocation;  // every location lands at the session level here
    event.setIntegerValueField(platform::cgevent::fieldSourceProcessID, desktop_.processID);
    // The observer comes before the trust check, so it also sees events that are then dropped.
    if (postObserver) postObserver(event);
    // The system drops synthesized input from a process it does not trust.
    if (!desktop_.trusted) return;
    toTaps(event);
    if (dockReceiver) dockReceiver(event);
}

void SimEvents::deliverHardwareEvent(const CGEvent& event) {
    CGEvent e = event;
    e.setIntegerValueField(platform::cgevent::fieldSourceProcessID, 0);
    toTaps(e);
    if (dockReceiver) dockReceiver(e);
}

std::shared_ptr<platform::EventTap> SimEvents::tapCreate(int, int, int, std::uint64_t eventMask,
                                                         TapCallback callback) {
    if (!desktop_.trusted) return nullptr;
    auto tap = std::make_shared<Tap>();
    tap->mask = eventMask;
    tap->callback = std::move(callback);
    taps_.push_back(tap);
    return tap;
}

std::size_t SimEvents::tapCount() const {
    return static_cast<std::size_t>(
        std::count_if(taps_.begin(), taps_.end(), [](auto& w) { return !w.expired(); }));
}

void SimEvents::tapEnable(platform::EventTap& tap, bool enable) {
    static_cast<Tap&>(tap).enabled = enable;
}

void SimEvents::disableTaps(std::uint32_t reason) {
    auto taps = taps_;
    for (auto& weak : taps)
        if (auto tap = weak.lock(); tap && tap->enabled) {
            // Cleared before the callback, so that a callback which enables its tap again has the
            // last word. The mask is not consulted here.
            tap->enabled = false;
            tap->callback(reason, CGEvent{reason, {}});
        }
}

platform::EventMonitor SimEvents::addGlobalMonitor(std::uint64_t mask, GlobalHandler handler) {
    // Each refusal uses up one count: with 2 set, the next two calls return an empty monitor and
    // the third registers.
    if (refuseGlobalMonitors > 0) {
        --refuseGlobalMonitors;
        return {};
    }
    int id = globals_.add(mask, std::move(handler));
    return platform::EventMonitor([this, id] { globals_.remove(id); });
}

platform::EventMonitor SimEvents::addLocalMonitor(std::uint64_t mask, LocalHandler handler) {
    if (refuseLocalMonitors > 0) {
        --refuseLocalMonitors;
        return {};
    }
    int id = locals_.add(mask, std::move(handler));
    return platform::EventMonitor([this, id] { locals_.remove(id); });
}

void SimEvents::deliverInput(const platform::InputEvent& event) {
    CGEvent cg;
    cg.type = static_cast<std::uint32_t>(event.type);
    cg.setIntegerValueField(platform::cgevent::fieldSourceProcessID, 0);
    toTaps(cg);
    auto bit = platform::nsevent::maskFor(event.type);
    if (desktop_.programFrontmost || desktop_.programMenuOpen) {
        // Local monitors in turn; one that consumes the event stops it.
        std::optional<platform::InputEvent> current = event;
        // Each handler gets what the one before returned, so the walk has to stop at an empty
        // result before it is dereferenced.
        locals_.each(bit, [&](const LocalHandler& handler) {
            current = handler(*current);
            return current.has_value();
        });
        if (current && event.type == platform::nsevent::keyDown && desktop_.programMenuOpen &&
            menuKeyReceiver)
            menuKeyReceiver(*current);
    } else {
        globals_.each(bit, [&](const GlobalHandler& handler) {
            handler(event);
            return true;
        });
    }
}

void SimEvents::movePointer(platform::Point p) {
    // Set before delivery, so handlers that read the desktop's pointer find the new position.
    desktop_.pointer = p;
    deliverInput({platform::nsevent::mouseMoved, p, 0, {}});
}

}  // namespace sim
