// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverviewWindowController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <map>

#include "AppContext.h"
#include "PreferencesStore.h"
#include "SpaceHeatTracker.h"
#include "SpaceSignWindowController.h"
#include "platform/Appearance.h"
#include "platform/DesktopFeatures.h"
#include "platform/MainQueue.h"
#include "platform/Translation.h"

namespace zonelet {

OverviewWindowController& OverviewWindowController::shared() {
    return AppContext::current().shared<OverviewWindowController>();
}

OverviewWindowController::OverviewWindowController() = default;

OverviewWindowController::~OverviewWindowController() = default;

OverviewView& OverviewWindowController::view() {
    if (view_) return *view_;
    view_ = std::make_unique<OverviewView>();
    // A popup: it holds the keyboard and the pointer while it shows, and a click outside it
    // closes it; it never shows on its own, so it never takes the keyboard unasked. Where the
    // desktop gives a popup neither, a window that takes the keyboard and closes when it goes.
    auto* features = services().features;
    bool focused = features && features->popupsTakeFocus();
    view_->setWindowFlags((focused ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Popup) | Qt::FramelessWindowHint |
                          Qt::NoDropShadowWindowHint);
    view_->dismissedWhenDeactivated = focused;
    view_->setWindowTitle(QString::fromStdString(platform::translated("Overview", OverviewView::title)));
    std::weak_ptr<bool> weak = alive_;
    view_->onChoose = [this, weak](int index) {
        if (weak.lock()) choose(index);
    };
    view_->onDismiss = [this, weak] {
        if (weak.lock()) close();
    };
    return *view_;
}

std::vector<OverviewTile> OverviewWindowController::currentTiles() {
    auto& manager = SpaceManager::shared();
    auto& prefs = PreferencesStore::shared();
    auto& heat = SpaceHeatTracker::shared();
    auto palette = prefs.heatPalette();
    auto* features = services().features;
    auto windows = features ? features->desktopWindows() : std::vector<platform::DesktopWindow>{};

    std::vector<OverviewTile> tiles;
    std::map<std::string, int> perDisplay;
    for (auto& space : manager.ordinarySpaces()) {
        OverviewTile tile;
        tile.space = space;
        tile.number = ++perDisplay[space.displayUUID];
        tile.name = manager.displayName(space);
        tile.current = space.spaceID == manager.activeSpaceID();
        auto config = prefs.colorConfig(space.uuid);
        // The desktop's colour pair as the tray shows it; a pair of one colour (the default)
        // gets black or white text by the colour's lightness.
        tile.band = config.background.color();
        tile.bandText = config.foreground == config.background ? SignView::textColorFor(tile.band)
                                                               : config.foreground.color();
        // The fill and rim of the desktop's label, as its sign shows them.
        tile.heat = heat.heat(space.uuid, tile.current);
        tile.fill = SignView::blend(palette.cold.color(), palette.hot.color(), tile.heat);
        tile.fillText = SignView::textColorFor(tile.fill);
        tile.rim = palette.rim.color();
        tile.rim.setAlphaF(static_cast<float>(std::clamp(tile.heat, 0.0, 1.0)));
        for (auto& w : windows)
            if (w.space == space.spaceID) tile.titles.push_back(w.title);
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

bool OverviewWindowController::isOpen() const { return view_ && view_->isVisible(); }

void OverviewWindowController::open() {
    auto* screen = QGuiApplication::screenAt(QCursor::pos());
    open(screen ? screen : QGuiApplication::primaryScreen());
}

void OverviewWindowController::open(QScreen* screen) {
    if (isOpen() || !screen) return;
    auto& manager = SpaceManager::shared();
    manager.reload();
    auto& v = view();
    auto theme = PreferencesStore::shared().theme();
    bool dark = theme.isDark.value_or(services().appearance && services().appearance->isDark());
    v.setContent(currentTiles(), dark);
    if (v.tiles().empty()) return;
    auto area = screen->availableGeometry();
    v.fitTo(area.size());
    v.move(area.center() - QPoint(v.width() / 2, v.height() / 2));
    v.show();
    v.activateWindow();
    v.setFocus(Qt::PopupFocusReason);
    logLine("overview open: " + std::to_string(v.tiles().size()) + " desktops on " + screen->name().toStdString());
}

void OverviewWindowController::close() {
    if (view_ && view_->isVisible()) view_->hide();
}

void OverviewWindowController::toggle() {
    if (isOpen())
        close();
    else
        open();
}

void OverviewWindowController::choose(int index) {
    auto& tiles = view().tiles();
    if (index < 0 || index >= static_cast<int>(tiles.size())) return;
    auto target = tiles[static_cast<std::size_t>(index)].space;
    close();
    // The switch starts once the popup has let go of the keyboard and the pointer.
    std::weak_ptr<bool> weak = alive_;
    services().mainQueue->async([weak, target] {
        if (!weak.lock()) return;
        logLine("overview: switching to " + SpaceManager::shared().displayName(target));
        SpaceManager::shared().switchTo(target);
    });
}

}  // namespace zonelet
