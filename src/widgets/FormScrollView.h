// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>
#include <memory>

#include "widgets/FlippedDocumentView.h"

class QScrollBar;

namespace platform {
class WorkItem;
}

namespace zonelet {

// The scrolling container of a form: never scrolls sideways; its vertical scroller appears when
// the document is taller than the visible area, while it scrolls, and hides itself again after
// a second without scrolling.
class FormScrollView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double scrollerFadeDelay = 1.0;

    explicit FormScrollView(FlippedDocumentView* document, QWidget* parent = nullptr);
    ~FormScrollView() override;
    FlippedDocumentView* document() const { return document_; }
    QScrollBar* scroller() const { return scroller_; }
    bool hasScroller() const;  // the document is taller than the visible area
    bool isScrollerShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void flashScroller();
    FlippedDocumentView* document_;
    QScrollBar* scroller_;
    std::shared_ptr<platform::WorkItem> hide_;
    bool scrollerNeeded_ = false;
};

}  // namespace zonelet
