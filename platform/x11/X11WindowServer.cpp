#include "platform/x11/X11WindowServer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUuid>
#include <algorithm>
#include <cstdlib>

#include "platform/x11/DesktopSlots.h"
#include "platform/x11/X11Geometry.h"

namespace platform::x11 {

namespace {

// How long a window list read from the server is answered from memory at most.
constexpr double kWindowListSeconds = 2.0;
// How long after a window manager (re)starts, or changes the number of desktops, the names it
// writes are taken for its configured ones.
constexpr double kWindowManagerSettles = 3.0;
// More desktops than any window manager offers; a larger count on the root is not believed.
constexpr std::uint32_t kMaxDesktops = static_cast<std::uint32_t>(kMaxSlots);

std::string newUUID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }


}  // namespace

X11WindowServer::X11WindowServer(X11Connection& x, MainQueue& queue, NotificationCenter& workspaceCenter,
                                 std::optional<std::filesystem::path> slotsFile, LogFunction log)
    : KeptSpacesWindowServer(0x11),
      x_(x), queue_(queue), workspaceCenter_(workspaceCenter), slotsFile_(std::move(slotsFile)), log_(std::move(log)) {
    utf8_ = x_.atom("UTF8_STRING");
    slotsAtom_ = x_.atom(kSlotsProperty);
    wmNamesAtom_ = x_.atom(kWindowManagerNamesProperty);
    propertyListener_ = x_.addRootPropertyListener([this](xcb_atom_t atom) { rootPropertyChanged(atom); });
    readCount();
    readCurrent();
    loadSlots();
    // The window manager's own names: kept aside by an earlier run of ours (the root then shows
    // the names we chose), else what the root shows.
    windowManagerNames_ = rootStrings(wmNamesAtom_);
    if (windowManagerNames_.empty()) {
        windowManagerNames_ = rootStrings(x_.ewmh()->_NET_DESKTOP_NAMES);
        storeWindowManagerNames();
    }
}

X11WindowServer::~X11WindowServer() {
    x_.removeListener(propertyListener_);
}

template <class F>
void X11WindowServer::notify(F&& call) {
    auto listeners = listeners_;  // a listener may remove itself
    for (auto& [id, l] : listeners) call(l);
}

int X11WindowServer::addListener(Listener listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void X11WindowServer::removeListener(int id) {
    std::erase_if(listeners_, [id](auto& e) { return e.first == id; });
}

// Desktops ------------------------------------------------------------------------------------

void X11WindowServer::readCount() {
    auto n = x_.rootCardinal(x_.ewmh()->_NET_NUMBER_OF_DESKTOPS).value_or(0);
    count_ = std::min(n, kMaxDesktops);
}

void X11WindowServer::readCurrent() {
    auto n = x_.rootCardinal(x_.ewmh()->_NET_CURRENT_DESKTOP);
    // mutter sets the property only at the first switch: until then the first desktop is current.
    if (!n && count_ > 0) n = 0;
    current_ = (n && *n < count_) ? n : std::nullopt;
}

std::optional<std::uint32_t> X11WindowServer::indexOf(std::uint64_t space) const {
    if (space == 0 || space > count_) return std::nullopt;
    return static_cast<std::uint32_t>(space - 1);
}

void X11WindowServer::rootPropertyChanged(xcb_atom_t atom) {
    auto* e = x_.ewmh();
    if (atom == e->_NET_CLIENT_LIST_STACKING || atom == e->_NET_CURRENT_DESKTOP || atom == e->_NET_NUMBER_OF_DESKTOPS) {
        windowList_[0].reset();
        windowList_[1].reset();
    }
    if (atom == e->_NET_NUMBER_OF_DESKTOPS) {
        auto before = count_;
        readCount();
        if (count_ == before) return;
        countChangedAt_ = queue_.now();
        // Positions never seen get new uuids; the ones known keep theirs.
        adoptSlots(slots_, {});
        // A desktop added back may have a chosen name to show again.
        if (!chosen_.empty()) publishNames();
        auto was = current_;
        readCurrent();
        notify([](Listener& l) { if (l.desktopsChanged) l.desktopsChanged(); });
        if (was != current_) notify([](Listener& l) { if (l.currentChanged) l.currentChanged(); });
        // Announced either way, so that the desktop list is read again now rather than at the
        // next switch (a desktop added has its label before it is first reached).
        queue_.async([this] { workspaceCenter_.post(notifications::activeSpaceDidChange); });
    } else if (atom == e->_NET_CURRENT_DESKTOP) {
        auto was = current_;
        readCurrent();
        if (was == current_) return;
        notify([](Listener& l) { if (l.currentChanged) l.currentChanged(); });
        queue_.async([this] { workspaceCenter_.post(notifications::activeSpaceDidChange); });
    } else if (atom == e->_NET_SUPPORTING_WM_CHECK) {
        windowManagerChangedAt_ = queue_.now();
    } else if (atom == e->_NET_DESKTOP_NAMES) {
        auto seen = rootStrings(e->_NET_DESKTOP_NAMES);
        if (seen == lastPublished_) return;  // our own write coming back
        // Names written by a window manager that has just started (or changed the desktops)
        // are its configured ones, never the user's renames.
        auto now = queue_.now();
        bool windowManagerWriting = (windowManagerChangedAt_ && now - *windowManagerChangedAt_ < kWindowManagerSettles) ||
                                    (countChangedAt_ && now - *countChangedAt_ < kWindowManagerSettles);
        auto renames = windowManagerWriting
                           ? std::vector<std::pair<std::string, std::string>>{}
                           : outsideRenames(seen, lastPublished_, windowManagerNames_, slots_, count_);
        auto names = windowManagerNamesAfter(seen, slots_, chosen_, windowManagerNames_);
        // A renamed position becomes the desktop's name in the program; the window manager's
        // own name for it stays what it was.
        for (auto& [uuid, name] : renames) {
            auto at = std::find(slots_.begin(), slots_.end(), uuid) - slots_.begin();
            auto i = static_cast<std::size_t>(at);
            if (i < names.size()) names[i] = i < windowManagerNames_.size() ? windowManagerNames_[i] : std::string();
        }
        if (names != windowManagerNames_) {
            windowManagerNames_ = std::move(names);
            storeWindowManagerNames();
        }
        if (!renames.empty()) {
            for (auto& [uuid, name] : renames) chosen_[uuid] = name;
            lastPublished_ = seen;
            queue_.async([this, renames] {
                // Not a structured binding: clang does not let a lambda capture one.
                for (auto& rename : renames)
                    notify([&](Listener& l) { if (l.outsideRename) l.outsideRename(rename.first, rename.second); });
            });
        }
        // Where the root now shows other names than the program's (a window manager's
        // configured names written over them), the program's are published again.
        publishNames();
    } else if (atom == slotsAtom_) {
        // Another program rewrote the slots: ours stay, and the root shows them again.
        auto root = rootStrings(slotsAtom_);
        if (root != slots_) adoptSlots(slots_, root);
    }
}

void X11WindowServer::log(const std::string& line) const {
    if (log_) log_(line);
}

void X11WindowServer::loadSlots() {
    auto root = rootStrings(slotsAtom_);
    SlotsFileRead file;
    if (slotsFile_) file = readSlotsFile(*slotsFile_);
    if (file.state == SlotsFileRead::State::damaged) {
        auto kept = keepSlotsFileAside(*slotsFile_);
        log("x11 desktops: " + slotsFile_->string() + " is unreadable (" + file.problem + "); " +
            (kept.aside ? "kept aside as " + kept.aside->string() : "could not move it aside (" + kept.problem + ")") +
            "; " + (root.empty() ? "the desktops get new uuids" : "the desktops' uuids are taken from the root window"));
        // Not overwritten when it could not be moved: the user's only copy stays.
        if (!kept.aside) slotsWritable_ = false;
    }
    if (file.state == SlotsFileRead::State::read) {
        // The file is the program's own: the root (any client may write it) only adds.
        adoptSlots(file.uuids, root, &file.uuids);
    } else {
        // Nothing remembered: the running session's list is all there is (checked and bounded).
        adoptSlots(root, {}, nullptr);
    }
}

void X11WindowServer::adoptSlots(const std::vector<std::string>& known, const std::vector<std::string>& foreign,
                                 const std::vector<std::string>* inFile) {
    auto merge = mergeSlots(known, foreign, count_, newUUID);
    if (merge.ignoredForeign && !foreignLogged_) {
        foreignLogged_ = true;
        log(std::string("x11 desktops: ignored a ") + kSlotsProperty + " list of " + std::to_string(foreign.size()) +
            " entries that disagrees with the program's " + std::to_string(merge.uuids.size()) +
            " desktop uuids (another program wrote it); the program's stay");
    }
    bool changed = merge.uuids != slots_;
    slots_ = std::move(merge.uuids);
    if (rootStrings(slotsAtom_) != slots_) setRootStrings(slotsAtom_, slots_);
    if (inFile ? *inFile != slots_ : changed || !slotsFileWritten_) writeSlots();
}

void X11WindowServer::writeSlots() {
    if (!slotsFile_ || !slotsWritable_) return;
    std::string problem;
    if (writeSlotsFile(*slotsFile_, slots_, &problem)) {
        slotsFileWritten_ = true;
    } else if (!writeFailureLogged_) {
        writeFailureLogged_ = true;
        log("x11 desktops: could not write " + slotsFile_->string() + " (" + problem + ")");
    }
}

Value X11WindowServer::copyManagedDisplaySpaces(int) {
    Value::Array spaces;
    for (std::uint32_t i = 0; i < count_; ++i)
        spaces.emplace_back(Value::Dictionary{{"ManagedSpaceID", Value(spaceID(i))},
                                              {"id64", Value(spaceID(i))},
                                              {"uuid", Value(slots_[i])},
                                              {"type", Value(std::int64_t{0})}});
    Value::Dictionary current;
    if (current_) current = {{"ManagedSpaceID", Value(spaceID(*current_))}, {"uuid", Value(slots_[*current_])}};
    Value::Array displays;
    displays.emplace_back(Value::Dictionary{{"Display Identifier", Value(std::string(kDisplayIdentifier))},
                                            {"Current Space", Value(std::move(current))},
                                            {"Spaces", Value(std::move(spaces))}});
    return Value(std::move(displays));
}

std::uint64_t X11WindowServer::getActiveSpace(int) { return current_ ? spaceID(*current_) : 0; }

void X11WindowServer::managedDisplaySetCurrentSpace(int, const std::string& display, std::uint64_t space) {
    if (display != kDisplayIdentifier) return;
    if (auto index = indexOf(space)) switchTo(*index);
}

void X11WindowServer::switchTo(std::uint32_t index) {
    if (index >= count_) return;
    // The change shows up as PropertyNotify on the root, which is where it is followed.
    x_.sendRootMessage(x_.ewmh()->_NET_CURRENT_DESKTOP, index, XCB_CURRENT_TIME);
}

// Names ---------------------------------------------------------------------------------------

void X11WindowServer::setChosenNames(std::map<std::string, std::string, std::less<>> byUUID) {
    // Published even when unchanged: an earlier run's names may be on the root.
    chosen_ = std::move(byUUID);
    publishNames();
}

void X11WindowServer::publishNames() {
    auto names = publishedNames(slots_, chosen_, windowManagerNames_, count_);
    if (names == rootStrings(x_.ewmh()->_NET_DESKTOP_NAMES)) {
        lastPublished_ = names;
        return;
    }
    lastPublished_ = names;
    setRootStrings(x_.ewmh()->_NET_DESKTOP_NAMES, names);
}

std::vector<std::string> X11WindowServer::desktopNames() { return rootStrings(x_.ewmh()->_NET_DESKTOP_NAMES); }

void X11WindowServer::storeWindowManagerNames() { setRootStrings(wmNamesAtom_, windowManagerNames_); }

std::vector<std::string> X11WindowServer::rootStrings(xcb_atom_t property) {
    auto bytes = x_.rootBytes(property, utf8_);
    return bytes ? splitNulList(*bytes) : std::vector<std::string>{};
}

void X11WindowServer::setRootStrings(xcb_atom_t property, const std::vector<std::string>& strings) {
    auto data = joinNulList(strings);
    x_.setRootBytes(property, utf8_, 8, data.data(), static_cast<std::uint32_t>(data.size()));
}

// Windows -------------------------------------------------------------------------------------

std::optional<WindowList> X11WindowServer::copyWindowListInfo(std::uint32_t options, std::uint32_t) {
    bool onScreenOnly = options & windowlist::optionOnScreenOnly;
    auto& cached = windowList_[onScreenOnly ? 1 : 0];
    // A window moved or resized changes nothing on the root, so a kept list also ages out.
    auto now = queue_.now();
    if (!cached || now - cached->readAt >= kWindowListSeconds) cached = CachedList{readWindowList(onScreenOnly), now};
    return cached->list;
}

WindowList X11WindowServer::readWindowList(bool onScreenOnly) {
    auto* c = x_.connection();
    auto* e = x_.ewmh();
    xcb_ewmh_get_windows_reply_t list;
    if (!xcb_ewmh_get_client_list_stacking_reply(e, xcb_ewmh_get_client_list_stacking(e, x_.screenNumber()), &list,
                                                 nullptr))
        return {};
    std::vector<xcb_window_t> windows(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    // Front to back, as the window list is ordered.
    std::reverse(windows.begin(), windows.end());

    // All requests first, then the replies: one round trip for the whole list.
    struct Pending {
        xcb_window_t window;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t wmClass;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t desktop;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (auto w : windows)
        pending.push_back({w, xcb_get_geometry(c, w), xcb_translate_coordinates(c, w, x_.root(), 0, 0),
                           xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                           xcb_get_window_attributes(c, w), xcb_ewmh_get_wm_desktop(e, w)});

    auto primary = primaryScreenGeometry();
    auto* screen = QGuiApplication::primaryScreen();
    double ratio = screen ? screen->devicePixelRatio() : 1.0;
    WindowList out;
    out.reserve(pending.size());
    for (auto& p : pending) {
        Reply geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
        Reply origin(xcb_translate_coordinates_reply(c, p.origin, nullptr));
        Reply wmClass(xcb_get_property_reply(c, p.wmClass, nullptr));
        Reply attributes(xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        std::uint32_t desktop = 0;
        bool hasDesktop = xcb_ewmh_get_wm_desktop_reply(e, p.desktop, &desktop, nullptr);
        if (!geometry || !origin) continue;  // gone meanwhile
        if (onScreenOnly) {
            bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            bool here = !hasDesktop || desktop == 0xFFFFFFFF || (current_ && desktop == *current_);
            if (!mapped || !here) continue;
        }
        // WM_CLASS is "instance\0class\0": the class names the application.
        std::string owner;
        if (wmClass && wmClass->format == 8) {
            auto* data = static_cast<const char*>(xcb_get_property_value(wmClass.p));
            auto length = static_cast<std::size_t>(std::max(xcb_get_property_value_length(wmClass.p), 0));
            std::string raw(data, length);
            auto nul = raw.find('\0');
            owner = nul == std::string::npos ? raw : raw.substr(nul + 1);
            if (auto end = owner.find('\0'); end != std::string::npos) owner.resize(end);
            if (owner.empty()) owner = raw.substr(0, nul);
        }
        QRectF qt(origin->dst_x / ratio, origin->dst_y / ratio, geometry->width / ratio, geometry->height / ratio);
        out.push_back({std::int64_t{p.window}, std::move(owner), 0, 1.0, toGlobal(qt, primary)});
    }
    return out;
}

}  // namespace platform::x11
