// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverviewView.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/Translation.h"

namespace zonelet {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Sized in pixels, not points, because callers derive sizes from tile heights in widget
// coordinates.
QFont sizedFont(int pixels, QFont::Weight weight) {
    QFont f = platform::generalSystemFont();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QColor system(platform::SystemColor c, bool dark) { return platform::standardSystemColor(c, dark); }

}  // namespace

OverviewView::OverviewView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and the highlight would
    // not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Starts the highlight on the current desktop, on the first tile if none is current, or at -1 with
// no tiles. The layout is not touched, so fitTo() has to follow whenever the number of tiles
// changes.
void OverviewView::setContent(std::vector<OverviewTile> tiles, bool dark) {
    tiles_ = std::move(tiles);
    dark_ = dark;
    auto current = std::find_if(tiles_.begin(), tiles_.end(), [](auto& t) { return t.current; });
    highlighted_ = tiles_.empty() ? -1 : current == tiles_.end() ? 0 : static_cast<int>(current - tiles_.begin());
    update();
}

OverviewView::Layout OverviewView::layoutFor(int count, QSize screen) {
    Layout l;
    // An empty overview is laid out as if it had one tile, which keeps the divisions below away
    // from zero.
    count = std::max(count, 1);
    int maxWidth = static_cast<int>(screen.width() * screenShare);
    int maxHeight = static_cast<int>(screen.height() * screenShare);
    auto panelFor = [&](int columns, int rows, QSize tile) {
        return QSize(2 * margin + columns * tile.width() + (columns - 1) * gap,
                     headerHeight + 2 * margin + rows * tile.height() + (rows - 1) * gap);
    };
    // Near-square rows, as few columns as keep the panel inside the screen's width.
    l.columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    while (l.columns > 1 && panelFor(l.columns, 1, {minimumTileWidth, 1}).width() > maxWidth) --l.columns;
    // Rounds up so that a partly filled row counts. Seven desktops start from 3 columns, the
    // square root rounded up, and get (7 + 2) / 3 = 3 rows, the last with one tile.
    l.rows = (count + l.columns - 1) / l.columns;
    // Tiles as large as fit, never larger than their full size, keeping their proportions.
    double widthRoom = (maxWidth - 2 * margin - (l.columns - 1) * gap) / static_cast<double>(l.columns);
    double heightRoom = (maxHeight - headerHeight - 2 * margin - (l.rows - 1) * gap) / static_cast<double>(l.rows);
    double scale = std::min({1.0, widthRoom / tileWidth, heightRoom / tileHeight});
    // The room can shrink to nothing or below on a small screen or with many rows. The floor keeps
    // tiles at a quarter of full size, even if the panel then grows past its share of the screen.
    scale = std::max(scale, 0.25);
    l.tile = QSize(static_cast<int>(tileWidth * scale), static_cast<int>(tileHeight * scale));
    l.panel = panelFor(l.columns, l.rows, l.tile);
    return l;
}

// Reads the number of tiles, so it belongs after setContent().
void OverviewView::fitTo(QSize screen) {
    layout_ = layoutFor(static_cast<int>(tiles_.size()), screen);
    resize(layout_.panel);
    update();
}

// Tiles run row by row: with 3 columns, index 4 is column 1 of row 1. An index out of range gives
// an empty rectangle, which contains no point.
QRect OverviewView::tileRect(int index) const {
    if (index < 0 || index >= static_cast<int>(tiles_.size())) return {};
    int column = index % layout_.columns, row = index / layout_.columns;
    return QRect(margin + column * (layout_.tile.width() + gap),
                 headerHeight + margin + row * (layout_.tile.height() + gap), layout_.tile.width(),
                 layout_.tile.height());
}

// Points in the header, the margins or the gaps belong to no tile and give -1.
int OverviewView::tileAt(QPoint point) const {
    for (int i = 0; i < static_cast<int>(tiles_.size()); ++i)
        if (tileRect(i).contains(point)) return i;
    return -1;
}

void OverviewView::setHighlighted(int index) {
    // -1 is allowed and means no highlight. Other indices out of range are ignored, and an
    // unchanged one causes no repaint.
    if (index < -1 || index >= static_cast<int>(tiles_.size()) || index == highlighted_) return;
    highlighted_ = index;
    update();
}

void OverviewView::moveHighlight(int dx, int dy) {
    int n = static_cast<int>(tiles_.size());
    if (n == 0) return;
    // With nothing highlighted, a move counts from the first tile.
    int at = std::max(highlighted_, 0);
    // With 7 tiles in 3 columns, right from 2 goes to 3 in the next row, while down from 5 would
    // be 8 and is refused. Left from 0 is clamped and stays at 0.
    int next = at + dx + dy * layout_.columns;
    // Left and right run on across rows; up and down stop at the first and last row.
    if (dy != 0 && (next < 0 || next >= n)) return;
    setHighlighted(std::clamp(next, 0, n - 1));
}

std::vector<std::string> OverviewView::bodyLines(const std::vector<std::string>& titles, int lines) {
    if (lines <= 0) return {};
    std::vector<std::string> out;
    for (auto& t : titles)
        if (!t.empty()) out.push_back(t);
    if (static_cast<int>(out.size()) <= lines) return out;
    // The last line is given up for the count. Five titles on three lines show two titles and "+3
    // more"; on a single line only the count remains.
    int shown = lines - 1;
    int more = static_cast<int>(out.size()) - shown;
    out.resize(static_cast<std::size_t>(shown));
    out.push_back(platform::translated("Overview", "+%n more", nullptr, more));
    return out;
}

// Steps down a pixel at a time until the name fits. A band of 34 starts at 14 and stops at 10; a
// name still too wide at that size is left for the caller to elide.
QFont OverviewView::nameFont(const std::string& name, int band, int width) {
    const int largest = std::max(10, band / 2 - 3);
    const int smallest = std::max(9, largest * 3 / 4);
    QFont font = sizedFont(largest, QFont::DemiBold);
    for (int size = largest; size > smallest; --size) {
        if (QFontMetricsF(font).horizontalAdvance(qs(name)) <= width) break;
        font.setPixelSize(size - 1);
    }
    return font;
}

void OverviewView::paintTile(QPainter& p, const OverviewTile& tile, const QRect& r, bool highlighted) const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(r), cornerRadius, cornerRadius);
    p.save();
    // The clip cuts the square fills to the tile's rounded corners, and holds until the restore()
    // that follows the titles.
    p.setClipPath(shape);
    // The body: the label's heat fill; the band: the desktop's colour.
    p.fillRect(r, tile.fill);
    // At most a third of the tile, so that small tiles keep room for titles.
    int band = std::min(bandHeight, r.height() / 3);
    QRect bandRect(r.x(), r.y(), r.width(), band);
    p.fillRect(bandRect, tile.band);

    // Number badge (a pill for numbers wider than its circle), then the name.
    int badge = band - 14;
    const QString number = QString::number(tile.number);
    const QFont numberFont = sizedFont(std::max(9, badge / 2 + 2), QFont::Bold);
    const int numberWidth = static_cast<int>(std::ceil(QFontMetricsF(numberFont).horizontalAdvance(number)));
    // A short number leaves the badge as wide as it is high, and the radius of half the height
    // makes that a circle. A wider number stretches it to a pill with a quarter of the height free
    // on each side.
    QRect badgeRect(r.x() + 8, r.y() + 7, std::max(badge, numberWidth + badge / 2), badge);
    QColor badgeFill = tile.bandText;
    // A faint tint of the band's text colour, so the badge needs no colour of its own.
    badgeFill.setAlphaF(0.22f);
    p.setPen(Qt::NoPen);
    p.setBrush(badgeFill);
    p.drawRoundedRect(QRectF(badgeRect), badge / 2.0, badge / 2.0);
    p.setPen(tile.bandText);
    p.setFont(numberFont);
    p.drawText(badgeRect, Qt::AlignCenter, number);
    QRect nameRect(badgeRect.right() + 8, r.y(), r.right() - 10 - (badgeRect.right() + 8), band);
    const QFont font = nameFont(tile.name, band, nameRect.width());
    p.setFont(font);
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetricsF(font).elidedText(qs(tile.name), Qt::ElideRight, nameRect.width()));

    // The windows' titles.
    QFont titleFont = sizedFont(std::max(9, r.height() / 12), QFont::Normal);
    QFontMetricsF metrics(titleFont);
    QRect body(r.x() + 10, r.y() + band + 6, r.width() - 20, r.height() - band - 12);
    int lineHeight = static_cast<int>(std::ceil(metrics.height()));
    // Only whole lines count, so no title is cut off at the bottom of the body.
    int lines = lineHeight > 0 ? body.height() / lineHeight : 0;
    auto shown = bodyLines(tile.titles, lines);
    p.setFont(titleFont);
    QColor text = tile.fillText;
    if (shown.empty()) {
        text.setAlphaF(0.6f);
        p.setPen(text);
        p.drawText(body, Qt::AlignCenter | Qt::TextSingleLine, QCoreApplication::translate("Overview", noWindows));
    } else {
        p.setPen(text);
        for (std::size_t i = 0; i < shown.size(); ++i)
            p.drawText(QRect(body.x(), body.y() + static_cast<int>(i) * lineHeight, body.width(), lineHeight),
                       Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       metrics.elidedText(qs(shown[i]), Qt::ElideRight, body.width()));
    }
    // Lifts the clip, which would otherwise cut away the rings drawn outside the tile.
    p.restore();

    // The heat rim inside the tile, as the label draws it.
    if (tile.heat > 0.05) {
        // A heat of 1 gives 4 pixels, and anything up to 0.5 gives the minimum of 2. The path is
        // inset by half of that because a pen is centred on its path, so the rim's outer side
        // meets the tile's edge.
        double width = std::max(4.0 * tile.heat, 2.0);
        double inset = width / 2;
        QPainterPath rim;
        rim.addRoundedRect(QRectF(r).adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
        p.setPen(QPen(tile.rim, width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rim);
    }
    // Rings outside the tile: the current desktop, then the highlight around it.
    auto ring = [&](int outset, QColor color, double width) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(-outset, -outset, outset, outset), cornerRadius + outset,
                            cornerRadius + outset);
        p.setPen(QPen(color, width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    if (tile.current) ring(3, system(platform::SystemColor::label, dark_), 2.5);
    // The offsets keep the two rings apart: the current one covers 1.75 to 4.25 pixels outside the
    // tile, the highlight beyond it 5.5 to 8.5. Alone, the highlight moves in to 4.
    if (highlighted) ring(tile.current ? 7 : 4, system(platform::SystemColor::controlAccent, dark_), 3);
}

void OverviewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An opaque panel: square corners need no compositor to look right.
    p.fillRect(rect(), system(platform::SystemColor::windowBackground, dark_));
    p.setPen(QPen(system(platform::SystemColor::separator, dark_), 1));
    // The half pixel puts the one-pixel line on whole pixels inside the widget instead of across
    // its edge.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

    QRect header(margin, 8, width() - 2 * margin, headerHeight);
    const QString titleText = QCoreApplication::translate("Overview", title);
    const QString hintText = QCoreApplication::translate("Overview", hint);
    QFont titleFont = sizedFont(15, QFont::Bold);
    p.setFont(titleFont);
    p.setPen(system(platform::SystemColor::label, dark_));
    p.drawText(header, Qt::AlignVCenter | Qt::AlignLeft, titleText);
    QFont hintFont = sizedFont(12, QFont::Normal);
    p.setFont(hintFont);
    p.setPen(system(platform::SystemColor::secondaryLabel, dark_));
    // The title's measured width plus 16 is kept free, and the hint is shortened from its left to
    // fit what remains.
    int titleWidth = static_cast<int>(QFontMetricsF(titleFont).horizontalAdvance(titleText)) + 16;
    p.drawText(header.adjusted(titleWidth, 0, 0, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
               QFontMetricsF(hintFont).elidedText(hintText, Qt::ElideLeft, header.width() - titleWidth));

    for (int i = 0; i < static_cast<int>(tiles_.size()); ++i) paintTile(p, tiles_[i], tileRect(i), i == highlighted_);
}

// Keys handled here end at accept(). Others go to QWidget and return at once, so that its own
// handling decides whether they travel on to the parent.
void OverviewView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left: moveHighlight(-1, 0); break;
        case Qt::Key_Right: moveHighlight(1, 0); break;
        case Qt::Key_Up: moveHighlight(0, -1); break;
        case Qt::Key_Down: moveHighlight(0, 1); break;
        case Qt::Key_Home: setHighlighted(tiles_.empty() ? -1 : 0); break;
        // With no tiles this passes -1, which setHighlighted() takes as no highlight.
        case Qt::Key_End: setHighlighted(static_cast<int>(tiles_.size()) - 1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (highlighted_ >= 0 && onChoose) onChoose(highlighted_);
            break;
        case Qt::Key_Escape:
            if (onDismiss) onDismiss();
            break;
        default:
            // A digit chooses that desktop directly (1 to 9).
            if (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_9) {
                // Qt numbers the digit keys consecutively, so 3 gives index 2. A digit beyond the
                // last tile is accepted but does nothing.
                int index = event->key() - Qt::Key_1;
                if (index < static_cast<int>(tiles_.size()) && onChoose) onChoose(index);
                break;
            }
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void OverviewView::mouseMoveEvent(QMouseEvent* event) {
    int at = tileAt(event->position().toPoint());
    // Over a gap the highlight stays where it was, so crossing between tiles doesn't make it
    // flicker.
    if (at >= 0) setHighlighted(at);
}

void OverviewView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    auto point = event->position().toPoint();
    if (!rect().contains(point)) {
        // A click outside the panel closes it (the popup hands it here first).
        if (onDismiss) onDismiss();
        return;
    }
    int at = tileAt(point);
    // A click inside the panel but on no tile neither chooses nor closes.
    if (at >= 0 && onChoose) onChoose(at);
}

bool OverviewView::event(QEvent* event) {
    // The visibility check keeps a deactivation that arrives once the panel is hidden from
    // dismissing it again. The event still goes on to QWidget.
    if (event->type() == QEvent::WindowDeactivate && dismissedWhenDeactivated && isVisible() && onDismiss)
        onDismiss();
    return QWidget::event(event);
}

// Runs however the panel came to be hidden, by a choice, a dismissal or its owner.
void OverviewView::hideEvent(QHideEvent*) {
    if (onHidden) onHidden();
}

}  // namespace zonelet
