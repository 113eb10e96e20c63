/*
 * Composes pictures of the simulated screens from registered layers and writes them as PNG files.
 * SnapshotLayer objects add their painters to a table during static initialisation; renderDisplay
 * runs the whole table for one display, and renderSnapshot either returns one such picture or
 * pastes them all into a larger one. The `snapshot` verb checks its arguments, renders and saves
 * into the output directory.
 */
#include "Snapshot.h"

#include <algorithm>
#include <map>

namespace simtool {
namespace {

// A multimap, so layers may share an order number; those with equal numbers paint in the order
// they were registered.
std::multimap<int, SnapshotPainter>& layers() {
    static std::multimap<int, SnapshotPainter> table;
    return table;
}

// The desktop itself: a calm gradient per desktop, so that pictures of different desktops differ.
const SnapshotLayer background(0, [](Simulator& s, SnapshotCanvas& c) {
    auto& desktop = s.world().desktop;
    auto ordinary = desktop.ordinaryDesktops();
    auto& displays = desktop.displays();
    // Each display shows its own current space. The active space is the fallback for the picture
    // drawn when there are no displays.
    auto front = c.display < displays.size() ? displays[c.display].currentSpace : desktop.activeSpace();
    int index = 0;
    for (std::size_t i = 0; i < ordinary.size(); ++i)
        if (ordinary[i].id == front) index = static_cast<int>(i);
    QLinearGradient g(0, 0, 0, c.screen.height);
    // Steps the hue by 47 degrees per desktop: index 0 gives 200, 1 gives 247 and 4 gives 28 after
    // wrapping. A space that is not an ordinary desktop keeps index 0.
    QColor top = QColor::fromHsv((200 + index * 47) % 360, 90, 150);
    g.setColorAt(0, top);
    g.setColorAt(1, top.darker(160));
    c.painter.fillRect(QRectF(0, 0, c.screen.width, c.screen.height), g);
});

QImage renderDisplay(Simulator& s, std::size_t display, const platform::Rect& screen) {
    QImage image(static_cast<int>(screen.width), static_cast<int>(screen.height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    SnapshotCanvas canvas{painter, screen, s.world().screens.menuBarHeight(), display};
    for (auto& [order, paint] : layers()) {
        // Saving and restoring keeps one layer's pen, brush or clip from leaking into the next.
        painter.save();
        paint(s, canvas);
        painter.restore();
    }
    return image;
}

}  // namespace

SnapshotLayer::SnapshotLayer(int order, SnapshotPainter painter) {
    layers().emplace(order, std::move(painter));
}

QImage renderSnapshot(Simulator& s, std::optional<std::size_t> display) {
    auto& displays = s.world().desktop.displays();
    if (displays.empty()) return renderDisplay(s, 0, {0, 0, 1440, 900});
    if (display) return renderDisplay(s, *display, displays.at(*display).frame);
    if (displays.size() == 1) return renderDisplay(s, 0, displays.front().frame);
    // Side by side as arranged: the union of the screens, y up, with black where none is.
    auto bounds = displays.front().frame;
    for (auto& d : displays) {
        double minX = std::min(bounds.x, d.frame.x), minY = std::min(bounds.y, d.frame.y);
        double maxX = std::max(bounds.maxX(), d.frame.maxX()), maxY = std::max(bounds.maxY(), d.frame.maxY());
        bounds = {minX, minY, maxX - minX, maxY - minY};
    }
    QImage image(static_cast<int>(bounds.width), static_cast<int>(bounds.height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (std::size_t i = 0; i < displays.size(); ++i) {
        auto& f = displays[i].frame;
        // Flips the y axis, since frames count upwards. With screens 1440x900 at (0, 0) and
        // 1000x700 at (1440, 100), the union is 2440x900 and the second is drawn at (1440, 100),
        // as 900 - 800 is 100.
        painter.drawImage(QPointF(f.x - bounds.x, bounds.maxY() - f.maxY()), renderDisplay(s, i, f));
    }
    return image;
}

namespace {
const Verb snapshot("snapshot", "snapshot NAME [display N]", [](Simulator& s, const Args& a) {
    a.expectCount(1, 3);
    auto name = a.word(1);
    std::optional<std::size_t> display;
    if (a.has(2)) {
        // The count check lets two arguments through, so `snapshot a display` without a number is
        // caught here.
        if (a.word(2) != "display" || !a.has(3)) throw ScenarioError("usage: snapshot NAME [display N]");
        auto n = a.integer(3);
        if (n < 1 || n > static_cast<long long>(s.world().desktop.displays().size()))
            throw ScenarioError("there is no display " + a.word(3));
        display = static_cast<std::size_t>(n - 1);
    }
    // Keeps the file directly in the output directory, as the name becomes part of a path.
    if (name.find('/') != std::string::npos || name.starts_with("."))
        throw ScenarioError("a snapshot name is a plain file name");
    if (!s.outDir()) throw ScenarioError("'snapshot' needs --out DIR");
    auto path = *s.outDir() / (name.ends_with(".png") ? name : name + ".png");
    if (!renderSnapshot(s, display).save(QString::fromStdString(path.string()), "PNG"))
        throw ScenarioError("could not write " + path.string());
    s.printTimed("snapshot " + path.string());
});
}  // namespace

}  // namespace simtool
