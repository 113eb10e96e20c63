// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>

namespace zonelet {

// A checkbox whose title wraps onto more lines when the width it is given is too small for it,
// instead of being cut or widening the form.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Where the title is drawn, in the checkbox's coordinates, at its current size.
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QRect indicatorRect() const;
    int titleIndent() const;
};

}  // namespace zonelet
