// SPDX-License-Identifier: GPL-3.0-or-later
#include "TourOverlayView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "AppContext.h"
#include "platform/Fonts.h"
#include "platform/MainQueue.h"

namespace zonelet {

// Half the height as radius makes the ends semicircles, 48 for a 96 high frame; it is set once
// here, so a later resize keeps the old radius.
TourOverlayView::TourOverlayView(const QRect& frame) : QWidget(nullptr), radius_(frame.height() / 2.0) {
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(frame);
}

QFont TourOverlayView::textFont() {
    QFont font = platform::generalSystemFont();
    font.setPixelSize(static_cast<int>(fontSize));
    font.setWeight(QFont::DemiBold);
    return font;
}

// Centres spinner, gap and text as one group and returns the text's part. At width 520 the text
// gets at most 520 - 56 - 24 - 16 = 424; a 300 wide text makes a 340 wide group, so x is 90 + 40 =
// 130. The inner max keeps the width from going negative in a narrow view.
QRectF TourOverlayView::textRect() const {
    QFontMetricsF metrics(textFont());
    double stackMax = std::max(0.0, width() - 2 * minimumMargin);
    double textWidth = std::min(metrics.horizontalAdvance(text), std::max(0.0, stackMax - indicatorSize - spacing));
    double stack = indicatorSize + spacing + textWidth;
    double x = (width() - stack) / 2 + indicatorSize + spacing;
    return QRectF(x, (height() - metrics.height()) / 2, textWidth, metrics.height());
}

QRectF TourOverlayView::indicatorRect() const {
    auto t = textRect();
    return QRectF(t.x() - spacing - indicatorSize, (height() - indicatorSize) / 2, indicatorSize,
                  indicatorSize);
}

void TourOverlayView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(rect(), radius_, radius_);
    p.fillPath(capsule, QColor::fromRgbF(0, 0, 0, static_cast<float>(backgroundAlpha)));

    // The spinner: twelve spokes, the leading one brightest; it turns with the clock.
    auto box = indicatorRect();
    // Without a context or main queue the time is 0 and spoke 0 leads.
    double now = AppContext::exists() && services().mainQueue ? services().mainQueue->now() : 0;
    int lead = static_cast<int>(std::floor(now * 12)) % 12;
    p.save();
    p.translate(box.center());
    for (int i = 0; i < 12; ++i) {
        // Adding 12 keeps the remainder from going negative: with lead 1, spoke 3 has age 10 and
        // alpha 0.3.
        int age = (lead - i + 12) % 12;
        QColor spoke = Qt::white;
        spoke.setAlphaF(static_cast<float>(1.0 - age * 0.07));
        p.setPen(QPen(spoke, 2.4, Qt::SolidLine, Qt::RoundCap));
        // Spokes stand 30 degrees apart, clockwise from the top, since y grows down and the cosine
        // is negated.
        double angle = i * std::numbers::pi / 6;
        double r0 = box.width() * 0.24, r1 = box.width() * 0.46;
        p.drawLine(QPointF(std::sin(angle) * r0, -std::cos(angle) * r0),
                   QPointF(std::sin(angle) * r1, -std::cos(angle) * r1));
    }
    // Drops the shift to the spinner's centre, as textRect is in view coordinates.
    p.restore();

    QFontMetricsF metrics(textFont());
    p.setFont(textFont());
    p.setPen(Qt::white);
    auto t = textRect();
    // Where textRect capped the width, the text ends in an ellipsis.
    p.drawText(t, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               metrics.elidedText(text, Qt::ElideRight, t.width()));
}

}  // namespace zonelet
