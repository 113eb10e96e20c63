// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace zonelet {

// The scroll view's document: a form shorter than the visible area stays at the top.
class FlippedDocumentView : public QWidget {
    Q_OBJECT
public:
    explicit FlippedDocumentView(QWidget* parent = nullptr);
    // Takes the given width and the height its contents need at that width.
    void fitToWidth(int width);
};

}  // namespace zonelet
