// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GridView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace zonelet {

// Arranges widgets in rows and columns on a QGridLayout, adding baseline alignment, paddings and
// rows merged across all columns. Row and column settings live in shared records that the cells
// point to, so a setter changes the record and invalidates the layout, and the cells pick up the
// new value when they are next measured. addRow creates a row and its cells; mergeRow and the
// other row setters take the index it returned. A cell reports its view's size enlarged by padding
// and baseline shift, then places the view within the rectangle it receives.
struct GridView::Row {
    std::vector<QWidget*> views;
    int topPadding = 0;
    YPlacement y = YPlacement::firstBaseline;
    bool merged = false;
    XPlacement mergedX = XPlacement::leading;
};

// One cell's layout item: it adds the row's top padding, the column's leading padding and the
// shift that puts the view's first baseline on the row's, and places the view in its cell.
class GridView::Cell : public QWidgetItem {
public:
    Cell(QWidget* view, std::shared_ptr<Row> row, std::shared_ptr<Column> column)
        : QWidgetItem(view), row_(std::move(row)), column_(std::move(column)) {}

    QSize sizeHint() const override { return grow(QWidgetItem::sizeHint()); }
    QSize minimumSize() const override { return grow(QWidgetItem::minimumSize()); }
    // The cell may grow past its view's maximum size, since setGeometry limits the view itself and
    // positions it in the spare room.
    QSize maximumSize() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
    // A view with an expanding policy does not make its column or row expand; it still takes the
    // width its cell gets, through fills().
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return QWidgetItem::hasHeightForWidth(); }
    // The padding comes off before measuring and the top extra goes on after: at width 200 with a
    // leading padding of 20, a filling view is measured at 180.
    int heightForWidth(int width) const override {
        int w = viewWidth(width - leftPadding());
        return widget()->heightForWidth(w) + topExtra();
    }

    void setGeometry(const QRect& rect) override {
        if (isEmpty()) return;
        QRect r = rect.adjusted(leftPadding(), 0, 0, 0);
        int w = viewWidth(r.width());
        QSize natural = QWidgetItem::sizeHint();
        int h = widget()->hasHeightForWidth() ? widget()->heightForWidth(w) : natural.height();
        h = std::clamp(h, widget()->minimumHeight(), widget()->maximumHeight());
        int x = r.x();
        // For a view 80 wide in 200 of space, trailing shifts it by 120 and center by 60.
        switch (placement()) {
            case XPlacement::trailing: x = r.x() + r.width() - w; break;
            case XPlacement::center: x = r.x() + (r.width() - w) / 2; break;
            case XPlacement::leading:
            case XPlacement::fill: break;
        }
        // Centering ignores the baselines and uses the space below the top padding: a view 20 high
        // in a row 50 high with a padding of 10 starts at 10 + (50 - 10 - 20) / 2 = 20.
        int y = rect.y() + topExtra();
        if (row_->y == YPlacement::center)
            y = rect.y() + row_->topPadding + (rect.height() - row_->topPadding - h) / 2;
        widget()->setGeometry(x, y, w, h);
    }

private:
    // A merged row follows its own placement and drops the first column's leading padding, as it
    // no longer belongs to a single column.
    XPlacement placement() const { return row_->merged ? row_->mergedX : column_->x; }
    int leftPadding() const { return row_->merged ? 0 : column_->leadingPadding; }
    // A view fills its cell when the placement says so or when its own size policy is Ignored or
    // expanding, whatever the column's placement.
    bool fills() const {
        auto policy = widget()->sizePolicy().horizontalPolicy();
        return placement() == XPlacement::fill || policy == QSizePolicy::Ignored ||
               (policy & QSizePolicy::ExpandFlag);
    }
    int viewWidth(int available) const {
        int natural = QWidgetItem::sizeHint().width();
        int w = fills() ? available : std::min(available, natural);
        // std::clamp requires its upper bound to be no less than its lower one, hence the inner
        // max.
        return std::clamp(w, widget()->minimumWidth(), std::max(widget()->minimumWidth(), widget()->maximumWidth()));
    }
    // The deepest first baseline in the row sets the line, and the other views move down to it:
    // with baselines at 12 and 17, the first view gets 5 extra.
    int topExtra() const {
        int extra = row_->topPadding;
        if (row_->y == YPlacement::firstBaseline) {
            int rowBaseline = 0;
            for (auto* v : row_->views)
                if (v) rowBaseline = std::max(rowBaseline, firstBaseline(v));
            extra += rowBaseline - firstBaseline(widget());
        }
        return extra;
    }
    QSize grow(QSize s) const { return isEmpty() ? s : s + QSize(leftPadding(), topExtra()); }

    std::shared_ptr<Row> row_;
    std::shared_ptr<Column> column_;
};

GridView::GridView(int columns, QWidget* parent)
    : QWidget(parent), layout_(new QGridLayout(this)), columns_(columns) {
    layout_->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < columns; ++c) columnInfo_.push_back(std::make_shared<Column>());
}

GridView::~GridView() = default;

void GridView::setColumnSpacing(int spacing) { layout_->setHorizontalSpacing(spacing); }
void GridView::setRowSpacing(int spacing) { layout_->setVerticalSpacing(spacing); }
int GridView::columnSpacing() const { return layout_->horizontalSpacing(); }
int GridView::rowSpacing() const { return layout_->verticalSpacing(); }

void GridView::setColumnPlacement(int column, XPlacement placement) {
    // An index outside the columns throws std::out_of_range here, as it does in the row methods
    // that use at().
    columnInfo_.at(static_cast<std::size_t>(column))->x = placement;
    layout_->invalidate();
}

void GridView::setColumnStretch(int column, int stretch) { layout_->setColumnStretch(column, stretch); }

void GridView::setColumnLeadingPadding(int column, int padding) {
    columnInfo_.at(static_cast<std::size_t>(column))->leadingPadding = padding;
    layout_->invalidate();
}

int GridView::addRow(const std::vector<QWidget*>& views) {
    auto row = std::make_shared<Row>();
    row->y = defaultY_;
    row->views = views;
    // Gives the row exactly one entry per column: a short list is filled up with nulls, which mean
    // empty cells, and entries beyond the last column are dropped.
    row->views.resize(static_cast<std::size_t>(columns_), nullptr);
    int index = static_cast<int>(rows_.size());
    rows_.push_back(row);
    for (int c = 0; c < columns_; ++c) {
        auto* view = row->views[static_cast<std::size_t>(c)];
        if (!view) continue;
        // addItem does not reparent the widget the way addWidget would, so it is done here.
        // Setting a parent hides a widget, so it must be shown again.
        view->setParent(this);
        view->show();
        layout_->addItem(new Cell(view, row, columnInfo_[static_cast<std::size_t>(c)]), index, c);
    }
    return index;
}

// Spans the row's first view over all columns; a row whose first cell is empty is left unchanged.
void GridView::mergeRow(int index, XPlacement placement) {
    auto& row = rows_.at(static_cast<std::size_t>(index));
    auto* view = row->views.front();
    if (!view) return;
    // The first cell's item moves to a cell spanning all columns.
    if (auto* item = layout_->itemAtPosition(index, 0)) {
        // Deleting the layout item leaves its widget alive, so the same view can go into the new
        // cell.
        layout_->removeItem(item);
        delete item;
    }
    row->merged = true;
    row->mergedX = placement;
    layout_->addItem(new Cell(view, row, columnInfo_.front()), index, 0, 1, columns_);
}

void GridView::setRowTopPadding(int index, int padding) {
    rows_.at(static_cast<std::size_t>(index))->topPadding = padding;
    layout_->invalidate();
}

void GridView::setRowYPlacement(int index, YPlacement placement) {
    rows_.at(static_cast<std::size_t>(index))->y = placement;
    layout_->invalidate();
}

bool GridView::isMerged(int row) const { return rows_.at(static_cast<std::size_t>(row))->merged; }
GridView::YPlacement GridView::rowYPlacement(int row) const { return rows_.at(static_cast<std::size_t>(row))->y; }
int GridView::rowTopPadding(int row) const { return rows_.at(static_cast<std::size_t>(row))->topPadding; }

QWidget* GridView::cellView(int row, int column) const {
    auto& r = rows_.at(static_cast<std::size_t>(row));
    // In a merged row only column 0 has a view to report; other columns give null.
    if (r->merged) return column == 0 ? r->views.front() : nullptr;
    return r->views.at(static_cast<std::size_t>(column));
}

// Gives the distance from a view's top to the baseline of its first line of text. It works from
// size hints and font metrics, not the current height, because cells ask for it while sizes are
// still being worked out.
int GridView::firstBaseline(const QWidget* view) {
    QFontMetrics fm(view->font());
    if (auto* label = qobject_cast<const QLabel*>(view)) {
        auto m = label->contentsMargins();
        int top = m.top() + label->margin();
        // With a hint 20 high, no margins and a font 16 high with an ascent of 12, a vertically
        // centred label gives (20 - 16) / 2 + 12 = 14.
        if (label->alignment() & Qt::AlignVCenter) {
            int inner = label->sizeHint().height() - m.top() - m.bottom() - 2 * label->margin();
            top += std::max(0, (inner - fm.height()) / 2);
        }
        return top + fm.ascent();
    }
    if (qobject_cast<const QAbstractButton*>(view) || qobject_cast<const QComboBox*>(view) ||
        qobject_cast<const QLineEdit*>(view)) {
        // These controls are taken to centre their text vertically: a height of 24 with the same
        // font gives 4 + 12 = 16.
        int h = view->sizeHint().height();
        return (h - fm.height()) / 2 + fm.ascent();
    }
    // A container: the baseline of its first child that has text, else its top.
    for (auto* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child))
            return child->y() + firstBaseline(child);
    return 0;
}

}  // namespace zonelet
