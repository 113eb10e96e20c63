#include "platform/x11/X11Geometry.h"

#include <QGuiApplication>
#include <QScreen>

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

}  // namespace platform::x11
