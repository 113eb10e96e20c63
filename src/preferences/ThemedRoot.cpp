// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/ThemedRoot.h"

#include <algorithm>

#include "widgets/PillTabButton.h"

namespace zonelet {

using Nav = AppTheme::Navigation;

namespace {
constexpr int kMargin = 16;   // the content box's distance from the window's edges
constexpr int kPadding = 20;  // what a tab button has beyond its title's own width
constexpr int kTabRowInset = 8;  // the least room between the tab row and the window's edges
}  // namespace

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
        b->padding = kPadding;
        total += b->sizeHint().width();
        height = std::max(height, b->sizeHint().height());
    }
    if (!buttons.empty()) total += spacing * static_cast<int>(buttons.size() - 1);
    // Titles too long for the row (another language's) give up their buttons' padding, each the
    // same, down to the width the title itself needs, so that the row stays 8 points inside the
    // window's edges.
    const int count = std::max<int>(1, static_cast<int>(buttons.size()));
    const int over = total - (W - 2 * kTabRowInset);
    const int shrink = over > 0 ? std::min(kPadding, (over + count - 1) / count) : 0;
    total -= shrink * static_cast<int>(buttons.size());
    int x = (W - total) / 2;
    for (auto* b : buttons) {
        b->padding = kPadding - shrink;
        auto s = b->sizeHint();
        b->setGeometry(x, 38, s.width(), s.height());
        x += s.width() + spacing;
    }
    stackBottom = 38 + height;
    int top = stackBottom + 14;
    if (contentBox) contentBox->setGeometry(kMargin, top, W - 2 * kMargin, H - kMargin - top);
}

void ThemedRoot::resizeEvent(QResizeEvent* e) {
    LayerView::resizeEvent(e);
    place();
}

}  // namespace zonelet
