// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

namespace zonelet {

// The capsule shown during the start-up tour: a spinner painted here and the stand-by text.
class TourOverlayView : public QWidget {
public:
    static constexpr double windowWidth = 520;
    static constexpr double windowHeight = 96;
    static constexpr double backgroundAlpha = 0.72;
    static constexpr double indicatorSize = 24;
    static constexpr double spacing = 16;
    static constexpr double minimumMargin = 28;
    static constexpr double fontSize = 22;
    static constexpr const char* text = "Initializing desktops, stand by";

    explicit TourOverlayView(const QRect& frame);

    double cornerRadius() const { return radius_; }
    static QFont textFont();
    // The indicator's and the text's rectangles in the view.
    QRectF indicatorRect() const;
    QRectF textRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double radius_;
};

}  // namespace zonelet
