// The desktop labels in the scenario runner: the `signs`, `overlay` and `showingAll` sections of
// `state`, the `misplace` verb (the window server puts a sign on another Space as well), and the
// windows layer of `snapshot`, which draws the program's label windows at their opacity and,
// while Mission Control is open, every desktop as a thumbnail with the signs bound to it.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Simulator.h"
#include "Snapshot.h"
#include "SpaceManager.h"
#include "SpaceSignWindowController.h"
#include "platform/sim/SimWindowHost.h"

namespace simtool {
namespace {

using nlohmann::json;
using zonelet::SpaceSignWindowController;

double rounded(double v) { return std::round(v * 1e6) / 1e6; }

json frameJSON(const platform::Rect& r) {
    return {{"x", rounded(r.x)}, {"y", rounded(r.y)}, {"width", rounded(r.width)}, {"height", rounded(r.height)}};
}

SpaceSignWindowController* controller(Simulator& s) {
    auto* d = s.delegate();
    return d ? d->signs.get() : nullptr;
}

bool isLabelWindow(const platform::Window& w) {
    return dynamic_cast<zonelet::SignView*>(w.contentView()) ||
           dynamic_cast<zonelet::TourOverlayView*>(w.contentView());
}

// The 1-based display whose screen holds the centre of a frame, or null when none does.
json screenHolding(Simulator& s, const platform::Rect& r) {
    auto& displays = s.world().desktop.displays();
    platform::Point centre{r.midX(), r.midY()};
    for (std::size_t i = 0; i < displays.size(); ++i)
        if (displays[i].frame.contains(centre)) return i + 1;
    return nullptr;
}

// The desktop's own record of the window: the Spaces it is on and whether it shows now.
const sim::Window* simWindow(Simulator& s, const platform::Window& w) {
    return s.world().desktop.findWindow(w.windowNumber());
}

const StateField signs("signs", [](Simulator& s) -> json {
    auto out = json::array();
    auto* c = controller(s);
    if (!c) return out;
    auto ordinary = s.world().desktop.ordinaryDesktops();
    for (auto& [id, window] : c->windows()) {
        json sign;
        sign["space"] = id;
        sign["desktop"] = nullptr;
        for (std::size_t i = 0; i < ordinary.size(); ++i)
            if (ordinary[i].id == id) sign["desktop"] = i + 1;
        // The display of the sign's Space, and the display on whose screen it is drawn.
        if (auto d = s.world().desktop.displayIndexOf(id)) sign["display"] = *d + 1;
        else sign["display"] = nullptr;
        sign["screen"] = screenHolding(s, window->frame());
        sign["alpha"] = rounded(window->alphaValue());
        auto* view = dynamic_cast<zonelet::SignView*>(window->contentView());
        sign["text"] = view ? json(view->label.stringValue()) : json(nullptr);
        sign["heat"] = view ? json(rounded(view->heat)) : json(nullptr);
        sign["frame"] = frameJSON(window->frame());
        auto spaces = json::array();
        bool visible = false;
        if (auto* w = simWindow(s, *window)) {
            for (auto sp : w->spaces) spaces.push_back(sp);
            visible = s.world().desktop.isVisible(*w);
        }
        sign["spaces"] = spaces;
        // On its own Space and no other.
        sign["bound"] = spaces.size() == 1 && spaces[0] == id;
        sign["visible"] = visible;
        sign["behavior"] = window->collectionBehavior();
        sign["level"] = window->level();
        out.push_back(sign);
    }
    return out;
});

const StateField signCount("signCount", [](Simulator& s) -> json {
    auto* c = controller(s);
    return c ? c->windows().size() : 0;
});

// How many signs a user sees now: on a Space in front on some display and not transparent.
const StateField signsSeen("signsSeen", [](Simulator& s) -> json {
    auto* c = controller(s);
    if (!c) return 0;
    int seen = 0;
    for (auto& [id, window] : c->windows()) {
        auto* w = simWindow(s, *window);
        if (w && s.world().desktop.isVisible(*w) && window->alphaValue() > 0) ++seen;
    }
    return seen;
});

const StateField overlay("overlay", [](Simulator& s) -> json {
    // The overlay window that is still on screen, including one that is fading out.
    for (auto* w : s.world().windowHost.windows())
        if (dynamic_cast<zonelet::TourOverlayView*>(w->contentView()) && w->isVisible())
            return {{"present", true}, {"alpha", rounded(w->alphaValue())}, {"frame", frameJSON(w->frame())},
                    {"level", w->level()}, {"behavior", w->collectionBehavior()}};
    return {{"present", false}, {"alpha", 0}, {"frame", nullptr}};
});

const StateField showingAll("showingAll", [](Simulator& s) -> json {
    auto* c = controller(s);
    return c && c->isShowing();
});

const Verb misplace("misplace", "misplace N SPACEID", [](Simulator& s, const Args& a) {
    a.expectCount(2, 2);
    s.requireLaunched("misplace");
    auto target = s.desktopNumber(a.integer(1));
    auto space = a.integer(2);
    if (space < 0) throw ScenarioError("a Space ID is not negative");
    auto* c = controller(s);
    auto* sign = c ? c->signFor(target.id) : nullptr;
    if (!sign) throw ScenarioError("desktop " + a.word(1) + " has no sign");
    auto* w = s.world().desktop.findWindow(sign->windowNumber());
    if (!w) throw ScenarioError("the sign of desktop " + a.word(1) + " has no window");
    w->spaces.insert(static_cast<std::uint64_t>(space));
    if (s.world().desktop.onChange) s.world().desktop.onChange();
});

// Drawing ------------------------------------------------------------------------------------

// The content view as it looks now, at its window's size.
QImage renderContent(const platform::Window& w) {
    auto* view = w.contentView();
    auto size = QSize(std::max(1, static_cast<int>(std::round(w.frame().width))),
                      std::max(1, static_cast<int>(std::round(w.frame().height))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (view) {
        if (view->size() != size) view->resize(size);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

void drawWindow(SnapshotCanvas& c, const platform::Window& w, const QRectF& target) {
    if (w.alphaValue() <= 0) return;
    c.painter.save();
    c.painter.setOpacity(std::clamp(w.alphaValue(), 0.0, 1.0));
    c.painter.setRenderHint(QPainter::SmoothPixmapTransform);
    c.painter.drawImage(target, renderContent(w));
    c.painter.restore();
}

QColor desktopColor(std::size_t index) { return QColor::fromHsv(static_cast<int>((200 + index * 47) % 360), 90, 150); }

void drawMissionControl(Simulator& s, SnapshotCanvas& c) {
    auto& desktop = s.world().desktop;
    auto& painter = c.painter;
    painter.fillRect(QRectF(0, 0, c.screen.width, c.screen.height), QColor(20, 22, 28, 235));
    // Each display shows its own desktops, numbered and coloured as across all displays.
    auto all = desktop.ordinaryDesktops();
    std::vector<std::size_t> ordinary;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (desktop.displayIndexOf(all[i].id) == c.display) ordinary.push_back(i);
    if (ordinary.empty()) return;
    double n = static_cast<double>(ordinary.size());
    double gap = 24;
    double thumbWidth = std::min(c.screen.width * 0.2, (c.screen.width - gap * (n + 1)) / n);
    double scale = thumbWidth / c.screen.width;
    double thumbHeight = c.screen.height * scale;
    double total = n * thumbWidth + (n - 1) * gap;
    double left = (c.screen.width - total) / 2;
    double top = c.menuBarHeight + 28;
    auto front = c.display < desktop.displays().size() ? desktop.displays()[c.display].currentSpace
                                                        : desktop.activeSpace();
    auto windows = s.world().windowHost.windows();
    for (std::size_t k = 0; k < ordinary.size(); ++k) {
        auto i = ordinary[k];
        QRectF thumb(left + static_cast<double>(k) * (thumbWidth + gap), top, thumbWidth, thumbHeight);
        QLinearGradient g(thumb.topLeft(), thumb.bottomLeft());
        g.setColorAt(0, desktopColor(i));
        g.setColorAt(1, desktopColor(i).darker(160));
        QPainterPath clip;
        clip.addRoundedRect(thumb, 6, 6);
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(thumb, g);
        for (auto* w : windows) {
            auto* sw = simWindow(s, *w);
            if (!sw || !sw->onScreen || !isLabelWindow(*w)) continue;
            if (!sw->allSpaces && !sw->spaces.count(all[i].id)) continue;
            auto f = c.toImage(w->frame());
            QRectF target(thumb.x() + f.x() * scale, thumb.y() + f.y() * scale, f.width() * scale,
                          f.height() * scale);
            drawWindow(c, *w, target);
        }
        painter.restore();
        if (all[i].id == front) {
            painter.setPen(QPen(QColor(255, 255, 255, 220), 3));
            painter.drawRoundedRect(thumb.adjusted(-2, -2, 2, 2), 7, 7);
        }
        painter.setPen(QColor(235, 235, 240));
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.drawText(QRectF(thumb.x(), thumb.bottom() + 6, thumb.width(), 18), Qt::AlignCenter,
                         QString("Desktop %1").arg(k + 1));
    }
}

const SnapshotLayer windowsLayer(100, [](Simulator& s, SnapshotCanvas& c) {
    if (s.world().missionControl.isOpen()) {
        drawMissionControl(s, c);
        return;
    }
    auto windows = s.world().windowHost.windows();
    std::stable_sort(windows.begin(), windows.end(), [](auto* a, auto* b) { return a->level() < b->level(); });
    for (auto* w : windows) {
        auto* sw = simWindow(s, *w);
        if (!sw || !isLabelWindow(*w) || !s.world().desktop.isVisible(*sw)) continue;
        drawWindow(c, *w, c.toImage(w->frame()));
    }
});

}  // namespace
}  // namespace simtool
