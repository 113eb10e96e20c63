// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace zonelet {

// A plain view that paints a background, a corner radius and a 1-point border: a card, the
// solid background and the sidebar separator.
class LayerView : public QWidget {
    Q_OBJECT
public:
    explicit LayerView(QWidget* parent = nullptr);
    std::optional<QColor> background;
    std::optional<QColor> border;
    double cornerRadius = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zonelet
