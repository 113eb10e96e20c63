// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Slider.h"

#include <algorithm>
#include <cmath>

namespace zonelet {

// Maps a range of real values onto the integer positions 0 to `steps`. A user's move turns the
// position into a value and emits userChanged(). A value set in code moves the handle with
// `syncing_` raised, so the exact value is not replaced by its rounded position and nothing is
// emitted.
Slider::Slider(double minimum, double maximum, double value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), min_(minimum), max_(std::max(minimum, maximum)), value_(minimum) {
    setRange(0, steps);
    setDoubleValue(value);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (syncing_) return;
        double span = max_ - min_;
        value_ = min_ + span * position / steps;
        emit userChanged(value_);
    });
}

void Slider::setDoubleValue(double value) {
    value_ = std::clamp(value, min_, max_);
    syncPosition();
}

void Slider::performUserChange(double value) {
    setDoubleValue(value);
    emit userChanged(value_);
}

void Slider::syncPosition() {
    syncing_ = true;
    double span = max_ - min_;
    // In a range of 0 to 10, 2.5 gives position 25000; an empty range stays at 0 instead of
    // dividing by zero.
    setValue(span > 0 ? static_cast<int>(std::lround((value_ - min_) / span * steps)) : 0);
    syncing_ = false;
}

}  // namespace zonelet
