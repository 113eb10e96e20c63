// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11DesktopFeatures.h"

#include <QString>
#include <algorithm>

#include "platform/qt/QtMenuPresenter.h"
#include "platform/x11/X11WindowServer.h"

namespace platform::x11 {

namespace {

// An absent property and one that is not 8-bit text both come back as an empty string, which is
// what makes desktopWindows() try the older name.
std::string propertyText(xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8) return {};
    auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    // The length is in bytes, and the value has no terminating zero, so it has to be passed along.
    auto length = static_cast<qsizetype>(std::max(xcb_get_property_value_length(reply), 0));
    // Through QString: invalid UTF-8 becomes replacement characters, a cut character goes.
    QString text = QString::fromUtf8(data, length);
    // The title request stops at a byte count and can split the last character; a single trailing
    // replacement character is dropped.
    if (text.endsWith(QChar::ReplacementCharacter)) text.chop(1);
    // Line breaks and runs of blanks become single spaces, so a title of blanks alone counts as
    // empty.
    return text.simplified().toStdString();
}

bool containsAtom(xcb_get_property_reply_t* reply, std::initializer_list<xcb_atom_t> wanted) {
    if (!reply || reply->format != 32) return false;
    auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length is in bytes and an atom takes four: a reply of 12 bytes holds 3 atoms.
    int n = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < n; ++i)
        if (std::find(wanted.begin(), wanted.end(), atoms[i]) != wanted.end()) return true;
    return false;
}

}  // namespace

// The result keeps the server's stacking order, bottom window first. A failed list request gives
// an empty result.
std::vector<DesktopWindow> X11DesktopFeatures::desktopWindows() {
    auto* c = x_.connection();
    auto* e = x_.ewmh();
    xcb_ewmh_get_windows_reply_t list;
    if (!xcb_ewmh_get_client_list_stacking_reply(e, xcb_ewmh_get_client_list_stacking(e, x_.screenNumber()), &list,
                                                 nullptr))
        return {};
    // Copied before the wipe, which frees the reply that list.windows points into. A list over the
    // limit keeps its first entries.
    std::vector<xcb_window_t> windows(list.windows, list.windows + std::min<std::size_t>(list.windows_len, maxWindows));
    xcb_ewmh_get_windows_reply_wipe(&list);

    const xcb_atom_t utf8 = x_.atom("UTF8_STRING");
    // Property lengths are requested in 32-bit units: 256 bytes are 64 units.
    const std::uint32_t titleUnits = maxTitleBytes / 4;
    struct Pending {
        xcb_get_property_cookie_t desktop, name, legacyName, type, state;
    };
    // Every request first, then the replies: one round trip for the whole list.
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (auto w : windows)
        pending.push_back({xcb_get_property(c, 0, w, e->_NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 0, 1),
                           xcb_get_property(c, 0, w, e->_NET_WM_NAME, utf8, 0, titleUnits),
                           xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, titleUnits),
                           xcb_get_property(c, 0, w, e->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, 16),
                           xcb_get_property(c, 0, w, e->_NET_WM_STATE, XCB_ATOM_ATOM, 0, 32)});
    std::vector<DesktopWindow> out;
    for (auto& p : pending) {
        // All five replies are taken before any window is skipped, so none stays queued on the
        // shared connection. A window closed since the list was read yields null replies, which
        // the checks below accept.
        Reply desktop(xcb_get_property_reply(c, p.desktop, nullptr));
        Reply name(xcb_get_property_reply(c, p.name, nullptr));
        Reply legacyName(xcb_get_property_reply(c, p.legacyName, nullptr));
        Reply type(xcb_get_property_reply(c, p.type, nullptr));
        Reply state(xcb_get_property_reply(c, p.state, nullptr));
        if (containsAtom(type.p, {e->_NET_WM_WINDOW_TYPE_DOCK, e->_NET_WM_WINDOW_TYPE_DESKTOP,
                                  e->_NET_WM_WINDOW_TYPE_SPLASH, e->_NET_WM_WINDOW_TYPE_NOTIFICATION}))
            continue;
        if (containsAtom(state.p, {e->_NET_WM_STATE_SKIP_PAGER})) continue;
        std::uint64_t space = 0;
        // The value may be read only after the format and at least four bytes are confirmed;
        // otherwise the space stays 0.
        if (desktop && desktop->format == 32 && xcb_get_property_value_length(desktop.p) >= 4) {
            auto index = *static_cast<const std::uint32_t*>(xcb_get_property_value(desktop.p));
            // EWMH uses 0xFFFFFFFF for a window shown on all desktops; it is reported as space 0,
            // not as an index.
            space = index == 0xFFFFFFFF ? 0 : X11WindowServer::spaceID(index);
        }
        auto title = propertyText(name.p);
        if (title.empty()) title = propertyText(legacyName.p);
        out.push_back({space, std::move(title)});
    }
    return out;
}

bool X11DesktopFeatures::popupsTakeFocus() const {
    return qt::QtMenuPresenter::desktopWindowKind() == qt::QtMenuPresenter::WindowKind::focused;
}

}  // namespace platform::x11
