/*
 * Wraps the xcb connection that Qt owns: atoms, root window properties, messages to the window
 * manager and a watch on the compositor. open() makes the object and installs it as a native event
 * filter, and from then on each xcb event Qt receives is offered to the listeners in the order
 * they were added. The property and compositor watches are such listeners, fed by event masks
 * selected on the same connection. Most queries wait for the server's reply, so they cost a round
 * trip.
 */
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <xcb/xfixes.h>

namespace platform::x11 {

// Tries a connection of its own, apart from Qt's. xcb_connect reports failure through an error
// state on the object it returns, so a non-null pointer proves nothing, and a failed connection
// still has to be disconnected to be freed.
bool X11Connection::displayAnswers(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool answers = c && xcb_connection_has_error(c) == 0;
    if (c) xcb_disconnect(c);
    return answers;
}

std::unique_ptr<X11Connection> X11Connection::open() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!app || !app->connection()) return nullptr;
    // Qt opens the default screen of DISPLAY; the root is that screen's.
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        std::string d(display);
        // The screen follows a dot after the last colon: ":0.1" gives 1 and ":0" leaves 0. In
        // "my.host:0" the dot comes before the colon and belongs to the host name.
        auto dot = d.rfind('.');
        auto colon = d.rfind(':');
        if (dot != std::string::npos && colon != std::string::npos && dot > colon)
            screen = std::atoi(d.c_str() + dot + 1);
    }
    std::unique_ptr<X11Connection> result(new X11Connection(app->connection(), screen));
    if (!result->root_ || !result->ewmhReady_) return nullptr;
    // Installed only once the object is known to be usable. The filter is a raw pointer, which
    // stays valid as the unique_ptr is moved and is taken out again by the destructor.
    QCoreApplication::instance()->installNativeEventFilter(result.get());
    return result;
}

X11Connection::X11Connection(xcb_connection_t* connection, int screenNumber)
    : connection_(connection), screenNumber_(screenNumber) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // With a screen number past the last one the iterator runs out and root_ is not assigned,
    // which open() tests for.
    for (int i = 0; it.rem && i < screenNumber_; ++i) xcb_screen_next(&it);
    if (it.rem) root_ = it.data->root;
    auto* cookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    ewmhReady_ = cookies && xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr);
}

X11Connection::~X11Connection() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    // Frees what the EWMH helper allocated; the connection itself is Qt's and stays open.
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
}

// Creates the atom on the server if no client has yet, and asks once per name. A failed reply is
// not cached, so the next call asks again.
xcb_atom_t X11Connection::atom(std::string_view name) {
    std::string key(name);
    if (auto it = atoms_.find(key); it != atoms_.end()) return it->second;
    Reply reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(key.size()), key.data()),
        nullptr));
    xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    if (atom != XCB_ATOM_NONE) atoms_.emplace(std::move(key), atom);
    return atom;
}

void X11Connection::addRootEventMask(std::uint32_t mask) {
    Reply attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, root_), nullptr));
    std::uint32_t current = attributes ? attributes->your_event_mask : 0;
    if ((current & mask) == mask) return;
    // Setting the mask replaces all that this client selected on the root, and Qt is the same
    // client. The new bits are therefore joined to the old: 0x1 held and 0x4 asked for writes 0x5.
    std::uint32_t value = current | mask;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &value);
    xcb_flush(connection_);
}

int X11Connection::addListener(Listener listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void X11Connection::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

int X11Connection::addRootPropertyListener(std::function<void(xcb_atom_t)> listener) {
    addRootEventMask(XCB_EVENT_MASK_PROPERTY_CHANGE);
    return addListener([this, listener = std::move(listener)](const xcb_generic_event_t& event) {
        // The top bit marks events made with SendEvent; masking it off matches both kinds.
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (property.window == root_) listener(property.atom);
        return false;
    });
}

std::optional<std::uint32_t> X11Connection::rootCardinal(xcb_atom_t property) {
    Reply reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, property, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    // The length asked for is one 32-bit unit. A property of another type comes back without a
    // value and fails the length test, so the read below has its four bytes.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.p) < 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.p));
}

std::optional<std::vector<std::uint8_t>> X11Connection::rootBytes(xcb_atom_t property, xcb_atom_t type) {
    // Root properties we read are small; 1 MiB (in 32-bit units) bounds a hostile one.
    Reply reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, property, type, 0, 1 << 18), nullptr));
    // An absent property has type NONE, also when any type was asked for. One that exists but is
    // empty passes and gives an empty vector, not nullopt.
    if (!reply || reply->type == XCB_ATOM_NONE || (type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != type))
        return std::nullopt;
    auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.p));
    int length = xcb_get_property_value_length(reply.p);
    return std::vector<std::uint8_t>(data, data + std::max(length, 0));
}

void X11Connection::setRootBytes(xcb_atom_t property, xcb_atom_t type, std::uint8_t format,
                                 const void* data, std::uint32_t elements) {
    // Elements are counted in units of the format, not in bytes: 12 bytes at format 32 are 3
    // elements.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, property, type, format, elements, data);
    xcb_flush(connection_);
}

void X11Connection::sendRootMessage(xcb_atom_t type, std::uint32_t d0, std::uint32_t d1) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = root_;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    // EWMH requests go to the root with these two masks, which is how a window manager gets to see
    // them. No answer comes back here; an effect shows later, for instance as a changed root
    // property.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

bool X11Connection::compositorRunning() {
    if (compositor_) return *compositor_;
    xcb_atom_t selection = atom("_NET_WM_CM_S" + std::to_string(screenNumber_));
    // Watched before the owner is read: a change after the answer then comes as an event.
    bool watched = false;
    if (!compositorWatchTried_) {
        compositorWatchTried_ = true;
        watched = selection != XCB_ATOM_NONE && watchCompositor(selection);
    }
    Reply reply(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection),
                                              nullptr));
    bool running = reply && reply->owner != XCB_WINDOW_NONE;
    // The answer is kept only when the watch that will update it is in place and the server did
    // reply. Otherwise each later call asks the server again, as the watch is tried only once.
    if (watched && reply) compositor_ = running;
    return running;
}

bool X11Connection::watchCompositor(xcb_atom_t selection) {
    auto* fixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (!fixes || !fixes->present) return false;
    // XFixes wants the client to state its version before other requests; selection events need
    // only version 1.
    Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 1, 0), nullptr));
    if (!version || version->major_version < 1) return false;
    // The server assigns extension event numbers at run time, so the type to match is worked out
    // from the base.
    auto notify = static_cast<std::uint8_t>(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    addListener([this, notify, selection](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != notify) return false;
        const auto& change = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        // A new owner, or the owner's window or client gone.
        if (change.selection == selection && compositor_)
            compositor_ = change.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                          change.owner != XCB_WINDOW_NONE;
        return false;  // Qt follows the same selection for its own windows
    });
    xcb_xfixes_select_selection_input(connection_, root_, selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    return true;
}

std::optional<xcb_window_t> X11Connection::windowManagerCheck() {
    xcb_window_t window = XCB_WINDOW_NONE;
    // The root names a check window, and that window must carry the same property naming itself:
    // if the root says 0x400007, window 0x400007 must say so too. If it has been destroyed, the
    // second request fails and the result is nullopt.
    if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, root_),
                                                &window, nullptr) ||
        window == XCB_WINDOW_NONE)
        return std::nullopt;
    // The check window must name itself, or it is a stale property of a window manager gone.
    xcb_window_t self = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, window),
                                                &self, nullptr) ||
        self != window)
        return std::nullopt;
    return window;
}

bool X11Connection::supports(const std::vector<xcb_atom_t>& atoms) {
    // Filled only when the reply succeeds, so the early return has nothing to wipe. The list is
    // read anew on each call, which lets a changed window manager be seen.
    xcb_ewmh_get_atoms_reply_t supported;
    if (!xcb_ewmh_get_supported_reply(&ewmh_, xcb_ewmh_get_supported(&ewmh_, screenNumber_), &supported, nullptr))
        return false;
    bool all = std::all_of(atoms.begin(), atoms.end(), [&](xcb_atom_t wanted) {
        return std::find(supported.atoms, supported.atoms + supported.atoms_len, wanted) !=
               supported.atoms + supported.atoms_len;
    });
    // The atoms searched above live in this reply, so it is released only after the search.
    xcb_ewmh_get_atoms_reply_wipe(&supported);
    return all;
}

bool X11Connection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto& event = *static_cast<const xcb_generic_event_t*>(message);
    // A listener may add or remove listeners: walk a copy of the ids.
    std::vector<int> ids;
    ids.reserve(listeners_.size());
    for (const auto& entry : listeners_) ids.push_back(entry.first);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& e) { return e.first == id; });
        // Removed by a listener that ran earlier for this same event. One added meanwhile is not
        // among the ids and first sees the next event.
        if (it == listeners_.end()) continue;
        auto listener = it->second;  // survives its own removal
        // True ends the walk and keeps the event from Qt as well, so a listener that merely
        // observes must return false.
        if (listener(event)) return true;
    }
    return false;
}

}  // namespace platform::x11
