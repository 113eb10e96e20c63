#include "platform/x11/StatusIcon.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

#include "platform/Fonts.h"

namespace platform::x11 {

namespace {

constexpr double kItemPadding = 4;  // each side of a variable item's content

QString trimmed(std::string_view title) {
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).trimmed();
}

QColor titleColor(const StatusItem& item, const QColor& text) {
    auto* button = item.button();
    return button ? button->attributedTitle().foreground.value_or(text) : text;
}

std::optional<QColor> backgroundColor(const StatusItem& item) {
    auto* button = item.button();
    if (!button || !button->wantsLayer()) return std::nullopt;
    return button->layerBackgroundColor();
}

// The button's image, tinted as a template image is.
QImage buttonImage(const StatusBarButton& button, const QColor& text) {
    QImage picture = button.image()->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (button.imageIsTemplate()) {
        QPainter tint(&picture);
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
    const QString& last = words.back();
    bool numbered = words.size() <= 2 && last.size() <= 2 &&
                    std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); });
    if (numbered) return last;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = graphemes.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

QString statusToolTip(const StatusItem& item) {
    QString text = item.button() ? trimmed(item.button()->title()) : QString();
    return text.isEmpty() ? QGuiApplication::applicationDisplayName() : text;
}

QImage paintStatusIcon(const StatusItem& item, int size, const QColor& text) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    auto* button = item.button();
    if (!button) return icon;
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0.5, 0.5, size - 1.0, size - 1.0);
    if (button->image()) {
        QImage picture = buttonImage(*button, text);
        double side = size * 0.75;
        p.drawImage(QRectF((size - side) / 2, (size - side) / 2, side, side), picture);
        return icon;
    }
    QString glyph = statusGlyph(button->title());
    QColor ink = titleColor(item, text);
    const double radius = size * 0.22;
    if (auto background = backgroundColor(item)) {
        p.setPen(Qt::NoPen);
        p.setBrush(*background);
        p.drawRoundedRect(square, radius, radius);
    } else {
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
        painter.setClipRect(face);
        painter.drawText(textRect, Qt::AlignVCenter | (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::TextSingleLine,
                         title);
    }
    painter.restore();
}

double statusItemWidth(const StatusItem& item, double thickness) {
    if (item.length() >= 0) return item.length();
    if (item.length() == StatusItem::squareLength) return thickness;
    auto* button = item.button();
    if (!button) return 0;
    double content = 0;
    if (button->image()) content = button->image()->deviceIndependentSize().width();
    else if (!button->title().empty())
        content = QFontMetricsF(menuBarFont()).horizontalAdvance(QString::fromStdString(button->title()));
    return std::ceil(content) + 2 * kItemPadding;
}

}  // namespace platform::x11
