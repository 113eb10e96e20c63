#include "Snapshot.h"

#include <map>

namespace simtool {
namespace {

std::multimap<int, SnapshotPainter>& layers() {
    static std::multimap<int, SnapshotPainter> table;
    return table;
}

// The desktop itself: a calm gradient per desktop, so that pictures of different desktops differ.
const SnapshotLayer background(0, [](Simulator& s, SnapshotCanvas& c) {
    auto ordinary = s.world().desktop.ordinaryDesktops();
    auto active = s.world().desktop.activeSpace();
    int index = 0;
    for (std::size_t i = 0; i < ordinary.size(); ++i)
        if (ordinary[i].id == active) index = static_cast<int>(i);
    QLinearGradient g(0, 0, 0, c.screen.height);
    QColor top = QColor::fromHsv((200 + index * 47) % 360, 90, 150);
    g.setColorAt(0, top);
    g.setColorAt(1, top.darker(160));
    c.painter.fillRect(QRectF(0, 0, c.screen.width, c.screen.height), g);
});

}  // namespace

SnapshotLayer::SnapshotLayer(int order, SnapshotPainter painter) {
    layers().emplace(order, std::move(painter));
}

QImage renderSnapshot(Simulator& s) {
    auto main = s.world().screens.mainScreenFrame().value_or(platform::Rect{0, 0, 1440, 900});
    QImage image(static_cast<int>(main.width), static_cast<int>(main.height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    SnapshotCanvas canvas{painter, main, s.world().screens.menuBarHeight()};
    for (auto& [order, paint] : layers()) {
        painter.save();
        paint(s, canvas);
        painter.restore();
    }
    return image;
}

namespace {
const Verb snapshot("snapshot", "snapshot NAME", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1);
    auto name = a.word(1);
    if (name.find('/') != std::string::npos || name.starts_with("."))
        throw ScenarioError("a snapshot name is a plain file name");
    if (!s.outDir()) throw ScenarioError("'snapshot' needs --out DIR");
    auto path = *s.outDir() / (name.ends_with(".png") ? name : name + ".png");
    if (!renderSnapshot(s).save(QString::fromStdString(path.string()), "PNG"))
        throw ScenarioError("could not write " + path.string());
    s.printTimed("snapshot " + path.string());
});
}  // namespace

}  // namespace simtool
