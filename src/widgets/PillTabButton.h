// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPushButton>
#include <optional>

namespace zonelet {

// A borderless tab button of the themed layout: `padding` (20) points wider than its title
// needs, 26 high.
class PillTabButton : public QPushButton {
    Q_OBJECT
public:
    explicit PillTabButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The width the title alone needs (a standard button's intrinsic width).
    int standardWidth() const;
    // Where the underline bar is drawn: 1 point above the bottom edge, half the padding in from
    // each end of the intrinsic width.
    QRectF underlineRect() const;

    int tag = 0;
    // What the button has beyond the title's width, half on each side; less in a row that
    // would not fit the window otherwise.
    int padding = 20;
    // Drawn by restyling: fill of the highlight, its corner radius, and the underline bar.
    QColor highlight;
    double cornerRadius = 0;
    std::optional<QColor> underline;
    QColor titleColor;
    Qt::Alignment titleAlignment = Qt::AlignCenter;
    int titleIndent = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zonelet
