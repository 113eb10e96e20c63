#pragma once
// Qt's global coordinates (logical pixels, origin at the top-left of the virtual screen, y down)
// into the platform's (origin at the bottom-left of the primary screen, y up), and back. One
// point is one logical pixel.

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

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

// The desktop's work area from the bytes of a _NET_WORKAREA property (x, y, width, height as
// 32-bit CARDINALs for each desktop): that of `desktop`, else the first desktop's; none when the
// property holds no whole entry, or an empty or out-of-range one.
std::optional<QRect> desktopWorkArea(const std::vector<std::uint8_t>& property, std::uint32_t desktop);

// A monitor's work area in Qt's coordinates: the part of Qt's available geometry of it that lies
// in the desktop's work area (in device pixels; `scale` is the screen's device pixel ratio).
// With several monitors Qt leaves _NET_WORKAREA out of their available geometry, so the panels
// are left out here. Qt's geometry when there is no work area or it misses the monitor.
QRect monitorWorkArea(const QRect& available, std::optional<QRect> desktopWorkArea, double scale = 1);

// The same where the window manager gives a usable rectangle per monitor (device pixels): the
// one that overlaps the monitor most is its work area.
QRect monitorWorkArea(const QRect& available, const std::vector<QRect>& usable, double scale = 1);

}  // namespace platform::x11
