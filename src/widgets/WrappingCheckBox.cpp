// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/WrappingCheckBox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace zonelet {

// Measures and paints a checkbox whose title can wrap. Layouts ask minimumSizeHint() and
// heightForWidth() for its size; paintEvent() then places the box with indicatorRect() and the
// title with titleRect(). Measuring and painting share titleIndent() and the one-line height of
// the base size hint, so the text wraps at the width it was measured for and the box stays level
// with the first line. A change to either value has to reach both sides.
WrappingCheckBox::WrappingCheckBox(const QString& title, QWidget* parent) : QCheckBox(title, parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::titleIndent() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

QSize WrappingCheckBox::sizeHint() const { return QCheckBox::sizeHint(); }

QSize WrappingCheckBox::minimumSizeHint() const {
    // The longest word must fit on its own line.
    QFontMetrics fm(font());
    int word = 0;
    for (auto& w : text().split(' ', Qt::SkipEmptyParts)) word = std::max(word, fm.horizontalAdvance(w));
    // Capped at the natural width, so that a one-word title cannot make the minimum larger than
    // the size hint. An empty title leaves `word` at 0.
    return {std::min(titleIndent() + word + 2, sizeHint().width()), QCheckBox::sizeHint().height()};
}

int WrappingCheckBox::heightForWidth(int width) const {
    int single = QCheckBox::sizeHint().height();
    if (width >= sizeHint().width()) return single;
    QFontMetrics fm(font());
    // The height of 10000 only gives the text room to wrap; the width stays at least 1 even when
    // the widget is narrower than the indent.
    QRect bound = fm.boundingRect(QRect(0, 0, std::max(1, width - titleIndent()), 10000),
                                  Qt::TextWordWrap | Qt::AlignLeft, text());
    // Keeps the space a single line has around its text: with a one-line height of 22, a font
    // height of 16 and wrapped text 48 high, the result is 48 + 6 = 54.
    return std::max(single, bound.height() + (single - fm.height()));
}

QRect WrappingCheckBox::indicatorRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect r = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // Level with the first line of the title.
    int single = QCheckBox::sizeHint().height();
    r.moveTop((single - r.height()) / 2);
    return r;
}

QRect WrappingCheckBox::titleRect() const {
    QFontMetrics fm(font());
    // Half of that spare space goes above the first line: 22 and 16 give a top of 3.
    int top = (QCheckBox::sizeHint().height() - fm.height()) / 2;
    return QRect(titleIndent(), top, std::max(0, width() - titleIndent()), height() - top);
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box's edge is the text colour at reduced strength: it stays at 3:1 or more against
    // any card, light or dark, where a fixed grey would vanish on one of them.
    QRectF box = QRectF(indicatorRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ink = palette().color(QPalette::WindowText);
    QColor accent = palette().color(QPalette::Highlight);
    if (isChecked()) {
        p.setPen(QPen(accent.darker(115), 1));
        p.setBrush(accent);
    } else {
        QColor edge = ink;
        edge.setAlphaF(0.6f);
        p.setPen(QPen(edge, 1));
        p.setBrush(palette().color(QPalette::Base));
    }
    // Dims the box and its mark only; the opacity is back at 1 before the title, which takes the
    // disabled text colour instead.
    if (!isEnabled()) p.setOpacity(0.5);
    p.drawRoundedRect(box, 3, 3);
    if (isChecked()) {
        QPen mark(palette().color(QPalette::HighlightedText), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(mark);
        p.setBrush(Qt::NoBrush);
        QPointF o = box.topLeft();
        double s = box.width();
        // The points are fractions of the box's width, so the mark scales with the style's
        // indicator.
        p.drawPolyline(QPolygonF({o + QPointF(s * 0.25, s * 0.52), o + QPointF(s * 0.43, s * 0.7),
                                  o + QPointF(s * 0.76, s * 0.3)}));
    }
    p.setOpacity(1);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(titleRect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}

}  // namespace zonelet
