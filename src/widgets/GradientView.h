// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLinearGradient>
#include <QWidget>
#include <optional>

namespace zonelet {

// Fills its bounds with a vertical gradient, first colour at the top; without one it draws
// nothing.
class GradientView : public QWidget {
    Q_OBJECT
public:
    explicit GradientView(std::optional<QLinearGradient> gradient, QWidget* parent = nullptr);
    std::optional<QLinearGradient> gradient;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zonelet
