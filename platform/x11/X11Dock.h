#pragma once
// A virtual Dock: X11 has no trackpad Dock gesture, but the Dock-swipe events a program posts
// come here and move to the neighbouring desktop by the Dock's own rules.

#include "platform/DockSwitcher.h"
#include "platform/x11/X11WindowServer.h"

namespace platform::x11 {

class X11Dock : public DockSwitcher {
public:
    X11Dock(MainQueue& queue, X11WindowServer& server) : DockSwitcher(queue), server_(server) {}

protected:
    std::uint64_t currentDesktop() const override {
        auto index = server_.currentIndex();
        return index ? X11WindowServer::spaceID(*index) : 0;
    }
    std::optional<std::uint64_t> neighbour(std::uint64_t from, bool towardsNext) const override {
        auto index = server_.indexOf(from);
        if (!index) return std::nullopt;
        if (towardsNext) {
            if (*index + 1 >= server_.desktopCount()) return std::nullopt;
            return X11WindowServer::spaceID(*index + 1);
        }
        if (*index == 0) return std::nullopt;
        return X11WindowServer::spaceID(*index - 1);
    }
    void moveTo(std::uint64_t desktop) override {
        if (auto index = server_.indexOf(desktop)) server_.switchTo(*index);
    }

private:
    X11WindowServer& server_;
};

}  // namespace platform::x11
