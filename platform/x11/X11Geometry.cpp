/*
 * Converts between Qt's coordinates, where y grows downwards, and global ones, whose origin is the
 * primary screen's bottom-left corner with y growing upwards. It also works out a monitor's usable
 * area from what the window manager publishes. Converting there and back needs the same primary
 * rectangle both times.
 */
#include "platform/x11/X11Geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::x11 {

// Empty when there is no screen; callers have to check for that.
QRect primaryScreenGeometry() {
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

Rect toGlobal(const QRectF& r, const QRect& primary) {
    // The primary's bottom edge is y = 0; Qt's bottom edge of the primary is top + height.
    double bottom = primary.y() + primary.height();
    // On a 1920x1080 primary at the origin, a rectangle at (100, 50) sized 200x100 lands at (100,
    // 930): 1080 - 150.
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
    // Edges 10.4 and 20.6 become 10 and 21, so a neighbour starting at 20.6 still touches.
    const int left = primary.x() + pixel(rect.minX());
    const int right = primary.x() + pixel(rect.maxX());
    // The flip makes the larger y the top edge.
    const int top = bottom - pixel(rect.maxY());
    const int lower = bottom - pixel(rect.minY());
    return QRect(left, top, right - left, lower - top);
}

QPoint toQt(Point point, const QRect& primary) {
    return QPoint(primary.x() + pixel(point.x), primary.y() + primary.height() - pixel(point.y));
}

std::optional<QRect> desktopWorkArea(const std::vector<std::uint8_t>& property, std::uint32_t desktop) {
    constexpr std::size_t entry = 4 * sizeof(std::uint32_t);
    const std::size_t entries = property.size() / entry;
    if (entries == 0) return std::nullopt;
    // Each desktop has four numbers: 32 bytes hold two entries, and desktop 5 would then use the
    // first.
    const std::size_t index = desktop < entries ? desktop : 0;
    std::uint32_t v[4];
    // Copied because the bytes need not be aligned for 32-bit reads.
    std::memcpy(v, property.data() + index * entry, entry);
    // Another client may write anything here: a rectangle Qt cannot hold counts as none.
    constexpr std::uint32_t limit = std::numeric_limits<std::int16_t>::max();  // X's coordinate range
    // A negative number reads as a huge unsigned one and is refused too.
    for (auto n : v)
        if (n > limit) return std::nullopt;
    if (v[2] == 0 || v[3] == 0) return std::nullopt;
    return QRect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
}

QRect monitorWorkArea(const QRect& available, std::optional<QRect> desktopWorkArea, double scale) {
    if (!desktopWorkArea) return available;
    QRect area = *desktopWorkArea;
    if (scale > 0 && scale != 1) {
        area = QRectF(area.x() / scale, area.y() / scale, area.width() / scale, area.height() / scale).toRect();
    }
    const QRect part = available & area;
    // A work area that misses this monitor leaves it whole.
    return part.isEmpty() ? available : part;
}

// Compares in device pixels, so the available area is scaled up first; the winner is scaled back
// in the other overload.
QRect monitorWorkArea(const QRect& available, const std::vector<QRect>& usable, double scale) {
    const QRect device = scale > 0 && scale != 1
                             ? QRectF(available.x() * scale, available.y() * scale, available.width() * scale,
                                      available.height() * scale)
                                   .toRect()
                             : available;
    std::optional<QRect> best;
    long long bestOverlap = 0;
    for (auto& r : usable) {
        const QRect overlap = device & r;
        const long long size = overlap.isEmpty() ? 0 : static_cast<long long>(overlap.width()) * overlap.height();
        // Starting from 0, a rectangle without overlap is never chosen, and a tie keeps the
        // earlier one.
        if (size > bestOverlap) {
            bestOverlap = size;
            best = r;
        }
    }
    return monitorWorkArea(available, best, scale);
}

}  // namespace platform::x11
