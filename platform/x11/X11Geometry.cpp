#include "platform/x11/X11Geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform::x11 {

QRect primaryScreenGeometry() {
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

Rect toGlobal(const QRectF& r, const QRect& primary) {
    // The primary's bottom edge is y = 0; Qt's bottom edge of the primary is top + height.
    double bottom = primary.y() + primary.height();
    return {r.x() - primary.x(), bottom - (r.y() + r.height()), r.width(), r.height()};
}

Point toGlobal(const QPointF& p, const QRect& primary) {
    double bottom = primary.y() + primary.height();
    return {p.x() - primary.x(), bottom - p.y()};
}

namespace {
int pixel(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

QRect toQt(const Rect& rect, const QRect& primary) {
    // Edges are rounded, not sizes, so that neighbouring rectangles stay neighbours.
    const int bottom = primary.y() + primary.height();
    const int left = primary.x() + pixel(rect.minX());
    const int right = primary.x() + pixel(rect.maxX());
    const int top = bottom - pixel(rect.maxY());
    const int lower = bottom - pixel(rect.minY());
    return QRect(left, top, right - left, lower - top);
}

QPoint toQt(Point point, const QRect& primary) {
    return QPoint(primary.x() + pixel(point.x), primary.y() + primary.height() - pixel(point.y));
}

}  // namespace platform::x11
