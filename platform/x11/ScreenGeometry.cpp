/*
 * Flips the y axis and moves the origin between the two coordinate systems, both ways, for
 * rectangles and points. Only the way to Qt rounds; the way back merely widens integers, so both
 * directions need the same `primary` to agree.
 */
#include "platform/x11/ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform::x11 {

namespace {
int px(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

QRect toQt(const Rect& rect, const QRect& primary) {
    // Edges are rounded, not sizes, so that neighbouring rectangles stay neighbours.
    const int bottom = primary.y() + primary.height();
    // With primary.x() at 0, a range from 10.4 to 30.6 gives 10 and 31: a width of 21, where
    // rounding 20.2 would give 20.
    const int left = primary.x() + px(rect.minX());
    const int right = primary.x() + px(rect.maxX());
    const int top = bottom - px(rect.maxY());
    const int lower = bottom - px(rect.minY());
    return QRect(left, top, right - left, lower - top);
}

Rect fromQt(const QRect& rect, const QRect& primary) {
    // Added up by hand because QRect::bottom() is one less than y() + height().
    const int bottom = primary.y() + primary.height();
    return Rect{static_cast<double>(rect.x() - primary.x()),
                static_cast<double>(bottom - (rect.y() + rect.height())),
                static_cast<double>(rect.width()), static_cast<double>(rect.height())};
}

QPoint toQt(Point point, const QRect& primary) {
    return QPoint(primary.x() + px(point.x), primary.y() + primary.height() - px(point.y));
}

Point fromQt(QPoint point, const QRect& primary) {
    return Point{static_cast<double>(point.x() - primary.x()),
                 static_cast<double>(primary.y() + primary.height() - point.y())};
}

QRect primaryScreenGeometry() {
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

}  // namespace platform::x11
