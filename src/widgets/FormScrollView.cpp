// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FormScrollView.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "AppContext.h"
#include "platform/MainQueue.h"

namespace zonelet {

// Keeps a form as wide as the viewport and shows its vertical position on an overlaid bar. A
// resize or a layout request from the document runs relayout, which fits the document first and
// then derives the scroll range from its new height. The built-in bar and the overlay pass values
// to each other, and a change of position calls flashScroller, which shows the overlay and queues
// its hiding.
FormScrollView::FormScrollView(FlippedDocumentView* document, QWidget* parent)
    : QScrollArea(parent), document_(document), scroller_(new QScrollBar(Qt::Vertical, this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The built-in bar stays the model of the position; the overlay scroller shows it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // fitToWidth alone sets the document's size; a resizable widget would be resized by the scroll
    // area as well.
    setWidgetResizable(false);
    setWidget(document);
    document->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    scroller_->hide();
    scroller_->setObjectName("scroller");
    auto* model = verticalScrollBar();
    connect(model, &QScrollBar::rangeChanged, scroller_, &QScrollBar::setRange);
    connect(model, &QScrollBar::valueChanged, scroller_, &QScrollBar::setValue);
    // The two-way link settles at once, because a scroll bar emits valueChanged only when its
    // value really changes.
    connect(scroller_, &QScrollBar::valueChanged, model, &QScrollBar::setValue);
    connect(model, &QScrollBar::valueChanged, this, [this] { flashScroller(); });
    // Contents can grow or shrink without the view being resized; the document's LayoutRequest is
    // the sign of that.
    document->installEventFilter(this);
}

FormScrollView::~FormScrollView() {
    if (hide_) hide_->cancel();
}

bool FormScrollView::hasScroller() const { return document_->height() > viewport()->height(); }
bool FormScrollView::isScrollerShown() const { return !scroller_->isHidden(); }

void FormScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    relayout();
}

bool FormScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == document_ && event->type() == QEvent::LayoutRequest) relayout();
    return QScrollArea::eventFilter(watched, event);
}

void FormScrollView::relayout() {
    bool had = scrollerNeeded_;
    document_->fitToWidth(viewport()->width());
    auto* model = verticalScrollBar();
    // A document 500 high in a view 300 high scrolls from 0 to 200; a shorter document gets the
    // range 0 to 0.
    model->setRange(0, std::max(0, document_->height() - viewport()->height()));
    model->setPageStep(viewport()->height());
    int width = scroller_->sizeHint().width();
    scroller_->setGeometry(viewport()->width() - width, 0, width, viewport()->height());
    scrollerNeeded_ = hasScroller();
    if (!scrollerNeeded_)
        scroller_->hide();
    else if (!had)
        flashScroller();  // shown once when the document first outgrows the view
}

void FormScrollView::flashScroller() {
    if (!hasScroller()) return;
    scroller_->show();
    scroller_->raise();
    // Dropping the earlier hide makes the delay count from the latest movement, not from the
    // first.
    if (hide_) hide_->cancel();
    // Without a queue nothing is scheduled, so the scroller stays visible until relayout finds it
    // unneeded.
    if (!AppContext::exists() || !services().mainQueue) return;
    hide_ = std::make_shared<platform::WorkItem>([s = QPointer<QScrollBar>(scroller_)] {
        if (s) s->hide();
    });
    services().mainQueue->asyncAfter(scrollerFadeDelay, hide_);
}

}  // namespace zonelet
