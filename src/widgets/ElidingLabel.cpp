// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ElidingLabel.h"

#include <QPainter>
#include <algorithm>

#include "widgets/DS.h"

namespace zonelet {

// Draws one line of text, cut to fit the label's width. displayedText works out the cut from the
// current font and width, and both the painting and the tool tip rely on it, so they agree; text()
// keeps the whole string.
ElidingLabel::ElidingLabel(const std::string& text, QWidget* parent) : QLabel(QString::fromStdString(text), parent) {
    setTextFormat(Qt::PlainText);
    setFont(DS::systemFont(13));
    // Gives up width before anything else in its row does.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Asks for room for three characters, an ellipsis and a colon, or for the natural width where that
// is less, so a short title demands no more than it needs.
QSize ElidingLabel::minimumSizeHint() const {
    QFontMetrics fm(font());
    QString start = text().left(3) + QChar(0x2026);
    int width = std::min(fm.horizontalAdvance(start + ":"), QLabel::sizeHint().width());
    return {width, QLabel::minimumSizeHint().height()};
}

QString ElidingLabel::displayedText() const {
    QFontMetrics fm(font());
    QString full = text();
    int available = contentsRect().width();
    if (fm.horizontalAdvance(full) <= available) return full;
    // The colon's width is set aside before eliding, so body and colon together fit.
    QString suffix = full.endsWith(':') ? QStringLiteral(":") : QString();
    QString body = suffix.isEmpty() ? full : full.chopped(1);
    return fm.elidedText(body, Qt::ElideRight, available - fm.horizontalAdvance(suffix)) + suffix;
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    p.drawText(contentsRect(), static_cast<int>(alignment() | Qt::TextSingleLine), displayedText());
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidingLabel::updateToolTip() { setToolTip(displayedText() == text() ? QString() : text()); }

}  // namespace zonelet
