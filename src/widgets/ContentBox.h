// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace zonelet {

// Places every child over the whole of its bounds.
class ContentBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override;
    void childEvent(QChildEvent* event) override;
};

}  // namespace zonelet
