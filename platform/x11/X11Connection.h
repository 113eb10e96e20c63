#pragma once
// Qt's own xcb connection, shared by every part of the X11 backend: the root window, interned
// atoms, and one native event filter that hands X events to the parts that asked for them.
// Our event masks are ORed with Qt's on the root, never replacing them.

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace platform::x11 {

// Owns an xcb reply (freed with free()); false when the request failed.
template <class T>
struct Reply {
    T* p;
    explicit Reply(T* reply) : p(reply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

class X11Connection : public QAbstractNativeEventFilter {
public:
    // Null when Qt does not run on xcb (offscreen, wayland) or the EWMH atoms cannot be set up.
    static std::unique_ptr<X11Connection> open();
    // Whether an X server answers at `display` (a DISPLAY value), asked on a connection of its
    // own before the toolkit tries it, so that a missing server is said in plain words.
    static bool displayAnswers(const std::string& display);
    ~X11Connection() override;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    int screenNumber() const { return screenNumber_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }

    // The atom of that name, interned once.
    xcb_atom_t atom(std::string_view name);

    // Adds bits to the root window's event mask, keeping the ones already selected.
    void addRootEventMask(std::uint32_t mask);

    // Called for every X event Qt reads (response type with the send-event bit cleared).
    // Returns an id for removeListener. A listener returning true consumes the event.
    using Listener = std::function<bool(const xcb_generic_event_t&)>;
    int addListener(Listener listener);
    void removeListener(int id);

    // Called for PropertyNotify on the root window, with the atom that changed.
    int addRootPropertyListener(std::function<void(xcb_atom_t)> listener);

    // Reads of root-window properties; nullopt when absent or of another format.
    std::optional<std::uint32_t> rootCardinal(xcb_atom_t property);
    std::optional<std::vector<std::uint8_t>> rootBytes(xcb_atom_t property, xcb_atom_t type);
    void setRootBytes(xcb_atom_t property, xcb_atom_t type, std::uint8_t format,
                      const void* data, std::uint32_t elements);

    // A client message about the root window to the window manager, as EWMH asks for requests
    // such as a desktop switch (window = root, SubstructureNotify|Redirect).
    void sendRootMessage(xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0);

    // Whether a compositing manager owns _NET_WM_CM_Sn of this screen. Asked of the server once;
    // from then on the selection's owner is followed through XFixes' selection events, so that
    // an answer costs no round trip (where XFixes is missing the server is asked every time).
    bool compositorRunning();

    // The window named by _NET_SUPPORTING_WM_CHECK, when an EWMH window manager answers.
    std::optional<xcb_window_t> windowManagerCheck();
    // Whether _NET_SUPPORTED lists every atom given.
    bool supports(const std::vector<xcb_atom_t>& atoms);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11Connection(xcb_connection_t* connection, int screenNumber);
    // Asks for the compositing selection's owner changes; false where XFixes cannot tell them.
    bool watchCompositor(xcb_atom_t selection);

    xcb_connection_t* connection_;
    int screenNumber_;
    xcb_window_t root_ = 0;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    std::unordered_map<std::string, xcb_atom_t> atoms_;
    int nextListener_ = 1;
    std::vector<std::pair<int, Listener>> listeners_;
    bool compositorWatchTried_ = false;
    std::optional<bool> compositor_;  // known, and kept by the selection's events
};

}  // namespace platform::x11
