/*
 * Keeps displays, their Spaces and the windows, and answers questions by searching them from the
 * first display on. Windows refer to Spaces by identifier, and a current Space of 0 means the
 * display has none. The active Space is not stored but read from the focused display. Arrangement
 * changes reach onChange at once, while the active-Space notification is queued on the main queue.
 */
#include "platform/sim/Desktop.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {
std::string makeUUID(std::uint64_t id) {
    char buf[40];
    // The masks hold the fields to 4 and 12 hex digits, so the text is always 36 characters and
    // fits the buffer with its terminator. Identifier 3 gives
    // 5A1D0003-0000-4000-8000-0001DAA66D13.
    std::snprintf(buf, sizeof buf, "5A1D%04X-0000-4000-8000-%012llX", static_cast<unsigned>(id & 0xFFFF),
                  static_cast<unsigned long long>(id * 0x9E3779B1ull & 0xFFFFFFFFFFFFull));
    return buf;
}
}  // namespace

Desktop::Desktop(platform::MainQueue& queue, platform::NotificationCenter& workspaceCenter)
    : queue_(queue), workspaceCenter_(workspaceCenter) {}

std::uint64_t Desktop::newSpaceID() {
    // Real identifiers are small integers that differ per Space; these read like them.
    return nextSpaceID_++ * 2 + 1;
}

// The new display starts at the furthest right edge so far, or at 0 for the first. The reference
// points into a vector, so use it only until the next addDisplay.
Display& Desktop::addDisplay(std::string name, double width, double height) {
    double x = 0;
    for (auto& d : displays_) x = std::max(x, d.frame.maxX());
    Display d;
    char id[48];
    std::snprintf(id, sizeof id, "D15P1A7-%04zu-4C2B-9E00-%012zu", displays_.size() + 1,
                  displays_.size() + 1);
    d.identifier = id;
    d.name = std::move(name);
    d.frame = {x, 0, width, height};
    ++displayChanges_;
    displays_.push_back(std::move(d));
    return displays_.back();
}

const Space& Desktop::addSpace(std::size_t displayIndex, int type) {
    auto& d = displays_.at(displayIndex);
    Space s;
    s.id = newSpaceID();
    s.uuid = makeUUID(s.id);
    s.type = type;
    d.spaces.push_back(s);
    if (d.currentSpace == 0) d.currentSpace = s.id;
    if (onChange) onChange();
    return d.spaces.back();
}

void Desktop::insertSpace(std::size_t displayIndex, std::size_t position, Space space) {
    auto& d = displays_.at(displayIndex);
    if (space.id == 0) space.id = newSpaceID();
    if (space.uuid.empty()) space.uuid = makeUUID(space.id);
    position = std::min(position, d.spaces.size());
    d.spaces.insert(d.spaces.begin() + static_cast<std::ptrdiff_t>(position), space);
    if (d.currentSpace == 0) d.currentSpace = space.id;
    if (onChange) onChange();
}

bool Desktop::removeSpace(std::uint64_t id) {
    for (auto& d : displays_) {
        auto it = std::find_if(d.spaces.begin(), d.spaces.end(), [&](auto& s) { return s.id == id; });
        if (it == d.spaces.end()) continue;
        // Asked before the erase and the new choice below, because activeSpace() reads the
        // currentSpace they replace.
        bool wasActive = activeSpace() == id;
        auto index = static_cast<std::size_t>(it - d.spaces.begin());
        d.spaces.erase(it);
        for (auto& [n, w] : windows_) w.spaces.erase(id);
        if (d.currentSpace == id) {
            // The left neighbour takes over, or the new first Space when the first one went: from
            // 3, 5, 7, removing either 7 or 3 gives 5.
            d.currentSpace = d.spaces.empty() ? 0 : d.spaces[index == 0 ? 0 : index - 1].id;
            if (wasActive && d.currentSpace != 0)
                queue_.async([this] {
                    workspaceCenter_.post(platform::notifications::activeSpaceDidChange);
                });
        }
        if (onChange) onChange();
        return true;
    }
    return false;
}

std::uint64_t Desktop::activeSpace() const {
    if (displays_.empty()) return 0;
    // editDisplays() hands out the vector itself, so it may have shrunk since the focus was set;
    // the clamp then picks the last display.
    return displays_[std::min(focusedDisplay_, displays_.size() - 1)].currentSpace;
}

std::optional<std::size_t> Desktop::displayIndexOf(std::uint64_t space) const {
    for (std::size_t i = 0; i < displays_.size(); ++i)
        for (auto& s : displays_[i].spaces)
            if (s.id == space) return i;
    return std::nullopt;
}

const Space* Desktop::findSpace(std::uint64_t id) const {
    for (auto& d : displays_)
        for (auto& s : d.spaces)
            if (s.id == id) return &s;
    return nullptr;
}

std::vector<Space> Desktop::ordinaryDesktops() const {
    std::vector<Space> out;
    for (auto& d : displays_)
        for (auto& s : d.spaces)
            if (s.type == 0) out.push_back(s);
    return out;
}

bool Desktop::makeCurrent(std::uint64_t id, bool announce) {
    auto index = displayIndexOf(id);
    if (!index) return false;
    auto before = activeSpace();
    displays_[*index].currentSpace = id;
    focusedDisplay_ = *index;
    if (onChange) onChange();
    // A move of focus counts too: with 3 in front on the focused display and 5 on another,
    // makeCurrent(5) announces a change although neither display switched Space.
    if (announce && activeSpace() != before)
        queue_.async([this] { workspaceCenter_.post(platform::notifications::activeSpaceDidChange); });
    return true;
}

// The window starts off screen and on no Space, and onChange is not called: the caller sets it up
// first and then announces it. The map keeps the reference good until the window is destroyed.
Window& Desktop::createWindow(std::string ownerName, platform::Rect bounds, int layer) {
    Window w;
    w.number = nextWindowNumber_++;
    w.ownerName = std::move(ownerName);
    w.bounds = bounds;
    w.layer = layer;
    return windows_.emplace(w.number, std::move(w)).first->second;
}

Window* Desktop::findWindow(int number) {
    auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : &it->second;
}

void Desktop::destroyWindow(int number) {
    windows_.erase(number);
    if (onChange) onChange();
}

bool Desktop::isVisible(const Window& w) const {
    if (!w.onScreen) return false;
    if (w.allSpaces) return true;
    for (auto& d : displays_)
        if (d.currentSpace != 0 && w.spaces.count(d.currentSpace)) return true;
    return false;
}

}  // namespace sim
