// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window server on i3 and sway: the displays are the outputs, their Spaces the workspaces
// (see I3Layout). The layout is read again after the workspace and output events (one read for
// a burst of them) and after every new connection; a switch is `workspace number N`; the names
// chosen in the program are given to the workspaces as "N:Name", and again to a workspace that
// comes back. A workspace renamed by another program (`rename workspace 2 to 2:Mail`) takes
// that name as its chosen one: the part after its number ("Mail"), or for a workspace without
// a number its whole name; only the rename events count, so a window manager that starts or
// reloads with names of its own in its configuration replaces no chosen name. The window list
// comes from get_tree.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/WindowServer.h"
#include "platform/i3/I3Client.h"
#include "platform/i3/I3Layout.h"
#include "platform/x11/WindowSpaces.h"

namespace platform::i3 {

class I3WindowServer : public x11::KeptSpacesWindowServer {
public:
    // `toGlobal` turns the window manager's pixel rectangles into the platform's coordinates.
    I3WindowServer(I3Client& client, MainQueue& queue, NotificationCenter& workspaceCenter,
                   WorkspaceIdentities& identities, std::function<Rect(const PixelRect&)> toGlobal);
    ~I3WindowServer() override;

    Value copyManagedDisplaySpaces(int connection) override;
    std::uint64_t getActiveSpace(int connection) override;
    void managedDisplaySetCurrentSpace(int connection, const std::string& display, std::uint64_t space) override;
    std::optional<WindowList> copyWindowListInfo(std::uint32_t options, std::uint32_t relativeToWindow) override;

    // Reads the outputs and workspaces now and announces what changed.
    void refresh();
    // An event came: the layout is read again once the events waiting have been taken.
    void eventArrived(const Event& event);
    const Layout& layout() const { return layout_; }
    std::optional<std::uint64_t> activeSpace() const { return layout_.active; }
    // Asks the window manager to show that workspace.
    void switchTo(std::uint64_t space);
    // The names chosen for workspaces, by uuid; given to the workspaces at once.
    void setChosenNames(std::map<std::string, std::string, std::less<>> byUUID);

    // The part of each output its shown workspace has (the output less its bars), asked now: a
    // bar that comes, goes or grows sends no event. Empty when the window manager cannot say.
    std::vector<PixelRect> usableAreas();

    // The other programs' windows as get_tree has them, in the tree's order (read again when a
    // while old or after an event).
    const std::vector<TreeWindow>& treeWindows();

    struct Listener {
        std::function<void()> currentChanged;
        std::function<void()> layoutChanged;
        // Another program renamed the workspace of this uuid; "" when it took the name away.
        std::function<void(const std::string& uuid, const std::string& name)> outsideRename;
    };
    int addListener(Listener listener);
    void removeListener(int id);

private:
    void apply(Layout next, const std::vector<LayoutSpace>& before);
    void publish(const std::vector<LayoutSpace>& spaces);
    // The workspaces of the layout that a rename event named and that carry a name other than
    // the chosen one, as (uuid, name); their names become the chosen ones.
    std::vector<std::pair<std::string, std::string>> takeOutsideRenames();
    void announce(const std::vector<std::pair<std::string, std::string>>& renamed);

    I3Client& client_;
    MainQueue& queue_;
    NotificationCenter& workspaceCenter_;
    LayoutBuilder builder_;
    std::function<Rect(const PixelRect&)> toGlobal_;
    Layout layout_;
    std::optional<Layout> staged_;  // the layout to show on the next turn (see refresh)
    bool refreshQueued_ = false;
    std::map<std::string, std::string, std::less<>> chosen_;
    std::map<std::string, std::string, std::less<>> published_;
    // The names workspaces were given by the rename events since the layout was last read.
    std::set<std::string, std::less<>> renamedTo_;
    struct CachedTree {
        std::vector<TreeWindow> windows;
        double readAt;
    };
    std::optional<CachedTree> tree_;
    int nextListener_ = 1;
    std::vector<std::pair<int, Listener>> listeners_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::i3
