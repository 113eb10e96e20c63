// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <string>

namespace zonelet {

// A one-line label that, when narrower than its text, cuts the text at the tail with an ellipsis
// and shows the whole text as its tool tip. A trailing colon stays: "Design Rev…:".
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(const std::string& text, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString displayedText() const;
    // The whole text as tool tip while it is cut, none otherwise; a resize keeps it in step, a
    // new text or font at the same width needs this call.
    void updateToolTip();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace zonelet
