#pragma once
// Qt's global coordinates (logical pixels, origin at the top-left of the virtual screen, y down)
// into the platform's (origin at the bottom-left of the primary screen, y up).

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

}  // namespace platform::x11
