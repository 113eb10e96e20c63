// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/LayerShellWindowHost.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace platform::wayland {

namespace {
constexpr const char* kNameSpace = "zonelet-label";
}

bool drawnAsLayerSurface(const Window& window) {
    return (window.styleMask() & stylemask::titled) == 0 && window.ignoresMouseEvents();
}

// With outputs of 1920x1080 at (0,0) and (1920,0), a 100x20 frame at (1900,10) gives two parts:
// 20x20 at (1900,10) on the first, taken from (0,0) in the frame, and 80x20 at (0,10) on the
// second, taken from (20,0). An output the frame misses gives none.
std::vector<OutputPart> partsOn(const std::vector<std::unique_ptr<Output>>& outputs, QRect frame) {
    std::vector<OutputPart> out;
    for (auto& o : outputs) {
        if (o->frame.isEmpty()) continue;
        QRect part = frame.intersected(o->frame);
        if (part.isEmpty()) continue;
        out.push_back({o.get(), part.translated(-o->frame.topLeft()), part.translated(-frame.topLeft())});
    }
    return out;
}

LayerShellWindowHost::LayerShellWindowHost(WaylandConnection& connection, Options options)
    : connection_(connection), options_(std::move(options)) {
    // Existing surfaces are dropped before the update, so none is matched to an output that has
    // changed and each is built anew. The picture is kept unless the frame differs too.
    connection_.onOutputsChanged = [this] {
        for (auto& [number, entry] : entries_) {
            entry.surfaces.clear();
            update(entry, false);
        }
    };
}

LayerShellWindowHost::~LayerShellWindowHost() { connection_.onOutputsChanged = nullptr; }

int LayerShellWindowHost::attach(Window& window) {
    // The inner host assigns the number, which is the key here as well. Nothing is drawn until a
    // change or a Space update arrives.
    int number = options_.inner->attach(window);
    entries_[number].window = &window;
    return number;
}

void LayerShellWindowHost::detach(Window& window) {
    // Erasing the entry destroys its surfaces and its pointer to the window, which must not
    // outlive the attachment.
    entries_.erase(window.windowNumber());
    options_.inner->detach(window);
}

void LayerShellWindowHost::changed(Window& window, Change what) {
    options_.inner->changed(window, what);
    auto it = entries_.find(window.windowNumber());
    if (it == entries_.end()) return;
    // Other changes still go through update, which may show, hide or re-blend the window with the
    // picture it already has.
    bool redraw = what == Change::frame || what == Change::content || what == Change::attributes;
    update(it->second, redraw);
}

void LayerShellWindowHost::currentDesktopChanged() {
    for (auto& [number, entry] : entries_) update(entry, false);
}

bool LayerShellWindowHost::addToSpaces(int number, const std::vector<std::uint64_t>& spaces) {
    // The keeper of the Spaces goes first, because update asks it through wantsShown and has to
    // see the new membership.
    bool known = options_.spaces->addToSpaces(number, spaces);
    if (auto it = entries_.find(number); it != entries_.end()) update(it->second, false);
    return known;
}

bool LayerShellWindowHost::removeFromSpaces(int number, const std::vector<std::uint64_t>& spaces) {
    bool known = options_.spaces->removeFromSpaces(number, spaces);
    if (auto it = entries_.find(number); it != entries_.end()) update(it->second, false);
    return known;
}

std::optional<std::vector<std::uint64_t>> LayerShellWindowHost::spacesOf(int number) const {
    return options_.spaces->spacesOf(number);
}

std::vector<const OverlaySurface*> LayerShellWindowHost::surfacesOf(int number) const {
    std::vector<const OverlaySurface*> out;
    if (auto it = entries_.find(number); it != entries_.end())
        for (auto& s : it->second.surfaces) out.push_back(s.get());
    return out;
}

bool LayerShellWindowHost::wantsShown(const Entry& entry) const {
    auto& window = *entry.window;
    if (!drawnAsLayerSurface(window) || !window.isVisible() || window.alphaValue() <= 0) return false;
    if (window.joinsAllSpaces()) return true;
    // If the current Space or the window's own Spaces are unknown, the window stays hidden; only
    // one that joins all Spaces is shown without asking.
    auto current = options_.currentSpace ? options_.currentSpace() : std::nullopt;
    auto spaces = options_.spaces->spacesOf(window.windowNumber());
    return current && spaces && std::find(spaces->begin(), spaces->end(), *current) != spaces->end();
}

void LayerShellWindowHost::render(Entry& entry) {
    auto& window = *entry.window;
    auto* content = window.contentView();
    if (content && content->size() != entry.frame.size()) content->resize(entry.frame.size());
    auto background = window.backgroundColor();
    bool clear = !background.isValid() || background.alpha() == 0;
    // A content that keeps its picture is shown as it is, not painted again.
    if (auto* pictured = dynamic_cast<PicturedContent*>(content); pictured && clear) {
        QImage picture = pictured->picture();
        // Only a picture of exactly the frame's size and in this format can be cut into parts as
        // it is; with any other the content is painted below.
        if (picture.size() == entry.frame.size() && picture.format() == QImage::Format_ARGB32_Premultiplied) {
            entry.picture = std::move(picture);
            return;
        }
    }
    QImage picture(entry.frame.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    if (!clear) p.fillRect(picture.rect(), background);
    // Without the DrawWindowBackground flag the widget adds no backdrop of its own, so a clear
    // window stays transparent around its content.
    if (content) content->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    entry.picture = std::move(picture);
}

// Brings the surfaces in line with the window's present state: hides it, or renders if needed and
// then matches one surface to each covered output. It can be called at any time, as it works out
// everything again from the window.
void LayerShellWindowHost::update(Entry& entry, bool redraw) {
    if (!wantsShown(entry)) {
        entry.surfaces.clear();
        // A null picture makes the next showing render afresh, even when redraw is false.
        entry.picture = QImage();
        return;
    }
    auto& window = *entry.window;
    QRect frame = options_.qtFrame(window);
    if (frame.isEmpty()) {
        entry.surfaces.clear();
        return;
    }
    // A move without a resize counts too, and renders again.
    bool moved = frame != entry.frame;
    entry.frame = frame;
    if (redraw || moved || entry.picture.isNull()) render(entry);
    auto parts = partsOn(connection_.outputs(), frame);
    // One surface per output the frame covers: kept while its output stays covered.
    std::vector<std::unique_ptr<OverlaySurface>> surfaces;
    for (auto& part : parts) {
        // Surfaces are matched by output. Those already taken over are null in the old list, hence
        // the check of s, and a closed one is replaced by a new one.
        auto same = std::find_if(entry.surfaces.begin(), entry.surfaces.end(),
                                 [&](auto& s) { return s && s->output() == part.output->output && !s->isClosed(); });
        std::unique_ptr<OverlaySurface> surface;
        if (same != entry.surfaces.end()) {
            surface = std::move(*same);
            if (surface->rect() != part.onOutput) surface->place(part.onOutput);
        } else {
            surface = std::make_unique<OverlaySurface>(connection_, *part.output, part.onOutput,
                                                       OverlaySurface::Input::none, kNameSpace);
        }
        // Opacity is applied here and not in the stored picture, so the same picture serves at
        // whatever alpha the window has next.
        surface->draw(entry.picture.copy(part.inFrame), window.alphaValue());
        surfaces.push_back(std::move(surface));
    }
    // What is left in the old list, surfaces on outputs no longer covered or closed ones, is
    // destroyed by this assignment.
    entry.surfaces = std::move(surfaces);
}

}  // namespace platform::wayland
