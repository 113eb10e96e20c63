/*
 * Turns a repeated look at the window list into a remembered open or closed state. start() sets
 * the timer, each tick runs poll(), and poll() posts didChange only when detect() disagrees with
 * isActive_. Both public forms of the size rule share one template.
 */
#include "MissionControlWatcher.h"

#include <vector>

#include "AppContext.h"
#include "platform/DesktopFeatures.h"
#include "platform/NotificationCenter.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"

namespace zonelet {

namespace {
// On-screen windows only, without desktop elements, relative to no window.
constexpr std::uint32_t kListOptions =
    platform::windowlist::optionOnScreenOnly | platform::windowlist::excludeDesktopElements;
}  // namespace

MissionControlWatcher& MissionControlWatcher::shared() {
    return AppContext::current().shared<MissionControlWatcher>();
}

void MissionControlWatcher::start() {
    if (timer_.isActive() || !platform::unannouncedOn(services().features).overviewShown) return;
    // The callback holds only a weak pointer, so a tick that comes after the watcher is destroyed
    // finds it empty and never touches `this`.
    std::weak_ptr<bool> weak = alive_;
    timer_ = services().mainQueue->scheduleRepeating(0, pollInterval, [this, weak] {
        if (weak.lock()) poll();
    });
}

void MissionControlWatcher::poll() {
    bool open = detect();
    if (open == isActive_) return;
    // Stored before the post, so an observer that asks isActive() gets the new state.
    isActive_ = open;
    logLine(open ? "Mission Control opened" : "Mission Control closed");
    services().notificationCenter->post(didChange);
}

bool MissionControlWatcher::detect() {
    auto& s = services();
    // Without either service nothing can be measured, which counts as closed.
    if (!s.windowServer || !s.screens) return false;
    return dockCoversAScreen(s.windowServer->copyWindowListInfo(kListOptions, 0), *s.screens);
}

namespace {

// The rule over anything with a width and a height: screen sizes, or the frames as the screens
// port gives them, which need no copy into sizes first.
template <class Screen>
bool coversOne(const std::optional<platform::WindowList>& windowList, std::span<const Screen> screens) {
    using W = MissionControlWatcher;
    if (!windowList || screens.empty()) return false;
    for (auto& window : *windowList) {
        if (!window.ownerName || !window.bounds || *window.ownerName != W::ownerName) continue;
        double width = window.bounds->width;
        double height = window.bounds->height;
        // Both limits must be met on the same screen: one of 1440 x 900 needs a window of at least
        // 1296 x 720.
        for (auto& screen : screens)
            if (width >= W::widthFraction * screen.width && height >= W::heightFraction * screen.height)
                return true;
    }
    return false;
}

}  // namespace

bool MissionControlWatcher::dockCoversAScreen(const std::optional<platform::WindowList>& windowList,
                                              const platform::Screens& screens) {
    return coversOne<platform::Rect>(windowList, screens.currentScreenFrames());
}

bool MissionControlWatcher::dockCoversAScreen(const std::optional<platform::WindowList>& windowList,
                                              std::span<const platform::Size> screenSizes) {
    return coversOne(windowList, screenSizes);
}

}  // namespace zonelet
