// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own overview of the desktops, for desktops that have none (X11): opened by the
// hot corner (or anything else that calls open()), it shows a tile per desktop on the monitor of
// the pointer, takes the keyboard while it is open and only then, switches to the desktop
// chosen and closes on Escape or a click outside.

#include <memory>
#include <vector>

#include "OverviewView.h"

class QScreen;

namespace zonelet {

class OverviewWindowController {
public:
    static OverviewWindowController& shared();

    OverviewWindowController();
    ~OverviewWindowController();
    OverviewWindowController(const OverviewWindowController&) = delete;
    OverviewWindowController& operator=(const OverviewWindowController&) = delete;

    // Opens on the pointer's screen (nothing happens while it is open already).
    void open();
    // Opens on that screen.
    void open(QScreen* screen);
    void close();
    bool isOpen() const;
    // Opens when closed, closes when open.
    void toggle();

    // The tiles as the desktops are now: every ordinary desktop in order, its name, colours,
    // heat and the titles of the windows on it, the active one marked.
    static std::vector<OverviewTile> currentTiles();

    // The popup (made on first use).
    OverviewView& view();

private:
    void choose(int index);

    std::unique_ptr<OverviewView> view_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zonelet
