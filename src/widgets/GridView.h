// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

class QGridLayout;

namespace zonelet {

// A grid of views: columns with a horizontal placement, rows aligned on the first text baseline
// or centred, cells that can span the whole row, row top padding and column leading padding.
class GridView : public QWidget {
    Q_OBJECT
public:
    enum class XPlacement { leading, trailing, center, fill };
    enum class YPlacement { firstBaseline, center, top };

    explicit GridView(int columns, QWidget* parent = nullptr);
    ~GridView() override;

    void setColumnSpacing(int spacing);
    void setRowSpacing(int spacing);
    int columnSpacing() const;
    int rowSpacing() const;
    void setRowAlignmentDefault(YPlacement placement) { defaultY_ = placement; }
    void setColumnPlacement(int column, XPlacement placement);
    void setColumnLeadingPadding(int column, int padding);
    // Columns with a stretch share the width the others leave in proportion to it.
    void setColumnStretch(int column, int stretch);

    // Appends a row; a null view leaves its cell empty. Returns the row's index.
    int addRow(const std::vector<QWidget*>& views);
    // Makes the row's first view span every column, placed as given.
    void mergeRow(int row, XPlacement placement);
    void setRowTopPadding(int row, int padding);
    void setRowYPlacement(int row, YPlacement placement);

    int numberOfRows() const { return static_cast<int>(rows_.size()); }
    int numberOfColumns() const { return columns_; }
    QWidget* cellView(int row, int column) const;
    bool isMerged(int row) const;
    YPlacement rowYPlacement(int row) const;
    int rowTopPadding(int row) const;

    // Distance from a view's top to its first text baseline at its natural height.
    static int firstBaseline(const QWidget* view);

    struct Row;
    struct Column {
        XPlacement x = XPlacement::leading;
        int leadingPadding = 0;
    };

private:
    class Cell;
    QGridLayout* layout_;
    int columns_;
    YPlacement defaultY_ = YPlacement::firstBaseline;
    std::vector<std::shared_ptr<Column>> columnInfo_;
    std::vector<std::shared_ptr<Row>> rows_;
};

// A row of a grid, returned so that the caller can adjust it.
struct GridRow {
    GridView* grid = nullptr;
    int index = -1;
    GridRow& setTopPadding(int padding) {
        grid->setRowTopPadding(index, padding);
        return *this;
    }
};

}  // namespace zonelet
