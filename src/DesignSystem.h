#pragma once
// The building blocks of the preferences tabs: the two shared fonts, a label that wraps to the
// width it is given, the top-anchored document view, the grid the forms are laid out on, the
// form itself (labels right-aligned against their controls, inside a vertically scrolling view)
// and the two controls Qt lacks in the form the tabs need (a slider of real values and a
// colour well).

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QColorDialog;
class QGridLayout;
class QScrollBar;

namespace platform {
class WorkItem;
}

namespace zonelet {

// Fonts sized in points (one point is one device-independent pixel).
struct DS {
    // System font, 13 points, semibold: section headers.
    static QFont headerFont();
    // System font, 11 points, regular: notes and status lines.
    static QFont noteFont();

    static QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
    static QFont monospacedSystemFont(double size, QFont::Weight weight = QFont::Normal);
    // The size of a font in points, however it was specified.
    static double sizeOf(const QFont& font);

    // A plain one-line label in the system font at 13 points.
    static QLabel* label(const std::string& text);
};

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

// A checkbox whose title wraps onto more lines when the width it is given is too small for it,
// instead of being cut or widening the form.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Where the title is drawn, in the checkbox's coordinates, at its current size.
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QRect indicatorRect() const;
    int titleIndent() const;
};

// The scroll view's document: a form shorter than the visible area stays at the top.
class FlippedDocumentView : public QWidget {
    Q_OBJECT
public:
    explicit FlippedDocumentView(QWidget* parent = nullptr);
    // Takes the given width and the height its contents need at that width.
    void fitToWidth(int width);
};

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

// The two-column form of one tab: right-aligned labels, controls on the right, full-width rows.
class SettingsForm {
public:
    SettingsForm();
    ~SettingsForm();

    // A label in the system font and a control, whose width is fixed when one is given.
    GridRow row(const std::string& label, QWidget* control, std::optional<int> controlWidth = std::nullopt);
    // A view spanning both columns, at the leading edge.
    GridRow full(QWidget* view);
    // A section header: a label in the header font, 16 points below the row before.
    GridRow header(const std::string& text);
    // A note: secondary-coloured wrapping text in the note font that wraps instead of widening.
    GridRow note(const std::string& text);
    // Hands over the grid inside its scroll view; called once, after every row.
    QWidget* buildTab();

    GridView* grid() const { return grid_; }

    static constexpr int margin = 20;

private:
    GridView* grid_;
    std::unique_ptr<GridView> owned_;
};

// A horizontal slider of real values; a user's drag sets any value of the range, unrounded.
class Slider : public QSlider {
    Q_OBJECT
public:
    Slider(double minimum, double maximum, double value, QWidget* parent = nullptr);
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    double doubleValue() const { return value_; }
    // Sets the value (clamped to the range) without sending the action.
    void setDoubleValue(double value);
    // What a user's drag to `value` does: sets it and sends the action.
    void performUserChange(double value);

signals:
    void userChanged(double value);

private:
    static constexpr int steps = 100000;
    void syncPosition();
    double min_, max_, value_;
    bool syncing_ = false;
};

// A swatch button showing a colour; a click opens a colour picker whose choices it takes and
// reports as the user makes them.
class ColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit ColorWell(QColor color, QWidget* parent = nullptr);
    ~ColorWell() override;
    QColor color() const { return color_; }
    void setColor(QColor color);
    long long tag() const { return tag_; }
    void setTag(long long tag) { tag_ = tag; }
    // The picker of the last click, while it is open.
    QColorDialog* picker() const;

signals:
    void colorChosen(QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPicker();
    QColor color_;
    long long tag_ = 0;
    QColorDialog* picker_ = nullptr;
};

// The palette of the dark or the light appearance, from the system colours.
QPalette appearancePalette(bool dark);

}  // namespace zonelet
