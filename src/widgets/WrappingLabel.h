// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <string>

namespace zonelet {

// A multi-line, non-editable label whose height follows the width it is laid out at.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(const std::string& text, QWidget* parent = nullptr);
    int preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int preferredMaxLayoutWidth_ = 0;
};

}  // namespace zonelet
