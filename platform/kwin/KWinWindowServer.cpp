// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinWindowServer.h"

#include <algorithm>

namespace platform::kwin {

// Answers Space queries from the desktop list in `desktops_`, translating between KWin's string
// ids and the numbers spaceID hands out. A list change lands in desktopsChanged, which numbers
// newcomers, tells outside renames from the program's own, then asks for the newcomers' chosen
// names. Three maps carry this: `chosen_` holds what the user wants, `asked_` what KWin was asked
// for, `shown_` what it showed at the last change. Notifications and outside renames go through
// `queue_`, while onCurrentChanged is called directly.
KWinWindowServer::KWinWindowServer(KWinDesktops& desktops, MainQueue& queue, NotificationCenter& workspaceCenter,
                                   platform::WindowServer* windows)
    : KeptSpacesWindowServer(0x4b),
      desktops_(desktops),
      queue_(queue),
      workspaceCenter_(workspaceCenter),
      windows_(windows) {
    // Recording the names here gives the first list change something to compare with, so a desktop
    // renamed after the start is noticed.
    for (auto& d : desktops_.desktops()) {
        spaceID(d.id);
        shown_[d.id] = d.name;
    }
    desktops_.onDesktopsChanged = [this] { desktopsChanged(); };
    desktops_.onCurrentChanged = [this] { currentChanged(); };
}

KWinWindowServer::~KWinWindowServer() {
    // Both callbacks capture `this`, so they must not stay behind in `desktops_`, which has to be
    // alive still.
    desktops_.onDesktopsChanged = nullptr;
    desktops_.onCurrentChanged = nullptr;
}

std::uint64_t KWinWindowServer::spaceID(const std::string& id) {
    // An id already known keeps its number and the counter stands still. With a=1 and b=2,
    // removing a and adding c gives c 3; a gets 1 again if it returns.
    auto [it, added] = spaceIDs_.try_emplace(id, nextSpaceID_);
    if (added) ++nextSpaceID_;
    return it->second;
}

const KWinDesktop* KWinWindowServer::desktopOf(std::uint64_t space) const {
    // Searches the present list, not just the map, so the number of a removed desktop gives null.
    // The result points into that list.
    for (auto& d : desktops_.desktops())
        if (auto it = spaceIDs_.find(d.id); it != spaceIDs_.end() && it->second == space) return &d;
    return nullptr;
}

std::optional<std::uint64_t> KWinWindowServer::currentSpace() const {
    auto id = desktops_.current();
    if (!id) return std::nullopt;
    auto it = spaceIDs_.find(*id);
    if (it == spaceIDs_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint64_t> KWinWindowServer::neighbour(std::uint64_t space, bool towardsNext) const {
    auto& list = desktops_.desktops();
    auto at = std::find_if(list.begin(), list.end(), [&](auto& d) {
        auto it = spaceIDs_.find(d.id);
        return it != spaceIDs_.end() && it->second == space;
    });
    if (at == list.end()) return std::nullopt;
    if (towardsNext) {
        // No wrapping: with Spaces 1, 2, 3 there is nothing after 3 or before 1.
        if (at + 1 == list.end()) return std::nullopt;
        ++at;
    } else {
        if (at == list.begin()) return std::nullopt;
        --at;
    }
    return spaceIDs_.find(at->id)->second;
}

void KWinWindowServer::switchTo(std::uint64_t space) {
    if (auto* d = desktopOf(space)) desktops_.switchTo(d->id);
}

void KWinWindowServer::desktopsChanged() {
    std::vector<std::string> arrived;
    for (auto& d : desktops_.desktops())
        if (!spaceIDs_.contains(d.id)) {
            // Noted before spaceID numbers it, since afterwards a newcomer looks like any known
            // desktop.
            arrived.push_back(d.id);
            spaceID(d.id);
        }
    // A desktop seen before that shows another name than it had, and not one the program asked
    // for, was renamed by someone else.
    std::vector<std::pair<std::string, std::string>> renamed;
    // Built afresh, so a removed desktop drops out and counts as an arrival, not a rename, if it
    // returns.
    NamesByUUID shown;
    for (auto& d : desktops_.desktops()) {
        shown[d.id] = d.name;
        auto was = shown_.find(d.id);
        if (was == shown_.end() || was->second == d.name) continue;
        // Needs `asked_` before it is pruned below: if "Mail" was asked for and now replaces
        // "Desktop 1", the match here keeps it from being reported as an outside rename.
        if (auto ask = asked_.find(d.id); ask != asked_.end() && ask->second == d.name) continue;
        renamed.emplace_back(d.id, d.name);
    }
    shown_ = std::move(shown);
    if (!renamed.empty())
        queue_.async([this, renamed] {
            for (auto& rename : renamed)
                if (onOutsideRename) onOutsideRename(rename.first, rename.second);
        });
    // A name asked for and now shown needs asking no more.
    std::erase_if(asked_, [this](auto& e) {
        // A vanished desktop loses its request too; otherwise renamesFor would hold back the same
        // name when it returns.
        auto* d = desktops_.find(e.first);
        return !d || d->name == e.second;
    });
    // A desktop that comes (back) with a chosen name gets it.
    NamesByUUID arrivedNames;
    for (auto& id : arrived)
        if (auto it = chosen_.find(id); it != chosen_.end()) arrivedNames.insert(*it);
    // Only newcomers are published, so a name someone else just gave an existing desktop is not
    // overwritten.
    publishNames(arrivedNames);
    queue_.async([this] { workspaceCenter_.post(notifications::activeSpaceDidChange); });
}

void KWinWindowServer::currentChanged() {
    if (onCurrentChanged) onCurrentChanged();
    queue_.async([this] { workspaceCenter_.post(notifications::activeSpaceDidChange); });
}

void KWinWindowServer::setChosenNames(NamesByUUID byUUID) {
    chosen_ = std::move(byUUID);
    publishNames(chosen_);
}

void KWinWindowServer::publishNames(const NamesByUUID& names) {
    for (auto& [id, name] : renamesFor(names, desktops_.desktops(), asked_)) {
        // Recorded before the call, so the name already counts as asked for should rename lead
        // straight back into desktopsChanged.
        asked_[id] = name;
        desktops_.rename(id, name);
    }
}

Value KWinWindowServer::copyManagedDisplaySpaces(int) {
    Value::Array spaces;
    for (auto& d : desktops_.desktops()) {
        auto space = spaceID(d.id);
        spaces.emplace_back(Value::Dictionary{{"ManagedSpaceID", Value(space)},
                                              {"id64", Value(space)},
                                              {"uuid", Value(d.id)},
                                              {"type", Value(std::int64_t{0})}});
    }
    Value::Dictionary current;
    // Without a current desktop the dictionary stays empty.
    if (auto id = desktops_.current()) current = {{"ManagedSpaceID", Value(spaceID(*id))}, {"uuid", Value(*id)}};
    Value::Array displays;
    displays.emplace_back(Value::Dictionary{{"Display Identifier", Value(std::string(kDisplayIdentifier))},
                                            {"Current Space", Value(std::move(current))},
                                            {"Spaces", Value(std::move(spaces))}});
    return Value(std::move(displays));
}

// 0 can mean "none" because numbering starts at 1.
std::uint64_t KWinWindowServer::getActiveSpace(int) { return currentSpace().value_or(0); }

void KWinWindowServer::managedDisplaySetCurrentSpace(int, const std::string& display, std::uint64_t space) {
    if (display == kDisplayIdentifier) switchTo(space);
}

std::optional<WindowList> KWinWindowServer::copyWindowListInfo(std::uint32_t options, std::uint32_t relativeTo) {
    if (!windows_) return WindowList{};
    return windows_->copyWindowListInfo(options, relativeTo);
}

}  // namespace platform::kwin
