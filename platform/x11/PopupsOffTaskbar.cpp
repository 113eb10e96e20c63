// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/PopupsOffTaskbar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/x11/X11Connection.h"

namespace platform::x11 {

// The whole type must equal Qt::Window: Qt::Popup, Qt::Tool and Qt::Dialog contain that bit too,
// but the masked comparison leaves them out.
bool isManagedPopup(Qt::WindowFlags flags) {
    return (flags & Qt::WindowType_Mask) == Qt::Window && flags.testFlag(Qt::FramelessWindowHint) &&
           flags.testFlag(Qt::WindowStaysOnTopHint) && !flags.testFlag(Qt::X11BypassWindowManagerHint);
}

PopupsOffTaskbar::PopupsOffTaskbar(X11Connection& x) : x_(x) {
    // On the application object the filter sees the events of every object in the main thread, so
    // no popup has to register itself.
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

PopupsOffTaskbar::~PopupsOffTaskbar() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool PopupsOffTaskbar::eventFilter(QObject* watched, QEvent* event) {
    // A widget's Show comes after its native window was made and before it is mapped.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && isManagedPopup(widget->windowFlags())) mark(*widget);
    }
    // The event is not consumed: the widget still has to handle its own Show.
    return false;
}

void PopupsOffTaskbar::mark(QWidget& window) {
    auto* c = x_.connection();
    if (!c) return;
    auto id = static_cast<xcb_window_t>(window.winId());
    auto* e = x_.ewmh();
    // The states the window has already (Qt's own among them) stay.
    std::vector<xcb_atom_t> states;
    Reply reply(xcb_get_property_reply(c, xcb_get_property(c, 0, id, e->_NET_WM_STATE, XCB_ATOM_ATOM, 0, 32), nullptr));
    // The value length is in bytes and an atom takes four, so 8 bytes are 2 atoms. A window
    // without the property answers with format 0 and starts from an empty list.
    if (reply && reply->format == 32) {
        auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.p));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply.p) / 4);
    }
    for (auto wanted : {e->_NET_WM_STATE_SKIP_TASKBAR, e->_NET_WM_STATE_SKIP_PAGER})
        if (std::find(states.begin(), states.end(), wanted) == states.end()) states.push_back(wanted);
    // Replacing keeps the earlier states only because the list begins with the ones just read.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, e->_NET_WM_STATE, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    // Sends the request now instead of leaving it in xcb's output buffer.
    xcb_flush(c);
}

}  // namespace platform::x11
