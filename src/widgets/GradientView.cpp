// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GradientView.h"

#include <QPainter>

namespace zonelet {

// Paints the gradient from top to bottom; each paint sets the end points on a copy, so the colours
// follow the current height.
GradientView::GradientView(std::optional<QLinearGradient> g, QWidget* parent)
    : QWidget(parent), gradient(std::move(g)) {}

void GradientView::paintEvent(QPaintEvent*) {
    if (!gradient) return;
    QLinearGradient g = *gradient;
    g.setStart(0, 0);
    g.setFinalStop(0, height());
    QPainter(this).fillRect(rect(), g);
}

}  // namespace zonelet
