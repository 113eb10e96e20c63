#pragma once
// The simulated desktop: displays with their Spaces, the active Space, windows and the Spaces
// they are on, the pointer, Accessibility trust, the frontmost application and the appearance.
// It knows nothing about the program that runs on it: it is a desktop.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Value.h"

namespace sim {

struct Space {
    std::uint64_t id = 0;
    std::string uuid;
    int type = 0;  // 0 an ordinary desktop; 4 a full-screen Space
};

struct Display {
    std::string identifier;
    std::string name;
    platform::Rect frame;
    std::vector<Space> spaces;
    std::uint64_t currentSpace = 0;
};

struct Window {
    int number = 0;
    std::string ownerName;
    platform::Rect bounds;       // global coordinates, y up
    int layer = 0;
    bool onScreen = false;       // ordered front
    bool allSpaces = false;      // joins every Space (its collection behaviour says so)
    std::set<std::uint64_t> spaces;
    double alpha = 1;
};

class Desktop {
public:
    Desktop(platform::MainQueue& queue, platform::NotificationCenter& workspaceCenter);

    // Arrangement. The first display is the main screen, at the origin; later ones sit to its right.
    Display& addDisplay(std::string name, double width, double height);
    const Space& addSpace(std::size_t displayIndex, int type = 0);
    void insertSpace(std::size_t displayIndex, std::size_t position, Space space);
    // Removes a Space; if it was current on its display the neighbour becomes current.
    bool removeSpace(std::uint64_t id);
    const std::vector<Display>& displays() const { return displays_; }
    // Displays and their frames change only through here and addDisplay, so each call counts as
    // a change: readers that keep a frame read it again after one. Reading goes through
    // displays(), which counts nothing.
    std::vector<Display>& editDisplays() {
        ++displayChanges_;
        return displays_;
    }
    const std::uint64_t& displayChanges() const { return displayChanges_; }

    // The Space with keyboard focus.
    std::uint64_t activeSpace() const;
    std::optional<std::size_t> displayIndexOf(std::uint64_t space) const;
    const Space* findSpace(std::uint64_t id) const;
    // Ordinary desktops across all displays, in order.
    std::vector<Space> ordinaryDesktops() const;
    // Puts the Space in front on its display and gives that display focus. When `announce` is
    // set and the active Space changed, the workspace's active-Space notification follows on the
    // main queue, as the system posts it.
    bool makeCurrent(std::uint64_t id, bool announce = true);

    // Windows.
    Window& createWindow(std::string ownerName, platform::Rect bounds, int layer = 0);
    Window* findWindow(int number);
    void destroyWindow(int number);
    std::map<int, Window>& windows() { return windows_; }
    // Whether the window shows on the Space currently in front on some display.
    bool isVisible(const Window& w) const;

    // Tests make the window server answer with shapes of their choosing.
    std::optional<platform::Value> displaySpacesOverride;
    std::optional<platform::Value> windowListOverride;
    // The next add of a window to a Space also puts it on these Spaces (a misbehaving server).
    std::map<int, std::set<std::uint64_t>> misplaceOnNextAdd;

    // Input and system state.
    platform::Point pointer{100, 100};
    bool trusted = true;
    int trustPrompts = 0;
    bool programFrontmost = false;
    // One of the program's menus is open: input goes to the program as if it were frontmost.
    bool programMenuOpen = false;
    bool dark = false;
    int processID = 4242;  // the program's process identifier

    platform::MainQueue& queue() { return queue_; }
    platform::NotificationCenter& workspaceCenter() { return workspaceCenter_; }

    // Called after every change of the arrangement or the windows (the simulator's Mission
    // Control and snapshots look at it).
    std::function<void()> onChange;

private:
    std::uint64_t newSpaceID();
    platform::MainQueue& queue_;
    platform::NotificationCenter& workspaceCenter_;
    std::vector<Display> displays_;
    std::uint64_t displayChanges_ = 0;
    std::size_t focusedDisplay_ = 0;
    std::map<int, Window> windows_;
    std::uint64_t nextSpaceID_ = 1;
    int nextWindowNumber_ = 100;
};

}  // namespace sim
