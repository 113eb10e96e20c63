// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace zonelet {

// Stands in for a translucent material behind the window: paints the material's tint of the
// current appearance, a soft wash over what would show through.
class VisualEffectView : public QWidget {
    Q_OBJECT
public:
    explicit VisualEffectView(int material, QWidget* parent = nullptr);
    int material;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zonelet
