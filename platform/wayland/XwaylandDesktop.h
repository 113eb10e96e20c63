// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The X11 backend on a Wayland compositor's Xwayland without a layer shell (mutter): Xwayland
// does not see the pointer over Wayland windows, so an X window at the hot corner takes the
// pointer there and the compositor hands it to Xwayland. When the pointer leaves that window,
// Xwayland's pointer stays at the corner: the events then tell the program that it left.

#include <memory>
#include <optional>

#include "platform/DesktopBackend.h"
#include "platform/wayland/CornerSensor.h"

namespace platform::wayland {

class XwaylandCornerDesktop : public DesktopBackend {
public:
    explicit XwaylandCornerDesktop(std::unique_ptr<DesktopBackend> x11) : x11_(std::move(x11)) {}
    // The X11 backend's ports, with its events in the sensor's hands.
    void fill(Services& services) override;
    void publishChosenNames(const std::map<std::string, std::string, std::less<>>& names) override {
        x11_->publishChosenNames(names);
    }
    void followOutsideRenames(std::function<void(const std::string&, const std::string&)> renamed) override {
        x11_->followOutsideRenames(std::move(renamed));
    }
    XCornerSensor& sensor() { return sensor_; }

private:
    std::unique_ptr<DesktopBackend> x11_;
    std::optional<SensedEvents> events_;
    // Last, so that it goes first: its callbacks speak to the events.
    XCornerSensor sensor_;
};

// `x11` as it is where the process is not on Wayland or the compositor has a layer shell (whose
// own sensor serves instead); else `x11` with the corner window beside it.
std::unique_ptr<DesktopBackend> withXwaylandCorner(std::unique_ptr<DesktopBackend> x11);

}  // namespace platform::wayland
