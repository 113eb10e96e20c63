// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPushButton>

class QColorDialog;

namespace zonelet {

// A swatch button showing a colour; a click opens a colour picker whose choices it takes and
// reports as the user makes them.
class ColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit ColorWell(QColor color, QWidget* parent = nullptr);
    ~ColorWell() override;
    QColor color() const { return color_; }
    void setColor(QColor color);
    long long tag() const { return tag_; }
    void setTag(long long tag) { tag_ = tag; }
    // The picker of the last click, while it is open.
    QColorDialog* picker() const;

signals:
    void colorChosen(QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPicker();
    QColor color_;
    long long tag_ = 0;
    QColorDialog* picker_ = nullptr;
};

}  // namespace zonelet
