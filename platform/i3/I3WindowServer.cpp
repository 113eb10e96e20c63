// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/i3/I3WindowServer.h"

#include <algorithm>

namespace platform::i3 {

namespace {
// How long a window list from get_tree is answered from memory at most (windows move without
// an event this program hears).
constexpr double kWindowListSeconds = 2.0;

// Copies, in display order, so that a list taken before layout_ is replaced can still be compared
// with the new one.
std::vector<LayoutSpace> allSpaces(const Layout& layout) {
    std::vector<LayoutSpace> out;
    for (auto& d : layout.displays) out.insert(out.end(), d.spaces.begin(), d.spaces.end());
    return out;
}
}  // namespace

// The client, the queue, the notification center and the identities are kept by reference and must
// outlive this object.
I3WindowServer::I3WindowServer(I3Client& client, MainQueue& queue, NotificationCenter& workspaceCenter,
                               WorkspaceIdentities& identities, std::function<Rect(const PixelRect&)> toGlobal)
    : KeptSpacesWindowServer(0x13), client_(client), queue_(queue), workspaceCenter_(workspaceCenter), builder_(identities),
      toGlobal_(std::move(toGlobal)) {}

// Destroying alive_ makes the weak pointers in blocks still queued expire, so those blocks return
// before they touch the object.
I3WindowServer::~I3WindowServer() = default;

// Identifiers count up from 1 and are not reused after a removal, so an old one can't remove a
// later listener.
int I3WindowServer::addListener(Listener listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void I3WindowServer::removeListener(int id) {
    std::erase_if(listeners_, [id](auto& e) { return e.first == id; });
}

// The cached window list goes at once, and a rename's new name is noted before the early return,
// so no rename in a burst is lost although only its first event queues a read.
void I3WindowServer::eventArrived(const Event& event) {
    tree_.reset();
    if (auto* w = std::get_if<WorkspaceEvent>(&event); w && w->change == "rename" && w->current)
        renamedTo_.insert(*w->current);
    if (refreshQueued_) return;
    refreshQueued_ = true;
    std::weak_ptr<bool> alive = alive_;
    queue_.async([this, alive] {
        if (!alive.lock()) return;
        // Cleared before the read, so that an event arriving during it queues another.
        refreshQueued_ = false;
        refresh();
    });
}

// If either reply is missing or unreadable, the layout stays as it was, and the rename names noted
// so far wait for the next read that succeeds.
void I3WindowServer::refresh() {
    auto outputsReply = client_.request(message::getOutputs);
    if (!outputsReply) return;
    auto outputs = parseOutputs(*outputsReply);
    if (!outputs) return client_.unreadable(message::getOutputs, outputs.error);
    auto workspacesReply = client_.request(message::getWorkspaces);
    if (!workspacesReply) return;
    auto workspaces = parseWorkspaces(*workspacesReply);
    if (!workspaces) return client_.unreadable(message::getWorkspaces, workspaces.error);

    auto next = builder_.build(*outputs.value, *workspaces.value);
    // A rename read with an earlier event's layout is taken when its own event comes.
    if (next == layout_ || next == staged_) return announce(takeOutsideRenames());
    // This reading replaces one still waiting to be shown; a block already queued for that one
    // finds staged_ empty and does nothing, unless a new layout is staged below.
    staged_.reset();
    auto before = allSpaces(layout_);
    // A workspace made as it is switched to (i3 and sway make them on demand) is first shown
    // beside the one that was active, and made active on the next turn: its label is bound and
    // set up by then, as for a desktop that was there all along.
    if (next.active && !layout_.space(*next.active) && layout_.active) {
        // With workspace 1 active and a switch to a new workspace 5, the Spaces are 2 and 6: this
        // turn shows the layout with 2 still active, the next one makes 6 active. The very first
        // layout has no earlier active Space and is applied in one go.
        auto arriving = next;
        arriving.active = layout_.active;
        staged_ = std::move(next);
        apply(std::move(arriving), before);
        std::weak_ptr<bool> alive = alive_;
        queue_.async([this, alive] {
            if (!alive.lock() || !staged_) return;
            // Taken out and cleared before apply. The new workspace is already in layout_ by now,
            // so it does not count as arrived a second time.
            auto later = std::move(*staged_);
            staged_.reset();
            apply(std::move(later), allSpaces(layout_));
        });
        return;
    }
    apply(std::move(next), before);
}

// The order matters: the change of active Space is worked out before layout_ is overwritten, and
// outside renames are taken from the new layout before publish, which would otherwise put an older
// chosen name back over them.
void I3WindowServer::apply(Layout next, const std::vector<LayoutSpace>& before) {
    bool activeChanged = next.active != layout_.active;
    layout_ = std::move(next);
    tree_.reset();
    auto renamed = takeOutsideRenames();

    // A workspace that has just come (back) gets its chosen name.
    std::vector<LayoutSpace> arrived;
    for (auto& s : allSpaces(layout_))
        if (std::none_of(before.begin(), before.end(), [&](const LayoutSpace& b) { return b.uuid == s.uuid; }))
            arrived.push_back(s);
    if (!arrived.empty()) publish(arrived);

    // Called from a copy, so a listener may add or remove listeners without breaking the loop; the
    // change shows from the next round on.
    auto listeners = listeners_;
    for (auto& [id, l] : listeners) {
        if (activeChanged && l.currentChanged) l.currentChanged();
        if (l.layoutChanged) l.layoutChanged();
    }
    announce(renamed);
    // Posted on a later turn, after the listeners above have run.
    std::weak_ptr<bool> alive = alive_;
    queue_.async([this, alive] {
        if (alive.lock()) workspaceCenter_.post(notifications::activeSpaceDidChange);
    });
}

// With "Post" chosen for workspace 2 and a rename to "2:Mail", "Mail" becomes the chosen name and
// is returned with the uuid. A rename to plain "2" gives "" and drops the choice.
std::vector<std::pair<std::string, std::string>> I3WindowServer::takeOutsideRenames() {
    std::vector<std::pair<std::string, std::string>> out;
    if (renamedTo_.empty()) return out;
    for (auto& s : allSpaces(layout_)) {
        if (!renamedTo_.count(s.name)) continue;
        std::string name = programName(s);
        auto chosen = chosen_.find(s.uuid);
        // The program's own rename coming back, or a name both already agree on.
        if (name == (chosen == chosen_.end() ? std::string() : chosen->second)) continue;
        if (name.empty()) {
            chosen_.erase(s.uuid);
            published_.erase(s.uuid);
        } else {
            // Recorded as published too, so that if the choice is later withdrawn renameCommands
            // knows the name as one to take away.
            chosen_[s.uuid] = name;
            published_[s.uuid] = name;
        }
        out.emplace_back(s.uuid, std::move(name));
    }
    // Names that matched no workspace are dropped as well, so they can't be mistaken for a rename
    // later.
    renamedTo_.clear();
    return out;
}

void I3WindowServer::announce(const std::vector<std::pair<std::string, std::string>>& renamed) {
    if (renamed.empty()) return;
    auto listeners = listeners_;
    for (auto& [id, l] : listeners)
        if (l.outsideRename)
            for (auto& [uuid, name] : renamed) l.outsideRename(uuid, name);
}

// Replaces the whole set. published_ is kept on purpose: it is how publish recognises a name to
// take off a workspace that no longer has a chosen one. Workspaces not in the layout now get their
// names from apply when they arrive.
void I3WindowServer::setChosenNames(std::map<std::string, std::string, std::less<>> byUUID) {
    chosen_ = std::move(byUUID);
    publish(allSpaces(layout_));
}

void I3WindowServer::publish(const std::vector<LayoutSpace>& spaces) {
    // Must run before the loop below, because the commands are worked out from what was published
    // last time.
    for (auto& command : renameCommands(spaces, chosen_, published_))
        if (!client_.command(command)) break;
    for (auto& s : spaces) {
        // Workspaces known by name are never renamed, so there is nothing to record for them.
        if (!s.num) continue;
        if (auto it = chosen_.find(s.uuid); it != chosen_.end() && !it->second.empty())
            published_[s.uuid] = it->second;
        else
            published_.erase(s.uuid);
    }
}

Value I3WindowServer::copyManagedDisplaySpaces(int) { return layout_.managedDisplaySpaces(); }

// 0 stands for no active Space.
std::uint64_t I3WindowServer::getActiveSpace(int) { return layout_.active.value_or(0); }

void I3WindowServer::managedDisplaySetCurrentSpace(int, const std::string&, std::uint64_t space) { switchTo(space); }

void I3WindowServer::switchTo(std::uint64_t space) {
    // An identifier that is not in the current layout is ignored.
    auto* s = layout_.space(space);
    if (!s) return;
    // The change comes back as events, which is where it is followed.
    if (s->num)
        client_.command("workspace number " + std::to_string(*s->num));
    else
        client_.command("workspace " + quotedArgument(s->name));
}

// Asks the window manager afresh and leaves layout_ alone. A hidden workspace or an empty
// rectangle gives no area.
std::vector<PixelRect> I3WindowServer::usableAreas() {
    std::vector<PixelRect> out;
    auto reply = client_.request(message::getWorkspaces);
    if (!reply) return out;
    auto workspaces = parseWorkspaces(*reply);
    if (!workspaces) {
        client_.unreadable(message::getWorkspaces, workspaces.error);
        return out;
    }
    for (auto& w : *workspaces.value)
        if (w.visible && w.rect.width > 0 && w.rect.height > 0) out.push_back(w.rect);
    return out;
}

// Windows -------------------------------------------------------------------------------------

std::optional<WindowList> I3WindowServer::copyWindowListInfo(std::uint32_t options, std::uint32_t) {
    bool onScreenOnly = options & windowlist::optionOnScreenOnly;
    // Windows in the tree carry their workspace's name, not a Space identifier, so the shown
    // Spaces are turned into names to compare with.
    std::set<std::string, std::less<>> visible;
    for (auto& d : layout_.displays)
        if (d.current)
            if (auto* s = layout_.space(*d.current)) visible.insert(s->name);
    // A copy, so that moving the focused window to the front does not reorder the cached list.
    auto windows = treeWindows();
    // The focused window first, then the tree's order: the nearest this protocol has to a
    // front-to-back stacking.
    std::stable_partition(windows.begin(), windows.end(), [](const TreeWindow& w) { return w.focused; });
    WindowList out;
    for (auto& w : windows) {
        if (onScreenOnly && !visible.count(w.workspace)) continue;
        out.push_back({w.id, w.application, 0, 1.0, toGlobal_(w.rect)});
    }
    return out;
}

// The reference points into the cache and holds only until an event, a new layout or the next read
// replaces it. A list read at 10.0 is still answered at 11.9 and read again at 12.0.
const std::vector<TreeWindow>& I3WindowServer::treeWindows() {
    auto now = queue_.now();
    if (tree_ && now - tree_->readAt < kWindowListSeconds) return tree_->windows;
    // The empty list is stored with its time before the request, so after a failed or unreadable
    // reply it is answered for the same two seconds and the window manager is not asked on every
    // call.
    tree_ = CachedTree{{}, now};
    auto reply = client_.request(message::getTree);
    if (!reply) return tree_->windows;
    auto tree = parseTree(*reply);
    if (!tree) {
        client_.unreadable(message::getTree, tree.error);
        return tree_->windows;
    }
    tree_->windows = std::move(*tree.value);
    return tree_->windows;
}

}  // namespace platform::i3
