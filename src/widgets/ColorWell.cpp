// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ColorWell.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace zonelet {

// Shows a colour as a swatch on a button and lets the user change it in a colour dialog. The first
// click creates the dialog, and later clicks bring back the same one. A pick travels from the
// dialog's currentColorChanged through setColor, which stores it and repaints, to colorChosen;
// calling setColor directly repaints without that signal.
ColorWell::ColorWell(QColor color, QWidget* parent) : QPushButton(parent), color_(color) {
    setFixedSize(44, 24);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, &ColorWell::openPicker);
}

// The picker has no Qt parent, so nothing else would delete it with the well; before the first
// click the pointer is null and the delete does nothing.
ColorWell::~ColorWell() { delete picker_; }

void ColorWell::setColor(QColor color) {
    color_ = color;
    update();
}

QColorDialog* ColorWell::picker() const { return picker_ && picker_->isVisible() ? picker_ : nullptr; }

void ColorWell::openPicker() {
    if (!picker_) {
        picker_ = new QColorDialog(color_);
        picker_->setOption(QColorDialog::ShowAlphaChannel);
        picker_->setOption(QColorDialog::NoButtons);
        picker_->setWindowTitle(QCoreApplication::translate("Preferences", "Colors"));
        // A report of the colour already held is dropped, so reopening the picker on color_ is not
        // announced as a choice.
        connect(picker_, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
            if (!c.isValid() || c == color_) return;
            setColor(c);
            emit colorChosen(c);
        });
    }
    // The kept dialog may still hold an older colour if setColor ran since the last click.
    picker_->setCurrentColor(color_);
    picker_->show();
    picker_->raise();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels: 44 by 24 becomes 43 by 23,
    // starting at 0.5.
    QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    p.setPen(QPen(dark ? QColor(255, 255, 255, 60) : QColor(0, 0, 0, 55), 1));
    p.setBrush(palette().color(QPalette::Button));
    p.drawRoundedRect(outer, 5, 5);
    QRectF swatch = outer.adjusted(3.5, 3.5, -3.5, -3.5);
    // A translucent colour shows over a checkerboard, as pickers do.
    if (color_.alpha() < 255) {
        QPainterPath clip;
        clip.addRoundedRect(swatch, 3, 3);
        p.save();
        p.setClipPath(clip);
        p.fillRect(swatch, Qt::white);
        for (int y = 0; y * 4 < swatch.height(); ++y)
            for (int x = 0; x * 4 < swatch.width(); ++x)
                if ((x + y) % 2) p.fillRect(QRectF(swatch.x() + x * 4, swatch.y() + y * 4, 4, 4), QColor(200, 200, 200));
        p.restore();
    }
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(color_);
    p.drawRoundedRect(swatch, 3, 3);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 4, 4);
    }
}

}  // namespace zonelet
