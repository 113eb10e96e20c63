#pragma once
// Qt's global coordinates (logical pixels, origin at the top-left of the virtual screen, y down)
// into the platform's (origin at the bottom-left of the primary screen, y up), and back. One
// point is one logical pixel.

#include <QPoint>
#include <QRect>
#include <QRectF>

#include "platform/Geometry.h"

namespace platform::x11 {

// The primary screen's geometry in Qt's coordinates (a 0x0 rectangle without a screen).
QRect primaryScreenGeometry();

Rect toGlobal(const QRectF& qtRect, const QRect& primary);
Point toGlobal(const QPointF& qtPoint, const QRect& primary);
inline Rect toGlobal(const QRectF& qtRect) { return toGlobal(qtRect, primaryScreenGeometry()); }
inline Point toGlobal(const QPointF& qtPoint) { return toGlobal(qtPoint, primaryScreenGeometry()); }

// Where a window or a point of the platform's lies for Qt; edges round to whole pixels.
QRect toQt(const Rect& rect, const QRect& primary);
QPoint toQt(Point point, const QRect& primary);
inline QRect toQt(const Rect& rect) { return toQt(rect, primaryScreenGeometry()); }

}  // namespace platform::x11
