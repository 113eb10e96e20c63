#include "MissionControlWatcher.h"

#include "AppContext.h"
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
    if (timer_.isActive()) return;
    std::weak_ptr<bool> weak = alive_;
    timer_ = services().mainQueue->scheduleRepeating(0, pollInterval, [this, weak] {
        if (weak.lock()) poll();
    });
}

void MissionControlWatcher::poll() {
    bool open = detect();
    if (open == isActive_) return;
    isActive_ = open;
    logLine(open ? "Mission Control opened" : "Mission Control closed");
    services().notificationCenter->post(didChange);
}

bool MissionControlWatcher::detect() {
    auto& s = services();
    if (!s.windowServer || !s.screens) return false;
    auto list = s.windowServer->copyWindowListInfo(kListOptions, 0);
    std::vector<platform::Size> sizes;
    for (auto& frame : s.screens->screenFrames()) sizes.push_back({frame.width, frame.height});
    return dockCoversAScreen(list, sizes);
}

bool MissionControlWatcher::dockCoversAScreen(const platform::Value& windowList,
                                              const std::vector<platform::Size>& screenSizes) {
    if (!windowList.isArrayOfDictionaries() || screenSizes.empty()) return false;
    for (auto& window : *windowList.asArray()) {
        auto* owner = window["kCGWindowOwnerName"].asString();
        if (!owner || *owner != ownerName) continue;
        auto& bounds = window["kCGWindowBounds"];
        auto width = bounds["Width"].asDouble();
        auto height = bounds["Height"].asDouble();
        if (!bounds.isDictionary() || !width || !height) continue;
        for (auto& screen : screenSizes)
            if (*width >= widthFraction * screen.width && *height >= heightFraction * screen.height)
                return true;
    }
    return false;
}

}  // namespace zonelet
