// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/PillTabButton.h"

#include <QPainter>

#include "widgets/DS.h"

namespace zonelet {

// Draws a flat tab button entirely by itself: highlight first, then underline, then title, so that
// the title lies on top. The size hint and the underline both derive from the title's width and
// `padding`, so a new font, text or padding moves them together.
PillTabButton::PillTabButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFont(DS::systemFont(12.5));
}

int PillTabButton::standardWidth() const {
    QFontMetrics fm(font());
    // A standard push button's intrinsic width is its title plus its bezel's side margins.
    return fm.horizontalAdvance(text()) + 2 * 8;
}

QSize PillTabButton::sizeHint() const { return {standardWidth() + padding, 26}; }

// Measured from the size hint, not the current width: with a standard width of 60 and padding 20
// the bar starts at x = 10 and is 60 long, even when the button is stretched.
QRectF PillTabButton::underlineRect() const {
    return {padding / 2.0, height() - 1.0 - 2.0, sizeHint().width() - double(padding), 2};
}

void PillTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (highlight.isValid() && highlight.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(highlight);
        p.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    }
    if (underline) {
        p.fillRect(underlineRect(), *underline);
    }
    p.setFont(font());
    p.setPen(titleColor.isValid() ? titleColor : palette().color(QPalette::ButtonText));
    QRect text = rect().adjusted(titleIndent, 0, 0, 0);
    p.drawText(text, static_cast<int>(titleAlignment | Qt::AlignVCenter), this->text());
}

}  // namespace zonelet
