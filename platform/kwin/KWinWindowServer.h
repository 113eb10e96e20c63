// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window server on KWin: one display whose Spaces are KWin's desktops in KWin's order, each
// with KWin's desktop id as its uuid. A desktop keeps its Space identifier for the whole run
// (given in the order desktops are first seen), so a label bound to it stays with it when
// another desktop is removed or inserted. The window list comes from `windows`, the X11 window
// server of KWin's Xwayland, when there is one.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/WindowServer.h"
#include "platform/kwin/KWinDesktops.h"
#include "platform/kwin/KWinNames.h"
#include "platform/x11/WindowSpaces.h"

namespace platform::kwin {

class KWinWindowServer : public x11::KeptSpacesWindowServer {
public:
    static constexpr const char* kDisplayIdentifier = "KWin";

    // The workspace centre hears the active-Space notification after every change of the
    // current desktop or of the list.
    KWinWindowServer(KWinDesktops& desktops, MainQueue& queue, NotificationCenter& workspaceCenter,
                     platform::WindowServer* windows);
    ~KWinWindowServer() override;

    Value copyManagedDisplaySpaces(int connection) override;
    std::uint64_t getActiveSpace(int connection) override;
    void managedDisplaySetCurrentSpace(int connection, const std::string& display, std::uint64_t space) override;
    std::optional<WindowList> copyWindowListInfo(std::uint32_t options, std::uint32_t relativeToWindow) override;

    // The Space of a KWin desktop id (given one on first sight) and back.
    std::uint64_t spaceID(const std::string& id);
    const KWinDesktop* desktopOf(std::uint64_t space) const;
    std::optional<std::uint64_t> currentSpace() const;
    // The Space next to that one in KWin's order.
    std::optional<std::uint64_t> neighbour(std::uint64_t space, bool towardsNext) const;
    void switchTo(std::uint64_t space);

    // The names chosen for desktops, by uuid: a desktop's chosen name that KWin does not show
    // yet is asked for with setDesktopName, now and when that desktop appears.
    void setChosenNames(NamesByUUID byUUID);

    // Told after the current desktop changed (before the notification goes out).
    std::function<void()> onCurrentChanged;
    // Told (on the main queue) when another program renamed a desktop (Plasma's pager, KWin's
    // settings, a script): its id and the new name. KWin's names at start, those of a desktop
    // that arrives and the program's own renames are no such rename.
    std::function<void(const std::string& id, const std::string& name)> onOutsideRename;

private:
    void desktopsChanged();
    void currentChanged();
    void publishNames(const NamesByUUID& names);

    KWinDesktops& desktops_;
    MainQueue& queue_;
    NotificationCenter& workspaceCenter_;
    platform::WindowServer* windows_;
    std::map<std::string, std::uint64_t, std::less<>> spaceIDs_;
    std::uint64_t nextSpaceID_ = 1;
    NamesByUUID chosen_;
    NamesByUUID asked_;
    // KWin's names as last seen, by id.
    NamesByUUID shown_;
};

}  // namespace platform::kwin
