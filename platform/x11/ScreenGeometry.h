#pragma once
// The one conversion between the program's global coordinates (points, origin at the
// bottom-left of the main screen, y up) and Qt's (device-independent pixels, origin at the
// top-left of the virtual desktop, y down). `primary` is the main screen's geometry in Qt's
// coordinates; one point is one Qt pixel.

#include <QPoint>
#include <QRect>

#include "platform/Geometry.h"

namespace platform::x11 {

QRect toQt(const Rect& rect, const QRect& primary);
Rect fromQt(const QRect& rect, const QRect& primary);
QPoint toQt(Point point, const QRect& primary);
Point fromQt(QPoint point, const QRect& primary);

// The primary screen's geometry; an empty rectangle at the origin when Qt has no screen.
QRect primaryScreenGeometry();

}  // namespace platform::x11
