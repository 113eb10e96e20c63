/*
 * Turns a status item into pictures along two paths. For a tray, the item is first reduced to a
 * StatusIconLook, a plain value holding everything the icon depends on; the icon engine keeps a
 * copy of it and paints it at each size when asked. For a bar, paintStatusButton draws the item
 * directly into a given face whose width statusItemWidth can supply. Both paths share the helpers
 * for tinting, title colour and background, so an item keeps the same colours in either.
 */
#include "platform/x11/StatusIcon.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPixmap>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Fonts.h"

namespace platform::x11 {

namespace {

constexpr double kItemPadding = 4;  // each side of a variable item's content

QString trimmed(std::string_view title) {
    // The length is passed along because a string_view need not end in a NUL.
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).trimmed();
}

QColor titleColor(const StatusItem& item, const QColor& text) {
    auto* button = item.button();
    return button ? button->attributedTitle().foreground.value_or(text) : text;
}

std::optional<QColor> backgroundColor(const StatusItem& item) {
    auto* button = item.button();
    // Without a layer there is no background at all, which makes the tray icon draw its ring
    // instead.
    if (!button || !button->wantsLayer()) return std::nullopt;
    return button->layerBackgroundColor();
}

// The button's image, tinted as a template image is.
QImage buttonImage(const StatusBarButton& button, const QColor& text) {
    // The tint below works on the alpha channel, so the picture needs a format that has one.
    // Painting changes this copy, not the item's own image.
    QImage picture = button.image()->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (button.imageIsTemplate()) {
        QPainter tint(&picture);
        // SourceIn keeps the picture's alpha and replaces its colour: opaque pixels take the full
        // tint, half transparent ones stay half transparent.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(picture.rect(), button.contentTintColor().value_or(text));
    }
    return picture;
}

}  // namespace

QString statusGlyph(std::string_view title) {
    QString text = trimmed(title);
    if (text.isEmpty()) return {};
    // A numbered title ("Desktop 3", "7") shows its number; anything else its first character.
    auto words = text.split(QChar(' '), Qt::SkipEmptyParts);
    // There is at least one word here, since the trimmed text is not empty.
    const QString& last = words.back();
    // "Desktop 12" gives "12"; "Desktop 123" has too many digits and gives "D"; "My Desktop 3" has
    // three words and gives "M".
    bool numbered = words.size() <= 2 && last.size() <= 2 &&
                    std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); });
    if (numbered) return last;
    // Cutting at a grapheme boundary keeps a letter with its combining accent, or an emoji of
    // several code units, in one piece.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = graphemes.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

QString statusToolTip(const StatusItem& item) {
    QString text = item.button() ? trimmed(item.button()->title()) : QString();
    return text.isEmpty() ? QGuiApplication::applicationDisplayName() : text;
}

StatusIconLook statusIconLook(const StatusItem& item, const QColor& text) {
    StatusIconLook look;
    auto* button = item.button();
    // The ink stays an invalid colour here, which paintStatusIcon draws as a fully transparent
    // icon.
    if (!button) return look;
    // An image wins over the title. The other fields keep their defaults, so a title change behind
    // an image leaves the looks equal.
    if (button->image()) {
        look.image = buttonImage(*button, text);
        return look;
    }
    look.glyph = statusGlyph(button->title());
    look.ink = titleColor(item, text);
    look.background = backgroundColor(item);
    return look;
}

QImage paintStatusIcon(const StatusIconLook& look, int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    if (!look.image && !look.ink.isValid()) return icon;
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0.5, 0.5, size - 1.0, size - 1.0);
    if (look.image) {
        // The image gets three quarters of the icon, centred: at size 24 it is 18 wide with 3 left
        // on each side. It is stretched to a square whatever its proportions.
        double side = size * 0.75;
        p.drawImage(QRectF((size - side) / 2, (size - side) / 2, side, side), *look.image);
        return icon;
    }
    const QString& glyph = look.glyph;
    const QColor& ink = look.ink;
    const double radius = size * 0.22;
    if (look.background) {
        p.setPen(Qt::NoPen);
        p.setBrush(*look.background);
        p.drawRoundedRect(square, radius, radius);
    } else {
        // The ring is one pixel up to size 14 and grows from there, to 2 at size 28. A pen paints
        // half its width on either side of the path, so the path moves inwards by half a ring to
        // stay within the square.
        double ring = std::max(1.0, size / 14.0);
        p.setPen(QPen(ink, ring));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(square.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), radius, radius);
    }
    if (glyph.isEmpty()) return icon;
    QFont font = menuBarFont();
    font.setWeight(QFont::Bold);
    // As large as fits: a single character fills most of the square, three digits still fit.
    const double room = size * 0.78;
    // At size 22 a single character starts at 14.52 and a longer glyph at 11.44, then both shrink
    // until width and capital height fit into 17.16. If nothing fits, the last size tried remains,
    // so the glyph is drawn in any case.
    double pixels = size * (glyph.size() == 1 ? 0.66 : 0.52);
    for (; pixels > 6; pixels -= 0.5) {
        font.setPixelSize(static_cast<int>(pixels));
        QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(glyph) <= room && metrics.capHeight() <= room) break;
    }
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter | Qt::TextSingleLine, glyph);
    return icon;
}

namespace {

// Owns its look by value, so an icon stays drawable after the item it came from has changed or
// gone.
class StatusIconEngine : public QIconEngine {
public:
    explicit StatusIconEngine(StatusIconLook look) : look_(std::move(look)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override {
        // Drawn in physical pixels and then labelled with the ratio: 22 by 24 at scale 2 becomes a
        // 44 pixel picture that still counts as 22 wide.
        QPixmap picture = drawn(static_cast<int>(std::lround(std::min(size.width(), size.height()) * scale)));
        picture.setDevicePixelRatio(scale);
        return picture;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        int side = std::min(rect.width(), rect.height());
        qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        QPixmap picture = drawn(static_cast<int>(std::lround(side * scale)));
        // Centres the square in a rectangle that is not one: in 30 by 20 the side is 20 and the
        // picture starts 5 from the left.
        QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawPixmap(square, picture);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : statusIconSizes) sizes.append(QSize(side, side));
        return sizes;
    }
    // Only the look is handed on; the copy starts with no pictures and draws its own.
    QIconEngine* clone() const override { return new StatusIconEngine(look_); }
    QString key() const override { return QStringLiteral("zonelet-status-icon"); }

private:
    // Looks up the picture by its side in physical pixels and paints it on a miss. At least one
    // pixel is drawn, so an empty rectangle still gives a valid pixmap. When eight are held, the
    // one added first goes, however recently it was used.
    QPixmap drawn(int side) {
        side = std::max(side, 1);
        for (auto& [s, picture] : drawn_)
            if (s == side) return picture;
        // A tray asks for one or two sizes; an odd caller cannot make the list grow far.
        if (drawn_.size() >= 8) drawn_.erase(drawn_.begin());
        drawn_.emplace_back(side, QPixmap::fromImage(paintStatusIcon(look_, side)));
        return drawn_.back().second;
    }

    StatusIconLook look_;
    std::vector<std::pair<int, QPixmap>> drawn_;
};

}  // namespace

// QIcon takes ownership of the engine.
QIcon statusIcon(const StatusIconLook& look) { return QIcon(new StatusIconEngine(look)); }

void paintStatusButton(QPainter& painter, const QRectF& face, const StatusItem& item, const QColor& text) {
    auto* button = item.button();
    if (!button) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (auto background = backgroundColor(item)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*background);
        painter.drawRoundedRect(face, button->layerCornerRadius(), button->layerCornerRadius());
    }
    if (button->image()) {
        QImage picture = buttonImage(*button, text);
        QSizeF size = picture.deviceIndependentSize();
        // The image keeps its own size in device-independent units and is only centred, not fitted
        // to the face.
        painter.drawImage(QRectF(QPointF(face.center().x() - size.width() / 2, face.center().y() - size.height() / 2), size),
                          picture);
    } else if (!button->title().empty()) {
        QFont font = menuBarFont();
        QString title = QString::fromStdString(button->title());
        painter.setFont(font);
        painter.setPen(titleColor(item, text));
        QRectF textRect = face.adjusted(kItemPadding, 0, -kItemPadding, 0);
        // A title too wide for its item starts at the left and is clipped.
        bool fits = QFontMetricsF(font).horizontalAdvance(title) <= textRect.width();
        // Set after the background is painted, so it limits the title alone; restore() below
        // removes it again.
        painter.setClipRect(face);
        painter.drawText(textRect, Qt::AlignVCenter | (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::TextSingleLine,
                         title);
    }
    painter.restore();
}

double statusItemWidth(const StatusItem& item, double thickness) {
    // A length of zero or more is taken as it is. Of the others, squareLength gives the thickness
    // and the rest are measured from the content.
    if (item.length() >= 0) return item.length();
    if (item.length() == StatusItem::squareLength) return thickness;
    auto* button = item.button();
    if (!button) return 0;
    double content = 0;
    if (button->image()) content = button->image()->deviceIndependentSize().width();
    else if (!button->title().empty())
        content = QFontMetricsF(menuBarFont()).horizontalAdvance(QString::fromStdString(button->title()));
    // A title 20.3 wide gives 21 + 8 = 29. paintStatusButton takes the same padding off again and
    // has 21 left, so a measured title fits and is centred.
    return std::ceil(content) + 2 * kItemPadding;
}

}  // namespace platform::x11
