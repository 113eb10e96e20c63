// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FlippedDocumentView.h"

#include <QLayout>
#include <algorithm>

namespace zonelet {

// Resizes a form to a given width and the height its layout needs there, not less than the
// layout's minimum height; without a layout the height is zero.
FlippedDocumentView::FlippedDocumentView(QWidget* parent) : QWidget(parent) {}

void FlippedDocumentView::fitToWidth(int width) {
    int height = 0;
    if (auto* l = layout()) {
        l->activate();
        height = l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
        height = std::max(height, l->totalMinimumSize().height());
    }
    resize(width, height);
}

}  // namespace zonelet
