// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/VisualEffectView.h"

#include <QLinearGradient>
#include <QPainter>

namespace zonelet {

VisualEffectView::VisualEffectView(int m, QWidget* parent) : QWidget(parent), material(m) {}

void VisualEffectView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    // The sidebar material: a cool, slightly translucent grey with a faint top-down sheen,
    // standing in for the blurred desktop behind the window.
    QColor base = dark ? QColor(40, 42, 48) : QColor(232, 234, 240);
    QLinearGradient sheen(0, 0, 0, height());
    sheen.setColorAt(0, dark ? base.lighter(115) : base.lighter(103));
    sheen.setColorAt(1, dark ? base : base.darker(103));
    p.fillRect(rect(), sheen);
}

}  // namespace zonelet
