#include "platform/x11/X11WindowHost.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <xcb/xcb.h>

#include "platform/x11/X11Geometry.h"

#include <xcb/xcb.h>

namespace platform::x11 {

namespace {

bool isTitled(const Window& window) { return (window.styleMask() & stylemask::titled) != 0; }

Qt::WindowFlags flagsFor(const Window& window) {
    if (isTitled(window)) {
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (window.styleMask() & stylemask::closable) flags |= Qt::WindowCloseButtonHint;
        if (window.styleMask() & stylemask::miniaturizable) flags |= Qt::WindowMinimizeButtonHint;
        if (window.styleMask() & stylemask::resizable) flags |= Qt::WindowMaximizeButtonHint;
        return flags;
    }
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                            Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    if (window.ignoresMouseEvents()) flags |= Qt::WindowTransparentForInput;
    return flags;
}

// The top-level window: paints the window's background colour under the content, and turns
// the window manager's close button into ordering the window out (closing only hides it).
class HostWidget : public QWidget {
public:
    explicit HostWidget(Window& window) : window_(window) {}

    QColor background;

protected:
    void paintEvent(QPaintEvent*) override {
        if (background.alpha() == 0) return;
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), background);
    }
    void resizeEvent(QResizeEvent*) override {
        if (auto* content = window_.contentView(); content && content->parentWidget() == this)
            content->setGeometry(rect());
    }
    void closeEvent(QCloseEvent* event) override {
        // Only the user's close (from the window manager) is turned away; Qt's own close of
        // every window when the program quits must go through, or the quit is cancelled.
        if (!event->spontaneous()) {
            event->accept();
            return;
        }
        event->ignore();
        window_.orderOut();
    }

private:
    Window& window_;
};

// A window on another monitor showing a centred window's content, drawn again whenever the
// content paints. `rendering` is set while it draws, so that the content's paint it causes is
// not taken for a change.
class MirrorWidget : public QWidget {
public:
    MirrorWidget(Window& window, bool& rendering) : window_(window), rendering_(rendering) {}

protected:
    void paintEvent(QPaintEvent*) override {
        auto* content = window_.contentView();
        if (!content || content->width() <= 0 || content->height() <= 0) return;
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        QColor background = window_.backgroundColor();
        p.fillRect(rect(), background.isValid() ? background : QColor(Qt::transparent));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.scale(width() / static_cast<double>(content->width()), height() / static_cast<double>(content->height()));
        rendering_ = true;
        content->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        rendering_ = false;
    }

private:
    Window& window_;
    bool& rendering_;
};

// Tells the mirrors of a window when its content painted.
class PaintWatcher : public QObject {
public:
    PaintWatcher(std::function<void()> painted, bool& rendering) : painted_(std::move(painted)), rendering_(rendering) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !rendering_) painted_();
        return false;
    }

private:
    std::function<void()> painted_;
    bool& rendering_;
};

// The largest scale, up to 1, at which a window's size fits a monitor as the program's labels
// fit the primary one (at most 90 % of its width and 60 % of its height, or its full size).
double fitScale(QSize size, QSize primary, QSize monitor) {
    if (size.isEmpty() || monitor.isEmpty()) return 1;
    double w = size.width() > 0.9 * primary.width() ? monitor.width() : 0.9 * monitor.width();
    double h = size.height() > 0.6 * primary.height() ? monitor.height() : 0.6 * monitor.height();
    return std::min({1.0, w / size.width(), h / size.height()});
}

// Qt's X connection, when the windows are on X: a borderless window shown once is then mapped
// and unmapped there directly, so that it comes back with what Qt last drew for it (Qt's own
// show would draw it anew).
xcb_connection_t* qtConnection() {
    auto* x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x ? x->connection() : nullptr;
}

// Maps or unmaps a window Qt has shown, on the X server only; false when Qt must do it.
bool mapDirectly(QWidget& widget, bool map) {
    auto* c = qtConnection();
    if (!c || !widget.isVisible() || !widget.internalWinId()) return false;
    auto id = static_cast<xcb_window_t>(widget.internalWinId());
    if (map) xcb_map_window(c, id);
    else xcb_unmap_window(c, id);
    xcb_flush(c);
    return true;
}

}  // namespace

struct X11WindowHost::Entry {
    Window* window = nullptr;
    std::unique_ptr<HostWidget> widget;
    std::set<std::uint64_t> spaces;
    Qt::WindowFlags flags;
    bool shown = false;
    std::uint64_t raisedAt = 0;
    // The same window on the other monitors, with the screen each one is on.
    std::vector<std::pair<QScreen*, std::unique_ptr<MirrorWidget>>> mirrors;
    std::unique_ptr<PaintWatcher> watcher;
    QPointer<QWidget> watched;  // the content may be replaced (and deleted) first
    bool rendering = false;
    // Unmapped on the X server while Qt takes it for shown (mapDirectly).
    bool unmapped = false;
    // The shape worked out from the content's picture of that cache key.
    QRegion shape;
    qint64 shapeOf = 0;
};

X11WindowHost::X11WindowHost(Options options) : options_(std::move(options)), context_(std::make_unique<QObject>()) {
    refreshCompositor();
    auto watch = [this](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context_.get(), [this] { screensChanged(); });
    };
    for (auto* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, context_.get(), [this, watch](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    // Removed: the mirror on it goes before Qt moves it to another screen.
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, context_.get(), [this](QScreen* gone) {
        for (auto& [number, entry] : entries_)
            std::erase_if(entry->mirrors, [gone](auto& m) { return m.first == gone; });
        screensChanged();
    });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, context_.get(), [this] { screensChanged(); });
}

X11WindowHost::~X11WindowHost() {
    // Content views belong to their windows, which may outlive the host.
    for (auto& [number, entry] : entries_) {
        if (entry->watched && entry->watcher) entry->watched->removeEventFilter(entry->watcher.get());
        entry->mirrors.clear();
        if (auto* content = entry->window->contentView(); content && content->parentWidget() == entry->widget.get())
            content->setParent(nullptr);
    }
}

X11WindowHost::Entry* X11WindowHost::find(int number) const {
    auto it = entries_.find(number);
    return it == entries_.end() ? nullptr : it->second.get();
}

int X11WindowHost::attach(Window& window) {
    int number = nextNumber_++;
    auto entry = std::make_unique<Entry>();
    entry->window = &window;
    entry->widget = std::make_unique<HostWidget>(window);
    applyFlags(*entry);
    applyFrame(*entry);
    applyOpacity(*entry);
    entries_[number] = std::move(entry);
    return number;
}

void X11WindowHost::detach(Window& window) {
    auto it = entries_.find(window.windowNumber());
    if (it == entries_.end()) return;
    auto& entry = *it->second;
    if (entry.watched && entry.watcher) entry.watched->removeEventFilter(entry.watcher.get());
    entry.mirrors.clear();
    if (auto* content = window.contentView(); content && content->parentWidget() == entry.widget.get())
        content->setParent(nullptr);
    entry.widget->hide();
    entries_.erase(it);
}

void X11WindowHost::changed(Window& window, Change what) {
    auto* entry = find(window.windowNumber());
    if (!entry) return;
    // Qt sends its requests when it next reads events from the server; a change made on a timer
    // at rest (a fade's last frame) would wait there for some unrelated event, with the window
    // on screen as it was.
    struct Flush {
        ~Flush() {
            // Only Qt on xcb has a connection here (the offscreen platform answers with none).
            auto* x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            if (x && x->connection()) xcb_flush(x->connection());
        }
    } flush;
    switch (what) {
        case Change::frame:
            applyFrame(*entry);
            break;
        case Change::alpha:
            applyOpacity(*entry);
            updateVisibility(*entry);
            break;
        case Change::level:
            if (entry->shown) restack();
            break;
        case Change::behavior:
            updateVisibility(*entry);
            break;
        case Change::order:
            // Ordered front, a window lands on the current desktop unless it is on some already;
            // ordered out, it leaves every desktop.
            if (window.isVisible()) {
                if (!window.joinsAllSpaces() && entry->spaces.empty())
                    if (auto current = options_.currentSpace ? options_.currentSpace() : std::nullopt)
                        entry->spaces.insert(*current);
            } else {
                entry->spaces.clear();
            }
            if (window.isVisible()) entry->raisedAt = ++raiseSerial_;
            updateVisibility(*entry);
            if (entry->shown) restack();
            break;
        case Change::content:
            applyContent(*entry);
            break;
        case Change::attributes:
            applyFlags(*entry);
            break;
    }
}

void X11WindowHost::applyFlags(Entry& entry) {
    auto& window = *entry.window;
    auto& widget = *entry.widget;
    Qt::WindowFlags flags = flagsFor(window);
    bool titled = isTitled(window);
    widget.setWindowTitle(QString::fromStdString(window.title()));
    QColor background = window.backgroundColor();
    if (!background.isValid()) background = titled ? widget.palette().color(QPalette::Window) : QColor(Qt::transparent);
    if (widget.background != background) {
        widget.background = background;
        widget.update();
    }
    if (flags == entry.flags) return;
    // New flags make Qt create a new native window, unmapped: show it again if it was.
    bool wasShown = entry.shown;
    entry.flags = flags;
    widget.setAttribute(Qt::WA_TranslucentBackground, !titled);
    widget.setAttribute(Qt::WA_ShowWithoutActivating, !titled);
    widget.setAttribute(Qt::WA_X11DoNotAcceptFocus, !titled);
    widget.setWindowFlags(flags);
    entry.shown = false;
    entry.unmapped = false;  // Qt's new window is hidden for Qt too
    applyFrame(entry);
    applyOpacity(entry);
    if (wasShown) updateVisibility(entry);
}

void X11WindowHost::applyFrame(Entry& entry) {
    auto& window = *entry.window;
    auto& widget = *entry.widget;
    QRect geometry = toQt(window.frame(), primaryScreenGeometry());
    if (isTitled(window) && !(window.styleMask() & stylemask::resizable)) {
        widget.setFixedSize(geometry.size());
    } else {
        widget.setMinimumSize(0, 0);
        widget.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (widget.geometry() != geometry) widget.setGeometry(geometry);
    applyShape(entry);
    applyMirrors(entry);
}

void X11WindowHost::applyContent(Entry& entry) {
    auto* content = entry.window->contentView();
    if (!content) return;
    content->setParent(entry.widget.get());
    content->setGeometry(entry.widget->rect());
    content->show();
    if (entry.watched != content) {
        if (entry.watched && entry.watcher) entry.watched->removeEventFilter(entry.watcher.get());
        Entry* e = &entry;
        entry.watcher = std::make_unique<PaintWatcher>(
            [e] {
                for (auto& [screen, mirror] : e->mirrors) mirror->update();
            },
            entry.rendering);
        content->installEventFilter(entry.watcher.get());
        entry.watched = content;
    }
    applyShape(entry);
    applyMirrors(entry);
}

QRegion X11WindowHost::opaquePart(const QImage& picture) {
    // Row by row, the runs of pixels at least half opaque; a row with the same runs as the one
    // above extends that band. The bands come out in the order a region keeps them in.
    QImage argb = picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_ARGB32
                      ? picture
                      : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, above;
    std::size_t bandStart = 0;
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        runs.clear();
        for (int x = 0; x < argb.width();) {
            if (qAlpha(line[x]) < 128) {
                ++x;
                continue;
            }
            int start = x;
            while (x < argb.width() && qAlpha(line[x]) >= 128) ++x;
            runs.emplace_back(start, x - start);
        }
        if (y > 0 && runs == above && !runs.empty()) {
            for (std::size_t i = bandStart; i < rects.size(); ++i) rects[i].setBottom(y);
            continue;
        }
        bandStart = rects.size();
        for (auto [x, width] : runs) rects.emplace_back(x, y, width, 1);
        std::swap(runs, above);
    }
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    if (qreal scale = picture.devicePixelRatio(); scale != 1 && scale > 0)
        region = QTransform::fromScale(1 / scale, 1 / scale).map(region);
    return region;
}

QRegion X11WindowHost::paintedShape(QWidget& content) {
    if (auto* pictured = dynamic_cast<PicturedContent*>(&content)) return opaquePart(pictured->picture());
    QImage picture(content.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    content.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return opaquePart(picture);
}

void X11WindowHost::applyOpacity(Entry& entry) {
    auto& window = *entry.window;
    auto& widget = *entry.widget;
    widget.setWindowOpacity(composited_ ? window.alphaValue() : 1.0);
    for (auto& [screen, mirror] : entry.mirrors) mirror->setWindowOpacity(widget.windowOpacity());
}

void X11WindowHost::applyShape(Entry& entry) {
    // Worked out when the window is mapped, and again when its frame or content changes.
    if (!entry.shown) return;
    auto& window = *entry.window;
    auto& widget = *entry.widget;
    // Without a compositor a transparent pixel is drawn black: the window takes the shape of
    // what its content paints.
    auto* content = window.contentView();
    if (composited_ || isTitled(window) || !content || window.isOpaque() || widget.background.alpha() == 255) {
        if (!widget.mask().isEmpty()) widget.clearMask();
        return;
    }
    // A window of no size has nothing to shape (and nothing could paint into it).
    if (content->width() <= 0 || content->height() <= 0) return;
    QRegion shape;
    // A content that keeps its picture gives the same shape until it draws a new one.
    if (auto* pictured = dynamic_cast<PicturedContent*>(content)) {
        QImage picture = pictured->picture();
        if (entry.shapeOf != picture.cacheKey()) {
            entry.shape = opaquePart(picture);
            entry.shapeOf = picture.cacheKey();
        }
        shape = entry.shape.translated(content->pos());
    } else {
        shape = paintedShape(*content).translated(content->pos());
    }
    if (shape.isEmpty()) shape = QRegion(0, 0, 1, 1);  // nothing painted: nothing to see
    if (widget.mask() != shape) widget.setMask(shape);
}

void X11WindowHost::applyMirrors(Entry& entry) {
    auto screens = QGuiApplication::screens();
    if (screens.size() < 2 && entry.mirrors.empty()) return;  // the common case: one monitor
    auto& window = *entry.window;
    auto& widget = *entry.widget;
    auto* primary = QGuiApplication::primaryScreen();
    QRect geometry = widget.geometry();
    bool centred = options_.mirrorOnEveryMonitor && primary && !isTitled(window) && window.contentView() && !geometry.isEmpty() &&
                   std::abs(geometry.center().x() - primary->geometry().center().x()) <= 1 &&
                   std::abs(geometry.center().y() - primary->geometry().center().y()) <= 1;
    if (!centred) {
        entry.mirrors.clear();
        return;
    }
    // One mirror per other monitor, kept while its monitor stays.
    std::vector<std::pair<QScreen*, std::unique_ptr<MirrorWidget>>> kept;
    for (auto* screen : screens) {
        if (screen == primary) continue;
        auto it = std::find_if(entry.mirrors.begin(), entry.mirrors.end(), [screen](auto& m) { return m.first == screen; });
        if (it != entry.mirrors.end()) {
            kept.push_back(std::move(*it));
            continue;
        }
        auto mirror = std::make_unique<MirrorWidget>(window, entry.rendering);
        mirror->setAttribute(Qt::WA_TranslucentBackground);
        mirror->setAttribute(Qt::WA_ShowWithoutActivating);
        mirror->setAttribute(Qt::WA_X11DoNotAcceptFocus);
        mirror->setWindowFlags(flagsFor(window) | Qt::WindowTransparentForInput);
        kept.emplace_back(screen, std::move(mirror));
    }
    entry.mirrors = std::move(kept);
    for (auto& [screen, mirror] : entry.mirrors) {
        QRect monitor = screen->geometry();
        double scale = fitScale(geometry.size(), primary->geometry().size(), monitor.size());
        QSize size(static_cast<int>(std::lround(geometry.width() * scale)),
                   static_cast<int>(std::lround(geometry.height() * scale)));
        QRect place(monitor.center() - QPoint(size.width() / 2, size.height() / 2), size);
        if (mirror->geometry() != place) mirror->setGeometry(place);
        mirror->setWindowOpacity(widget.windowOpacity());
        QRegion mask = widget.mask();
        if (!mask.isEmpty() && scale != 1) mask = QTransform::fromScale(scale, scale).map(mask);
        if (mirror->mask() != mask) {
            if (mask.isEmpty())
                mirror->clearMask();
            else
                mirror->setMask(mask);
        }
        if (entry.shown && !mirror->isVisible()) {
            mirror->show();
            mirror->raise();
        } else if (!entry.shown && mirror->isVisible()) {
            mirror->hide();
        }
        mirror->update();
    }
}

bool X11WindowHost::wantsShown(const Entry& entry) const {
    auto& window = *entry.window;
    if (!window.isVisible() || window.alphaValue() <= 0) return false;
    if (shownElsewhere_ && shownElsewhere_(window)) return false;
    // The window manager keeps a managed window on its desktop.
    if (isTitled(window) || window.joinsAllSpaces()) return true;
    auto current = options_.currentSpace ? options_.currentSpace() : std::nullopt;
    return current && entry.spaces.count(*current) > 0;
}

void X11WindowHost::updateVisibility(Entry& entry) {
    bool wanted = wantsShown(entry);
    if (wanted == entry.shown) return;
    entry.shown = wanted;
    auto& widget = *entry.widget;
    bool direct = !isTitled(*entry.window);
    if (!wanted) {
        entry.unmapped = direct && mapDirectly(widget, false);
        if (!entry.unmapped) widget.hide();
        for (auto& [screen, mirror] : entry.mirrors) mirror->hide();
        return;
    }
    bool wasComposited = composited_;
    refreshCompositor();
    // A content that keeps a picture has it drawn for its look before the window is seen; a
    // window showing an older one is painted again as it comes back.
    if (auto* pictured = dynamic_cast<PicturedContent*>(entry.window->contentView())) pictured->picture();
    for (auto& [number, other] : entries_)
        if (other.get() == &entry || composited_ != wasComposited) {
            applyOpacity(*other);
            applyShape(*other);
        }
    if (!entry.unmapped || !mapDirectly(widget, true)) widget.show();
    entry.unmapped = false;
    applyMirrors(entry);
    if (isTitled(*entry.window)) {
        widget.raise();
        widget.activateWindow();
    } else {
        restack();
    }
}

void X11WindowHost::restack() {
    // Higher levels above lower ones; within a level, the window ordered front last on top.
    std::vector<Entry*> shown;
    for (auto& [number, entry] : entries_)
        if (entry->shown && !isTitled(*entry->window)) shown.push_back(entry.get());
    std::stable_sort(shown.begin(), shown.end(), [](const Entry* a, const Entry* b) {
        if (a->window->level() != b->window->level()) return a->window->level() < b->window->level();
        return a->raisedAt < b->raisedAt;
    });
    for (auto* entry : shown) {
        entry->widget->raise();
        for (auto& [screen, mirror] : entry->mirrors) mirror->raise();
    }
}

void X11WindowHost::refreshCompositor() {
    composited_ = options_.compositorRunning && options_.compositorRunning();
}

void X11WindowHost::currentDesktopChanged() {
    bool wasComposited = composited_;
    refreshCompositor();
    if (composited_ != wasComposited)
        for (auto& [number, entry] : entries_) {
            applyOpacity(*entry);
            applyShape(*entry);
        }
    // The windows of the new desktop are mapped before those of the old one go, so that where
    // they overlap (labels are centred alike) nothing below is exposed and drawn in between.
    for (bool show : {true, false})
        for (auto& [number, entry] : entries_)
            if (wantsShown(*entry) == show) updateVisibility(*entry);
}

void X11WindowHost::screensChanged() {
    for (auto& [number, entry] : entries_) {
        applyFrame(*entry);
        if (auto* content = entry->window->contentView()) content->update();
    }
}

std::vector<QWidget*> X11WindowHost::mirrorWindows(int number) const {
    std::vector<QWidget*> out;
    if (auto* entry = find(number))
        for (auto& [screen, mirror] : entry->mirrors) out.push_back(mirror.get());
    return out;
}

bool X11WindowHost::addToSpaces(int number, const std::vector<std::uint64_t>& spaces) {
    auto* entry = find(number);
    if (!entry) return false;
    entry->spaces.insert(spaces.begin(), spaces.end());
    updateVisibility(*entry);
    return true;
}

bool X11WindowHost::removeFromSpaces(int number, const std::vector<std::uint64_t>& spaces) {
    auto* entry = find(number);
    if (!entry) return false;
    for (auto space : spaces) entry->spaces.erase(space);
    updateVisibility(*entry);
    return true;
}

std::optional<std::vector<std::uint64_t>> X11WindowHost::spacesOf(int number) const {
    auto* entry = find(number);
    if (!entry) return std::nullopt;
    return std::vector<std::uint64_t>(entry->spaces.begin(), entry->spaces.end());
}

QWidget* X11WindowHost::nativeWindow(int number) const {
    auto* entry = find(number);
    return entry ? entry->widget.get() : nullptr;
}

std::vector<int> X11WindowHost::windowNumbers() const {
    std::vector<int> numbers;
    for (auto& [number, entry] : entries_) numbers.push_back(number);
    return numbers;
}

bool X11WindowHost::isShown(int number) const {
    auto* entry = find(number);
    return entry && entry->shown;
}

}  // namespace platform::x11
