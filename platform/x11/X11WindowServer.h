#pragma once
// The window server on an X11 desktop with an EWMH window manager. The desktops are one
// display's Spaces (all ordinary desktops); a Space's identifier is its position plus one and
// its uuid that of its slot (see DesktopSlots). The current desktop is followed from the root
// window's PropertyNotify, and a switch is a _NET_CURRENT_DESKTOP client message. Names given
// with setChosenNames are published in _NET_DESKTOP_NAMES; a desktop without one keeps the
// window manager's name. The window list comes from _NET_CLIENT_LIST_STACKING.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/WindowServer.h"
#include "platform/x11/WindowSpaces.h"
#include "platform/x11/X11Connection.h"

namespace platform::x11 {

class X11WindowServer : public KeptSpacesWindowServer {
public:
    static constexpr const char* kDisplayIdentifier = "X11 Screen";
    static constexpr const char* kSlotsProperty = "_ZONELET_DESKTOP_UUIDS";
    static constexpr const char* kWindowManagerNamesProperty = "_ZONELET_WM_DESKTOP_NAMES";

    using LogFunction = std::function<void(const std::string&)>;
    // `slotsFile` keeps the slot uuids between X sessions (none: the root window only). The
    // workspace centre hears the active-Space notification after every change of desktop.
    // `log` takes the lines about a damaged slots file and foreign slot lists.
    X11WindowServer(X11Connection& x, MainQueue& queue, NotificationCenter& workspaceCenter,
                    std::optional<std::filesystem::path> slotsFile, LogFunction log = {});
    ~X11WindowServer() override;

    Value copyManagedDisplaySpaces(int connection) override;
    std::uint64_t getActiveSpace(int connection) override;
    void managedDisplaySetCurrentSpace(int connection, const std::string& display, std::uint64_t space) override;
    std::optional<WindowList> copyWindowListInfo(std::uint32_t options, std::uint32_t relativeToWindow) override;

    // The desktops now: how many, which one is current (0-based), their slot uuids.
    std::uint32_t desktopCount() const { return count_; }
    std::optional<std::uint32_t> currentIndex() const { return current_; }
    const std::vector<std::string>& desktopSlots() const { return slots_; }
    // The Space identifier of a position and back.
    static std::uint64_t spaceID(std::uint32_t index) { return std::uint64_t{index} + 1; }
    std::optional<std::uint32_t> indexOf(std::uint64_t space) const;
    bool isCurrent(std::uint64_t space) const { return current_ && spaceID(*current_) == space; }
    // Asks the window manager to make that position current.
    void switchTo(std::uint32_t index);

    // Told after the current desktop changed and after the desktops changed (count). Returns an
    // id for removeListener.
    struct Listener {
        std::function<void()> currentChanged;
        std::function<void()> desktopsChanged;
        // Another program renamed the desktop of that slot (the program takes it as the
        // desktop's name; the window manager starting and writing its own names is no rename).
        std::function<void(const std::string& uuid, const std::string& name)> outsideRename;
    };
    int addListener(Listener listener);
    void removeListener(int id);

    // The names chosen for desktops, by slot uuid; published in _NET_DESKTOP_NAMES at once.
    void setChosenNames(std::map<std::string, std::string, std::less<>> byUUID);
    // What _NET_DESKTOP_NAMES holds now.
    std::vector<std::string> desktopNames();

private:
    void rootPropertyChanged(xcb_atom_t atom);
    WindowList readWindowList(bool onScreenOnly);
    void readCount();
    void readCurrent();
    void loadSlots();
    // Takes the slots `known` (as the file has them when `inFile` is given) with what `foreign`
    // may add, puts them on the root when it shows others and in the file when it has others.
    void adoptSlots(const std::vector<std::string>& known, const std::vector<std::string>& foreign,
                    const std::vector<std::string>* inFile = nullptr);
    void writeSlots();
    void log(const std::string& line) const;
    void publishNames();
    void storeWindowManagerNames();
    std::vector<std::string> rootStrings(xcb_atom_t property);
    void setRootStrings(xcb_atom_t property, const std::vector<std::string>& strings);
    template <class F>
    void notify(F&& call);

    X11Connection& x_;
    MainQueue& queue_;
    NotificationCenter& workspaceCenter_;
    std::optional<std::filesystem::path> slotsFile_;
    LogFunction log_;
    bool slotsWritable_ = true;
    bool slotsFileWritten_ = false;
    bool foreignLogged_ = false;
    bool writeFailureLogged_ = false;
    int propertyListener_ = 0;
    xcb_atom_t utf8_ = 0;
    xcb_atom_t slotsAtom_ = 0;
    xcb_atom_t wmNamesAtom_ = 0;

    std::uint32_t count_ = 0;
    std::optional<std::uint32_t> current_;
    std::vector<std::string> slots_;
    std::map<std::string, std::string, std::less<>> chosen_;
    std::vector<std::string> windowManagerNames_;
    std::vector<std::string> lastPublished_;
    std::optional<double> windowManagerChangedAt_;
    std::optional<double> countChangedAt_;
    // The window list is asked for several times a second; it is read again after the window
    // manager changed the client list or the desktop, or when it is a while old.
    struct CachedList {
        WindowList list;
        double readAt;
    };
    std::optional<CachedList> windowList_[2];
    int nextListener_ = 1;
    std::vector<std::pair<int, Listener>> listeners_;
};

}  // namespace platform::x11
