// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TruncatingField.h"

#include <QPainter>

namespace zonelet {

// Paints the field itself while it has neither focus nor a selection, shortening only the drawn
// copy of the text; otherwise QLineEdit paints, so that the cursor and selection match the full
// text.
void TruncatingField::paintEvent(QPaintEvent* event) {
    if (hasFocus() || hasSelectedText()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    // One inset bounds both drawing and eliding: a width of 100 leaves 86 for the text.
    QRect inner = rect().adjusted(7, 0, -7, 0);
    p.setPen(palette().color(QPalette::Text));
    p.setFont(font());
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text(), Qt::ElideRight, inner.width()));
}

}  // namespace zonelet
