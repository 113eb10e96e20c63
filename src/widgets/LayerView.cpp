// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/LayerView.h"

#include <QPainter>

namespace zonelet {

// Paints an optional fill and outline from public fields read at each paint, so a changed field
// shows only at the next repaint.
LayerView::LayerView(QWidget* parent) : QWidget(parent) {}

void LayerView::paintEvent(QPaintEvent*) {
    if (!background && !border) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(rect());
    // The 1-wide stroke straddles its path; half a unit inwards keeps it inside the widget.
    if (border) r.adjust(0.5, 0.5, -0.5, -0.5);
    p.setPen(border ? QPen(*border, 1) : Qt::NoPen);
    p.setBrush(background ? QBrush(*background) : Qt::NoBrush);
    if (cornerRadius > 0)
        p.drawRoundedRect(r, cornerRadius, cornerRadius);
    else
        p.drawRect(r);
}

}  // namespace zonelet
