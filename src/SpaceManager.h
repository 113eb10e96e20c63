#pragma once
// The registry of the system's Spaces: every Space of every display in window-server order, the
// active Space and the user's names. It also switches desktops and runs the start-up tour.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "AppContext.h"
#include "platform/NotificationCenter.h"

namespace zonelet {

// A desktop name as it is stored: without the blanks and line breaks of any script around it
// (a pasted name may bring a non-breaking or an ideographic space). Empty means no name.
std::string trimmedName(std::string_view name);

struct SpaceInfo {
    std::uint64_t spaceID = 0;
    std::string uuid;
    std::string displayUUID;
    std::int64_t type = 0;  // 0 is an ordinary desktop
    // The desktop's own number where the desktop numbers them across displays (i3's and sway's
    // workspaces); 0: numbered by its place on its display.
    std::int64_t number = 0;

    bool isOrdinary() const { return type == 0; }
    bool operator==(const SpaceInfo&) const = default;
};

struct SpaceInfoHash {
    std::size_t operator()(const SpaceInfo& s) const;
};

class SpaceManager {
public:
    enum class ISSDirection { left = 0, right = 1 };

    static constexpr std::string_view didChange = "SpaceManagerDidChange";
    static constexpr std::string_view activeChanged = "SpaceManagerActiveSpaceChanged";
    static constexpr std::string_view tourWillStart = "SpaceManagerTourWillStart";
    static constexpr std::string_view tourDidEnd = "SpaceManagerTourDidEnd";
    static constexpr std::string_view defaultsKey = "SpaceNames";
    static constexpr std::string_view knownUUIDsKey = "KnownSpaceUUIDs";

    // Inline: the pointer and input handlers ask for it on every event.
    static SpaceManager& shared() { return AppContext::current().shared<SpaceManager>(); }

    SpaceManager();
    SpaceManager(const SpaceManager&) = delete;  // activeSpace() points into its own list
    SpaceManager& operator=(const SpaceManager&) = delete;

    // Registry.
    const std::vector<SpaceInfo>& spaces() const { return spaces_; }
    std::uint64_t activeSpaceID() const { return activeSpaceID_; }
    const std::map<std::string, std::string, std::less<>>& names() const { return names_; }
    // Ordinary desktops of all displays, in registry order.
    std::vector<SpaceInfo> ordinarySpaces() const;
    // Kept by update(), so that the pointer handlers find the active desktop without a search.
    const SpaceInfo* activeSpace() const { return activeSpace_; }
    // The Space in front on each display, by display text, as the window server last reported it.
    const std::map<std::string, std::uint64_t, std::less<>>& currentSpaceIDs() const { return currentSpaceIDs_; }
    // The Spaces on screen: the active one and the one in front on every other display. Kept by
    // update(), as the label priming tick asks for them twice a second.
    const std::set<std::uint64_t>& spacesInView() const { return inView_; }

    void reload();
    void update(std::vector<SpaceInfo> spaces, std::uint64_t activeSpaceID);
    std::string displayName(const SpaceInfo& space) const;
    void setName(std::string_view name, const SpaceInfo& space);
    // A desktop renamed in another program (a pager, the desktop's own settings, a bar): the
    // desktop with `uuid` takes `name` here too (an empty one takes its name away), logged.
    // False when no desktop has that uuid.
    bool takeOutsideName(std::string_view uuid, std::string_view name);

    // Switching.
    void switchTo(const SpaceInfo& target);

    // The start-up tour.
    void performAutoTour(std::function<void()> completion = {});
    bool isTouring() const { return tourObserver_.isActive(); }
    const std::deque<ISSDirection>& tourQueue() const { return tourQueue_; }

    static double sign(ISSDirection d) { return d == ISSDirection::right ? 1.0 : -1.0; }

    // Why a switch goes through the window server instead of a Dock swipe.
    enum class DirectReason { noAccessibility, otherDisplay, fromFullScreen, afterTour, windowManager };
    static std::string_view directReasonText(DirectReason reason);

private:
    void directSwitch(const SpaceInfo& target, DirectReason reason);
    // The ordinary desktop next to the active one in registry order, if there is one.
    std::optional<SpaceInfo> neighbourOfActive(ISSDirection direction) const;
    // One step of the tour: a swipe, or a direct switch where a swipe cannot get there.
    void takeTourStep(ISSDirection direction);
    void instantDockSwipe(ISSDirection direction);
    void animatedDockSwipe(ISSDirection direction);
    void advanceTour();
    void tourSpaceArrived();
    void endTour();
    // Puts back the desktop each other display showed when the tour started, where the tour
    // changed it, and then the focus where the tour ended.
    void restoreDisplaysAfterTour();

    // The default names' numbers: per entry of `spaces_`, an ordinary desktop's place on its
    // display (0 for other Spaces), and the first entry of each Space identifier, so that a
    // name costs the same however many desktops there are.
    void numberDesktops();
    std::vector<SpaceInfo> spaces_;
    std::vector<int> desktopNumbers_;
    std::unordered_map<std::uint64_t, std::size_t> firstIndexOfID_;
    std::uint64_t activeSpaceID_ = 0;
    const SpaceInfo* activeSpace_ = nullptr;  // into spaces_
    std::map<std::string, std::string, std::less<>> names_;
    std::map<std::string, std::uint64_t, std::less<>> currentSpaceIDs_;
    std::set<std::uint64_t> inView_{0};  // as update() would make it for no active Space

    std::deque<ISSDirection> tourQueue_;
    std::function<void()> tourCompletion_;
    platform::Observation tourObserver_;
    std::int64_t tourStep_ = 0;
    bool tourRetried_ = false;
    std::optional<ISSDirection> currentTourDirection_;
    std::map<std::string, std::uint64_t, std::less<>> tourStartFronts_;  // by display, as the tour began
    std::string tourStartDisplay_;
    // Lets delayed blocks find out that the manager is gone (they hold it weakly).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The actions that keep the registry current: on the workspace's active-Space notification, and
// as Mission Control closes (desktops may have been removed or another display's front changed
// there without the active Space moving).
class SpaceObserver {
public:
    void activeSpaceDidChange();
    void missionControlDidChange();
};

}  // namespace zonelet
