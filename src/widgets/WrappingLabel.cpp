// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/WrappingLabel.h"

#include <QResizeEvent>

namespace zonelet {

WrappingLabel::WrappingLabel(const std::string& text, QWidget* parent)
    : QLabel(QString::fromStdString(text), parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void WrappingLabel::resizeEvent(QResizeEvent* event) {
    // The height follows the width: a new width asks the layout for a new height.
    if (preferredMaxLayoutWidth_ != event->size().width()) {
        preferredMaxLayoutWidth_ = event->size().width();
        updateGeometry();
    }
    QLabel::resizeEvent(event);
}

}  // namespace zonelet
