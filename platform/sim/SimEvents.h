#pragma once
// Input on the simulated desktop. Posted events and the user's own input reach the event taps
// first, then the Dock; clicks, keys and pointer moves reach global monitors while another
// application is frontmost and local monitors while the program is.

#include <functional>
#include <memory>
#include <vector>

#include "platform/EventMonitors.h"
#include "platform/Events.h"
#include "platform/sim/Desktop.h"

namespace sim {

class SimEvents : public platform::Events {
public:
    explicit SimEvents(Desktop& desktop) : desktop_(desktop) {}

    void post(platform::CGEvent event, int tapLocation) override;
    std::shared_ptr<platform::EventTap> tapCreate(int location, int placement, int options,
                                                  std::uint64_t eventMask,
                                                  TapCallback callback) override;
    void tapEnable(platform::EventTap& tap, bool enable) override;
    platform::EventMonitor addGlobalMonitor(std::uint64_t mask, GlobalHandler handler) override;
    platform::EventMonitor addLocalMonitor(std::uint64_t mask, LocalHandler handler) override;
    platform::Point mouseLocation() const override { return desktop_.pointer; }

    // The user's input. A CGEvent from the hardware carries 0 in field 41.
    void deliverHardwareEvent(const platform::CGEvent& event);
    // Clicks, keys and moves: to the taps as CGEvents, then to the monitors of the frontmost side.
    void deliverInput(const platform::InputEvent& event);
    void movePointer(platform::Point p);

    // Sends a tap a tap-disabled notification (the system does so when a tap is too slow).
    void disableTaps(std::uint32_t reason);

    // While the program's menu is open, a key press that no local monitor consumed goes here.
    std::function<void(const platform::InputEvent&)> menuKeyReceiver;
    // Receives every event after the taps: the simulated Dock listens here.
    std::function<void(const platform::CGEvent&)> dockReceiver;
    // Every posted (not hardware) event, for traces; it sees events that an untrusted process
    // posts too, which go no further.
    std::function<void(const platform::CGEvent&)> postObserver;
    // The next N requests for a global (or local) monitor are refused, as the system refuses
    // one it cannot install: the caller gets an empty monitor.
    int refuseGlobalMonitors = 0;
    int refuseLocalMonitors = 0;
    std::size_t tapCount() const;  // taps that still exist
    std::size_t globalMonitorCount() const { return globals_.size(); }
    std::size_t localMonitorCount() const { return locals_.size(); }

private:
    struct Tap : platform::EventTap {
        std::uint64_t mask;
        TapCallback callback;
        bool enabled = false;
        bool isEnabled() const override { return enabled; }
    };
    void toTaps(const platform::CGEvent& event);

    Desktop& desktop_;
    std::vector<std::weak_ptr<Tap>> taps_;
    platform::EventMonitors<GlobalHandler> globals_;
    platform::EventMonitors<LocalHandler> locals_;
};

}  // namespace sim
