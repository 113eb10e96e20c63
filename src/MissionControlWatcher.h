#pragma once
// Knows whether Mission Control is open. Nothing announces it, so the watcher polls the
// on-screen window list: Mission Control is open while the Dock shows a window that nearly
// covers a whole screen. Every change is logged and announced on the default centre.

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/Geometry.h"
#include "platform/MainQueue.h"
#include "platform/WindowServer.h"

namespace platform {
class Screens;
}

namespace zonelet {

class MissionControlWatcher {
public:
    static constexpr std::string_view didChange = "MissionControlWatcherDidChange";
    static constexpr double pollInterval = 0.3;
    static constexpr double widthFraction = 0.9;
    static constexpr double heightFraction = 0.8;
    static constexpr std::string_view ownerName = "Dock";

    static MissionControlWatcher& shared();

    // Polls at once and then every 0.3 s for the life of the program; a second call does nothing.
    // A desktop with no such overview to look for (DesktopFeatures::unannounced) is not polled:
    // the overview stays closed there.
    void start();
    // Whether Mission Control was open at the last poll.
    bool isActive() const { return isActive_; }
    bool isPolling() const { return timer_.isActive(); }

    // The detection rule on a window list and the screens' sizes: some Dock window is at least
    // 0.9 of the width and 0.8 of the height of some screen. Only sizes count, not positions.
    // An unreadable list, or no screens, counts as closed; windows without an owner name or
    // bounds are skipped.
    static bool dockCoversAScreen(const std::optional<platform::WindowList>& windowList,
                                  std::span<const platform::Size> screenSizes);
    // The same with the screens asked once, as each poll does.
    static bool dockCoversAScreen(const std::optional<platform::WindowList>& windowList,
                                  const platform::Screens& screens);

private:
    void poll();
    static bool detect();

    bool isActive_ = false;
    platform::Timer timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zonelet
