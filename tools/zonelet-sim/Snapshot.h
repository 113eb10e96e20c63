#pragma once
// `snapshot NAME`: a PNG of the simulated screen. Each part of the picture is a layer that
// the file drawing it registers; layers paint in ascending order.

#include <QImage>
#include <QPainter>
#include <functional>

#include "Simulator.h"
#include "platform/Geometry.h"

namespace simtool {

struct SnapshotCanvas {
    QPainter& painter;
    // The main screen in global coordinates (y up) and the picture's size in pixels.
    platform::Rect screen;
    double menuBarHeight;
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

// The picture as it stands now (also used by tests).
QImage renderSnapshot(Simulator& s);

}  // namespace simtool
