// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace zonelet {

// A read-only, selectable field that cuts a text too long for it at the tail with an ellipsis
// while it is not being used; the whole text stays what is selected and copied.
class TruncatingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zonelet
