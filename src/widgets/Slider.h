// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSlider>

namespace zonelet {

// A horizontal slider of real values; a user's drag sets any value of the range, unrounded.
class Slider : public QSlider {
    Q_OBJECT
public:
    Slider(double minimum, double maximum, double value, QWidget* parent = nullptr);
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    double doubleValue() const { return value_; }
    // Sets the value (clamped to the range) without sending the action.
    void setDoubleValue(double value);
    // What a user's drag to `value` does: sets it and sends the action.
    void performUserChange(double value);

signals:
    void userChanged(double value);

private:
    static constexpr int steps = 100000;
    void syncPosition();
    double min_, max_, value_;
    bool syncing_ = false;
};

}  // namespace zonelet
