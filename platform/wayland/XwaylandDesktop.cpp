// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/XwaylandDesktop.h"

#include <cstdlib>

#include "platform/wayland/CornerSensor.h"
#include "platform/wayland/WaylandConnection.h"

namespace platform::wayland {

namespace {

class WithCornerWindow : public DesktopBackend {
public:
    explicit WithCornerWindow(std::unique_ptr<DesktopBackend> x11) : x11_(std::move(x11)) {}
    void fill(Services& services) override { x11_->fill(services); }
    void publishChosenNames(const std::map<std::string, std::string, std::less<>>& names) override {
        x11_->publishChosenNames(names);
    }
    void followOutsideRenames(std::function<void(const std::string&, const std::string&)> renamed) override {
        x11_->followOutsideRenames(std::move(renamed));
    }

private:
    std::unique_ptr<DesktopBackend> x11_;
    XCornerSensor cornerSensor_;
};

}  // namespace

std::unique_ptr<DesktopBackend> withXwaylandCorner(std::unique_ptr<DesktopBackend> x11) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!x11 || !display || !*display || WaylandConnection::open()) return x11;
    return std::make_unique<WithCornerWindow>(std::move(x11));
}

}  // namespace platform::wayland
