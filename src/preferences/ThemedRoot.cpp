// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/ThemedRoot.h"

#include <algorithm>

#include "widgets/PillTabButton.h"

namespace zonelet {

using Nav = AppTheme::Navigation;

void ThemedRoot::place() {
    const int W = width(), H = height();
    if (backgroundView) backgroundView->setGeometry(rect());
    int stackBottom = 0;
    if (navigation_ == Nav::sidebar) {
        int y = 48;
        for (auto* b : buttons) {
            b->setGeometry(12, y, 128, 26);
            y += 26 + 2;
        }
        if (separator) separator->setGeometry(150, 0, 1, H);
        if (contentBox) contentBox->setGeometry(150 + 1 + 12, 40, W - 14 - 163, H - 14 - 40);
        return;
    }
    const int spacing = navigation_ == Nav::pills ? 4 : 10;
    int total = 0, height = 0;
    for (auto* b : buttons) {
        total += b->sizeHint().width();
        height = std::max(height, b->sizeHint().height());
    }
    if (!buttons.empty()) total += spacing * static_cast<int>(buttons.size() - 1);
    int x = (W - total) / 2;
    for (auto* b : buttons) {
        auto s = b->sizeHint();
        b->setGeometry(x, 38, s.width(), s.height());
        x += s.width() + spacing;
    }
    stackBottom = 38 + height;
    int top = stackBottom + 14;
    if (contentBox) contentBox->setGeometry(16, top, W - 32, H - 16 - top);
}

void ThemedRoot::resizeEvent(QResizeEvent* e) {
    LayerView::resizeEvent(e);
    place();
}

}  // namespace zonelet
