#pragma once
// `snapshot NAME [display N]`: a PNG of the simulated screens, every display side by side as
// they are arranged, or one display alone. Each part of the picture is a layer that the file
// drawing it registers; layers paint in ascending order, once per display.

#include <QImage>
#include <QPainter>
#include <cstddef>
#include <functional>
#include <optional>

#include "Simulator.h"
#include "platform/Geometry.h"

namespace simtool {

struct SnapshotCanvas {
    QPainter& painter;
    // The display being drawn: its screen in global coordinates (y up), which is also the
    // picture's size in pixels, and its 0-based index (0 is the main screen, with the menu bar).
    platform::Rect screen;
    double menuBarHeight;
    std::size_t display = 0;
    bool isMain() const { return display == 0; }
    // Converts a global rectangle (y up) into the picture's coordinates (y down).
    QRectF toImage(const platform::Rect& r) const {
        return QRectF(r.x - screen.x, screen.maxY() - r.maxY(), r.width, r.height);
    }
};

using SnapshotPainter = std::function<void(Simulator&, SnapshotCanvas&)>;

struct SnapshotLayer {
    // Suggested orders: 0 desktop background, 100 windows, 200 menu bar, 300 open menu,
    // 400 preferences window.
    SnapshotLayer(int order, SnapshotPainter painter);
};

// The picture as it stands now (also used by tests): every display, or only the given one.
QImage renderSnapshot(Simulator& s, std::optional<std::size_t> display = std::nullopt);

}  // namespace simtool
