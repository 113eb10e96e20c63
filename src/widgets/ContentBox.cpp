// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ContentBox.h"

#include <QChildEvent>

namespace zonelet {

// Keeps direct child widgets stretched over the whole box: those present at each resize, and a new
// one as soon as it is added.
void ContentBox::resizeEvent(QResizeEvent*) {
    for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
}

void ContentBox::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->added())
        if (auto* w = qobject_cast<QWidget*>(event->child())) w->setGeometry(rect());
}

}  // namespace zonelet
