// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program's popups are windows the window manager manages (the menu and the overview
// on a Wayland compositor's X server, so that they get the keyboard), a task bar would list
// each while it shows. Each such window, frameless and above the others, is marked at every
// showing as one for neither the task bar nor the pager (_NET_WM_STATE_SKIP_TASKBAR and
// _SKIP_PAGER, set on the window before it is mapped, as EWMH asks).

#include <QObject>

#include "platform/x11/X11Connection.h"

class QWidget;

namespace platform::x11 {

// Whether a window of these flags is such a popup: managed (not bypassing the window manager),
// frameless and kept above the others.
bool isManagedPopup(Qt::WindowFlags flags);

class PopupsOffTaskbar : public QObject {
public:
    // Watches every window of the application from now on.
    explicit PopupsOffTaskbar(X11Connection& x);
    ~PopupsOffTaskbar() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mark(QWidget& window);
    X11Connection& x_;
};

}  // namespace platform::x11
