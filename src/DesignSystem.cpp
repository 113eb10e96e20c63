/*
 * Lays out and paints the settings forms. A form adds rows to a grid whose layout items share
 * per-row and per-column records, so paddings, placements and baselines can change after a row is
 * added. The finished grid goes into a document widget inside a scroll area, and the document's
 * height is worked out from the width on offer. When wrapped text needs another height, a layout
 * request reaches the scroll area, which refits the document and its overlay scroller. The slider
 * and the colour well keep their exact value themselves and signal only changes made by the user,
 * not those set by their plain setters.
 */
#include "DesignSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "AppContext.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/MainQueue.h"

namespace zonelet {

// Fonts -----------------------------------------------------------------------------------------

namespace {

// Both directions of the pixel and point conversion use this, so they cancel out. With no screen,
// 96 stands in.
double logicalDpi() {
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Sizes are in pixels throughout. At 96 dpi a size of 13 is set as 13 pixels, while 12.5 becomes
// 12.5 * 72 / 96 = 9.375 points, since Qt takes pixel sizes only as integers.
QFont sized(QFont font, double size, QFont::Weight weight) {
    // Whole sizes as pixels keep metrics exact; a fractional size goes through the point size.
    if (std::floor(size) == size)
        font.setPixelSize(static_cast<int>(size));
    else
        font.setPointSizeF(size * 72.0 / logicalDpi());
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}


}  // namespace

QFont DS::systemFont(double size, QFont::Weight weight) { return sized(platform::generalSystemFont(), size, weight); }

// The style hint asks Qt's font matching for another monospaced face should the family be
// unavailable.
QFont DS::monospacedSystemFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    return sized(font, size, weight);
}

// The inverse of sized(). Qt reports a pixel size of -1 for a font set in points, so that case
// converts back: 9.375 points at 96 dpi gives 12.5.
double DS::sizeOf(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    return font.pointSizeF() * logicalDpi() / 72.0;
}

// Made afresh: the system font's family is the composition root's choice.
QFont DS::headerFont() { return systemFont(13, QFont::DemiBold); }
QFont DS::noteFont() { return systemFont(11, QFont::Normal); }

// The label has no parent yet; whatever it is added to must take it over. Plain text makes
// characters such as < appear as written rather than being read as markup.
QLabel* DS::label(const std::string& text) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setFont(systemFont(13));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// WrappingLabel ---------------------------------------------------------------------------------

WrappingLabel::WrappingLabel(const std::string& text, QWidget* parent)
    : QLabel(QString::fromStdString(text), parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

// Comparing with the last width ends the cycle: updateGeometry() can lead to another resize, and
// one that changes only the height asks for nothing more.
void WrappingLabel::resizeEvent(QResizeEvent* event) {
    // The height follows the width: a new width asks the layout for a new height.
    if (preferredMaxLayoutWidth_ != event->size().width()) {
        preferredMaxLayoutWidth_ = event->size().width();
        updateGeometry();
    }
    QLabel::resizeEvent(event);
}

// ElidingLabel ----------------------------------------------------------------------------------

ElidingLabel::ElidingLabel(const std::string& text, QWidget* parent) : QLabel(QString::fromStdString(text), parent) {
    setTextFormat(Qt::PlainText);
    setFont(DS::systemFont(13));
    // Gives up width before anything else in its row does.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Room for three characters, the ellipsis and a colon, but never more than the full text wants, so
// a short label isn't padded out.
QSize ElidingLabel::minimumSizeHint() const {
    QFontMetrics fm(font());
    QString start = text().left(3) + QChar(0x2026);
    int width = std::min(fm.horizontalAdvance(start + ":"), QLabel::sizeHint().width());
    return {width, QLabel::minimumSizeHint().height()};
}

// A closing colon is held back from the cut and put on again afterwards, so a shortened form label
// still ends in one: "Background:" may become "Backg…:". The colon's own width is taken off the
// space first, or the result would overrun.
QString ElidingLabel::displayedText() const {
    QFontMetrics fm(font());
    QString full = text();
    int available = contentsRect().width();
    if (fm.horizontalAdvance(full) <= available) return full;
    QString suffix = full.endsWith(':') ? QStringLiteral(":") : QString();
    QString body = suffix.isEmpty() ? full : full.chopped(1);
    return fm.elidedText(body, Qt::ElideRight, available - fm.horizontalAdvance(suffix)) + suffix;
}

// Draws the shortened text in place of QLabel's own painting, which would clip the full text.
// text() stays whole for sizing and the tooltip.
void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    p.drawText(contentsRect(), static_cast<int>(alignment() | Qt::TextSingleLine), displayedText());
}

// Whether the text is cut depends on the width, so the tooltip is decided again after each resize.
void ElidingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateToolTip();
}

// An empty tooltip switches it off, so the full text pops up only when some of it is hidden.
void ElidingLabel::updateToolTip() { setToolTip(displayedText() == text() ? QString() : text()); }

// WrappingCheckBox ------------------------------------------------------------------------------

WrappingCheckBox::WrappingCheckBox(const QString& title, QWidget* parent) : QCheckBox(title, parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts do not consult heightForWidth(), and a wrapped title would get the
    // height of one line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Where the title starts, taken from the current style. Measuring and painting both use it, so
// text wraps at the same width it was measured for.
int WrappingCheckBox::titleIndent() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

QSize WrappingCheckBox::sizeHint() const { return QCheckBox::sizeHint(); }

// The spare 2 pixels keep rounding from breaking the longest word, and the cap keeps the minimum
// from exceeding the single-line width.
QSize WrappingCheckBox::minimumSizeHint() const {
    // The longest word must fit on its own line.
    QFontMetrics fm(font());
    int word = 0;
    for (auto& w : text().split(' ', Qt::SkipEmptyParts)) word = std::max(word, fm.horizontalAdvance(w));
    return {std::min(titleIndent() + word + 2, sizeHint().width()), QCheckBox::sizeHint().height()};
}

// Keeps the space that one line has above and below its text. If a single-line box is 22 high with
// a font height of 16, a title wrapped to a 32 pixel block gets 32 + 6 = 38. The 10000 is only a
// height the wrapped text won't reach.
int WrappingCheckBox::heightForWidth(int width) const {
    int single = QCheckBox::sizeHint().height();
    if (width >= sizeHint().width()) return single;
    QFontMetrics fm(font());
    QRect bound = fm.boundingRect(QRect(0, 0, std::max(1, width - titleIndent()), 10000),
                                  Qt::TextWordWrap | Qt::AlignLeft, text());
    return std::max(single, bound.height() + (single - fm.height()));
}

// Takes the size and left edge from the style but sets the top itself, since the widget may be
// several lines high.
QRect WrappingCheckBox::indicatorRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect r = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // Level with the first line of the title.
    int single = QCheckBox::sizeHint().height();
    r.moveTop((single - r.height()) / 2);
    return r;
}

// The top is where a lone line would sit when centred in the single-line height, which puts the
// first line level with the indicator; further lines run down from there.
QRect WrappingCheckBox::titleRect() const {
    QFontMetrics fm(font());
    int top = (QCheckBox::sizeHint().height() - fm.height()) / 2;
    return QRect(titleIndent(), top, std::max(0, width() - titleIndent()), height() - top);
}

// Paints the box, the tick and the title by hand, because QCheckBox draws its title without
// wrapping.
void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box's edge is the text colour at reduced strength: it stays at 3:1 or more against
    // any card, light or dark, where a fixed grey would vanish on one of them.
    QRectF box = QRectF(indicatorRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ink = palette().color(QPalette::WindowText);
    QColor accent = palette().color(QPalette::Highlight);
    if (isChecked()) {
        p.setPen(QPen(accent.darker(115), 1));
        p.setBrush(accent);
    } else {
        QColor edge = ink;
        edge.setAlphaF(0.6f);
        p.setPen(QPen(edge, 1));
        p.setBrush(palette().color(QPalette::Base));
    }
    // The fade covers the box and the tick. It is lifted before the title, whose disabled colour
    // already comes from the palette and would otherwise be dimmed twice.
    if (!isEnabled()) p.setOpacity(0.5);
    p.drawRoundedRect(box, 3, 3);
    if (isChecked()) {
        QPen mark(palette().color(QPalette::HighlightedText), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(mark);
        p.setBrush(Qt::NoBrush);
        // The tick's corners are fractions of the box's width, so it scales with whatever
        // indicator size the style gives.
        QPointF o = box.topLeft();
        double s = box.width();
        p.drawPolyline(QPolygonF({o + QPointF(s * 0.25, s * 0.52), o + QPointF(s * 0.43, s * 0.7),
                                  o + QPointF(s * 0.76, s * 0.3)}));
    }
    p.setOpacity(1);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(titleRect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}

// FlippedDocumentView ---------------------------------------------------------------------------

FlippedDocumentView::FlippedDocumentView(QWidget* parent) : QWidget(parent) {}

// Sets the document to the given width and to the height its layout needs there, never below the
// layout's minimum. Without a layout the height is 0.
void FlippedDocumentView::fitToWidth(int width) {
    int height = 0;
    if (auto* l = layout()) {
        // Brings the layout up to date first, so the heights read below reflect the latest changes
        // to its children.
        l->activate();
        height = l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
        height = std::max(height, l->totalMinimumSize().height());
    }
    resize(width, height);
}

// GridView --------------------------------------------------------------------------------------

struct GridView::Row {
    // One entry per column, null where a cell is empty. The views belong to the grid as child
    // widgets, not to this record.
    std::vector<QWidget*> views;
    int topPadding = 0;
    YPlacement y = YPlacement::firstBaseline;
    bool merged = false;
    // Takes the place of the column's placement, and counts only once the row is merged.
    XPlacement mergedX = XPlacement::leading;
};

// One cell's layout item: it adds the row's top padding, the column's leading padding and the
// shift that puts the view's first baseline on the row's, and places the view in its cell.
class GridView::Cell : public QWidgetItem {
public:
    // Row and column are shared with the grid, not copied: a later change to either is seen by
    // this item at the next layout pass.
    Cell(QWidget* view, std::shared_ptr<Row> row, std::shared_ptr<Column> column)
        : QWidgetItem(view), row_(std::move(row)), column_(std::move(column)) {}

    QSize sizeHint() const override { return grow(QWidgetItem::sizeHint()); }
    QSize minimumSize() const override { return grow(QWidgetItem::minimumSize()); }
    // Unbounded, so that the layout hands over the whole cell and setGeometry() alone decides
    // where in it the view goes.
    QSize maximumSize() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
    // Cells never ask for spare room, even around an expanding view; columns share it out by their
    // stretch.
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return QWidgetItem::hasHeightForWidth(); }
    // The same sums as setGeometry(): padding comes off the width before the view is asked, and
    // the extra space on top is added to its answer.
    int heightForWidth(int width) const override {
        int w = viewWidth(width - leftPadding());
        return widget()->heightForWidth(w) + topExtra();
    }

    // Aligns the view inside its cell. In a cell 200 wide, a view 80 wide goes to x = 120 when
    // trailing and x = 60 when centred; for leading and fill it stays at the left edge.
    void setGeometry(const QRect& rect) override {
        if (isEmpty()) return;
        QRect r = rect.adjusted(leftPadding(), 0, 0, 0);
        int w = viewWidth(r.width());
        QSize natural = QWidgetItem::sizeHint();
        int h = widget()->hasHeightForWidth() ? widget()->heightForWidth(w) : natural.height();
        h = std::clamp(h, widget()->minimumHeight(), widget()->maximumHeight());
        int x = r.x();
        switch (placement()) {
            case XPlacement::trailing: x = r.x() + r.width() - w; break;
            case XPlacement::center: x = r.x() + (r.width() - w) / 2; break;
            case XPlacement::leading:
            case XPlacement::fill: break;
        }
        int y = rect.y() + topExtra();
        // Centres in what is left below the top padding: with a padding of 16, a cell 40 high and
        // a view 20 high, the view starts at 16 + (40 - 16 - 20) / 2 = 18. The baseline shift
        // plays no part here.
        if (row_->y == YPlacement::center)
            y = rect.y() + row_->topPadding + (rect.height() - row_->topPadding - h) / 2;
        widget()->setGeometry(x, y, w, h);
    }

private:
    XPlacement placement() const { return row_->merged ? row_->mergedX : column_->x; }
    int leftPadding() const { return row_->merged ? 0 : column_->leadingPadding; }
    // A view takes the full width either because its cell says fill or because its own size policy
    // is ignored or expanding. The second case lets a note span the form though its row is placed
    // leading.
    bool fills() const {
        auto policy = widget()->sizePolicy().horizontalPolicy();
        return placement() == XPlacement::fill || policy == QSizePolicy::Ignored ||
               (policy & QSizePolicy::ExpandFlag);
    }
    // Otherwise the view gets its preferred width or the space there is, whichever is less, and
    // its own limits win over both. The inner max keeps the bounds of std::clamp in order, which
    // it requires.
    int viewWidth(int available) const {
        int natural = QWidgetItem::sizeHint().width();
        int w = fills() ? available : std::min(available, natural);
        return std::clamp(w, widget()->minimumWidth(), std::max(widget()->minimumWidth(), widget()->maximumWidth()));
    }
    // The space above the view. In a baseline row every view moves down to the deepest first
    // baseline: beside a control whose baseline is at 17, a label with its own at 13 moves down 4,
    // and with a top padding of 16 this gives 20.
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
    // A hidden view makes its item empty, and then the paddings must not hold space open either.
    QSize grow(QSize s) const { return isEmpty() ? s : s + QSize(leftPadding(), topExtra()); }

    std::shared_ptr<Row> row_;
    std::shared_ptr<Column> column_;
};

GridView::GridView(int columns, QWidget* parent)
    : QWidget(parent), layout_(new QGridLayout(this)), columns_(columns) {
    // Spacing comes only from the row and column settings and the paddings; the layout's default
    // margins would add to them.
    layout_->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < columns; ++c) columnInfo_.push_back(std::make_shared<Column>());
}

GridView::~GridView() = default;

void GridView::setColumnSpacing(int spacing) { layout_->setHorizontalSpacing(spacing); }
void GridView::setRowSpacing(int spacing) { layout_->setVerticalSpacing(spacing); }
int GridView::columnSpacing() const { return layout_->horizontalSpacing(); }
int GridView::rowSpacing() const { return layout_->verticalSpacing(); }

// A column index out of range throws. The cells read the new placement themselves, but the layout
// caches sizes and must be told to start over.
void GridView::setColumnPlacement(int column, XPlacement placement) {
    columnInfo_.at(static_cast<std::size_t>(column))->x = placement;
    layout_->invalidate();
}

void GridView::setColumnStretch(int column, int stretch) { layout_->setColumnStretch(column, stretch); }

void GridView::setColumnLeadingPadding(int column, int padding) {
    columnInfo_.at(static_cast<std::size_t>(column))->leadingPadding = padding;
    layout_->invalidate();
}

// Appends a row and returns its index, which the row setters take. The current default vertical
// placement is copied into the row, so changing the default later leaves existing rows alone.
int GridView::addRow(const std::vector<QWidget*>& views) {
    auto row = std::make_shared<Row>();
    row->y = defaultY_;
    row->views = views;
    // Missing cells become null and surplus views are dropped, so the loop below can index every
    // column. A full-width row passes just one view.
    row->views.resize(static_cast<std::size_t>(columns_), nullptr);
    int index = static_cast<int>(rows_.size());
    rows_.push_back(row);
    for (int c = 0; c < columns_; ++c) {
        auto* view = row->views[static_cast<std::size_t>(c)];
        if (!view) continue;
        view->setParent(this);
        // Changing the parent hides a widget, so it has to be shown again. Showing comes second,
        // as a widget without a parent would open as a window of its own.
        view->show();
        layout_->addItem(new Cell(view, row, columnInfo_[static_cast<std::size_t>(c)]), index, c);
    }
    return index;
}

// Lets the row's first view span all columns. Nothing happens when the first cell is empty.
void GridView::mergeRow(int index, XPlacement placement) {
    auto& row = rows_.at(static_cast<std::size_t>(index));
    auto* view = row->views.front();
    if (!view) return;
    // The first cell's item moves to a cell spanning all columns.
    if (auto* item = layout_->itemAtPosition(index, 0)) {
        layout_->removeItem(item);
        // Deletes only the layout item; the widget lives on and gets a new item below. Left in
        // place, the old item would go on positioning the same widget.
        delete item;
    }
    // From here on the view follows mergedX and ignores the first column's placement and leading
    // padding.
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

// A merged row answers with its view for column 0 and with null for any other column.
QWidget* GridView::cellView(int row, int column) const {
    auto& r = rows_.at(static_cast<std::size_t>(row));
    if (r->merged) return column == 0 ? r->views.front() : nullptr;
    return r->views.at(static_cast<std::size_t>(column));
}

// The distance from a view's top to the baseline of its first line of text. It goes by size hints
// rather than the current height, because layout items need it before the view has been given a
// size.
int GridView::firstBaseline(const QWidget* view) {
    QFontMetrics fm(view->font());
    if (auto* label = qobject_cast<const QLabel*>(view)) {
        auto m = label->contentsMargins();
        int top = m.top() + label->margin();
        if (label->alignment() & Qt::AlignVCenter) {
            // The text block is centred within the label's hinted height, less margins; the max
            // stops a negative offset when that height is smaller than a line.
            int inner = label->sizeHint().height() - m.top() - m.bottom() - 2 * label->margin();
            top += std::max(0, (inner - fm.height()) / 2);
        }
        return top + fm.ascent();
    }
    if (qobject_cast<const QAbstractButton*>(view) || qobject_cast<const QComboBox*>(view) ||
        qobject_cast<const QLineEdit*>(view)) {
        // These controls centre their text: a hint 26 high with a font height of 16 and an ascent
        // of 12 gives 5 + 12 = 17.
        int h = view->sizeHint().height();
        return (h - fm.height()) / 2 + fm.ascent();
    }
    // A container: the baseline of its first child that has text, else its top.
    for (auto* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child))
            return child->y() + firstBaseline(child);
    // With no text the view's top counts as its baseline, so in a baseline row the view would hang
    // below the text line. Rows with sliders or colour wells are centred for that reason.
    return 0;
}

// FormScrollView --------------------------------------------------------------------------------

FormScrollView::FormScrollView(FlippedDocumentView* document, QWidget* parent)
    : QScrollArea(parent), document_(document), scroller_(new QScrollBar(Qt::Vertical, this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The built-in bar stays the model of the position; the overlay scroller shows it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not size the document itself; relayout() does, since the height has to
    // be derived from the width.
    setWidgetResizable(false);
    setWidget(document);
    // Has to follow setWidget(), which turns background filling on for the widget it is given.
    // With all three off, what lies behind the form shows through.
    document->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    scroller_->hide();
    scroller_->setObjectName("scroller");
    auto* model = verticalScrollBar();
    connect(model, &QScrollBar::rangeChanged, scroller_, &QScrollBar::setRange);
    // The two bars drive each other without looping, because setValue() signals only when the
    // value really changes.
    connect(model, &QScrollBar::valueChanged, scroller_, &QScrollBar::setValue);
    connect(scroller_, &QScrollBar::valueChanged, model, &QScrollBar::setValue);
    connect(model, &QScrollBar::valueChanged, this, [this] { flashScroller(); });
    // The document receives a layout request when something in it changes size; eventFilter()
    // watches for that.
    document->installEventFilter(this);
}

// A hide still waiting on the main queue has nothing left to do once the view is gone.
FormScrollView::~FormScrollView() {
    if (hide_) hide_->cancel();
}

// Whether the document is taller than the view, whatever the scroller's momentary state;
// isScrollerShown() tells that.
bool FormScrollView::hasScroller() const { return document_->height() > viewport()->height(); }
bool FormScrollView::isScrollerShown() const { return !scroller_->isHidden(); }

void FormScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    relayout();
}

// Only listens: the event is passed on, so the document still handles its own layout request.
bool FormScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == document_ && event->type() == QEvent::LayoutRequest) relayout();
    return QScrollArea::eventFilter(watched, event);
}

// The order matters: the document's height follows from its width, the scroll range from that
// height, and the need for a scroller from both. A document 900 high in a view of 600 scrolls from
// 0 to 300 with a page step of 600.
void FormScrollView::relayout() {
    bool had = scrollerNeeded_;
    document_->fitToWidth(viewport()->width());
    auto* model = verticalScrollBar();
    model->setRange(0, std::max(0, document_->height() - viewport()->height()));
    model->setPageStep(viewport()->height());
    int width = scroller_->sizeHint().width();
    // The scroller lies over the right edge of the view and takes no width from the document, so
    // showing or hiding it never rewraps the text.
    scroller_->setGeometry(viewport()->width() - width, 0, width, viewport()->height());
    scrollerNeeded_ = hasScroller();
    if (!scrollerNeeded_)
        scroller_->hide();
    else if (!had)
        flashScroller();  // shown once when the document first outgrows the view
}

// Shows the scroller and restarts its hide timer. Each scroll step cancels the pending hide, so
// the bar stays up while scrolling goes on.
void FormScrollView::flashScroller() {
    if (!hasScroller()) return;
    scroller_->show();
    scroller_->raise();
    if (hide_) hide_->cancel();
    // With no queue to time the hide, the bar stays visible until relayout() finds it is not
    // needed.
    if (!AppContext::exists() || !services().mainQueue) return;
    // The queued work may run after the scroller has been destroyed, so it holds a guarded pointer
    // that turns null.
    hide_ = std::make_shared<platform::WorkItem>([s = QPointer<QScrollBar>(scroller_)] {
        if (s) s->hide();
    });
    services().mainQueue->asyncAfter(scrollerFadeDelay, hide_);
}

// SettingsForm ----------------------------------------------------------------------------------

SettingsForm::SettingsForm() : grid_(new GridView(2)), owned_(grid_) {
    grid_->setColumnSpacing(12);
    grid_->setRowSpacing(12);
    grid_->setRowAlignmentDefault(GridView::YPlacement::firstBaseline);
    grid_->setColumnPlacement(0, GridView::XPlacement::trailing);
    grid_->setColumnPlacement(1, GridView::XPlacement::leading);
}

SettingsForm::~SettingsForm() = default;

// Adds a label and its control as one row. A given width is fixed on the control; without one, the
// control's own hint and policy decide. The returned handle lets the caller adjust the row
// further.
GridRow SettingsForm::row(const std::string& text, QWidget* control, std::optional<int> controlWidth) {
    auto* label = DS::label(text);
    if (controlWidth) control->setFixedWidth(*controlWidth);
    int index = grid_->addRow({label, control});
    // Sliders and colour wells have no text baseline: they are centred against the label.
    if (qobject_cast<QSlider*>(control) || qobject_cast<ColorWell*>(control))
        grid_->setRowYPlacement(index, GridView::YPlacement::center);
    return {grid_, index};
}

GridRow SettingsForm::full(QWidget* view) {
    int index = grid_->addRow({view});
    grid_->mergeRow(index, GridView::XPlacement::leading);
    return {grid_, index};
}

// The padding comes on top of the grid's row spacing, so a header sits 16 + 12 = 28 pixels below
// the row before it.
GridRow SettingsForm::header(const std::string& text) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setTextFormat(Qt::PlainText);
    label->setFont(DS::headerFont());
    label->setObjectName("sectionHeader");
    return full(label).setTopPadding(16);
}

GridRow SettingsForm::note(const std::string& text) {
    auto* note = new WrappingLabel(text);
    note->setFont(DS::noteFont());
    note->setForegroundRole(QPalette::PlaceholderText);  // the secondary label colour
    note->setObjectName("note");
    // Low compression resistance: the note wraps rather than widening the form.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    // The ignored horizontal policy also makes the grid cell hand the note its whole width, and
    // the height-for-width flag lets the row grow as the text wraps.
    note->setSizePolicy(policy);
    return full(note);
}

// Wraps the grid in document, scroll view and container, and returns the container without a
// parent, for the caller to place. Call it once: ownership of the grid moves to the widget tree
// here, and the form keeps only a plain pointer.
QWidget* SettingsForm::buildTab() {
    auto* document = new FlippedDocumentView;
    auto* layout = new QVBoxLayout(document);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(owned_.release());
    auto* scroll = new FormScrollView(document);
    auto* container = new QWidget;
    auto* outer = new QVBoxLayout(container);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    return container;
}

// Slider ----------------------------------------------------------------------------------------

Slider::Slider(double minimum, double maximum, double value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), min_(minimum), max_(std::max(minimum, maximum)), value_(minimum) {
    // The range comes first, or positions would be clipped to QSlider's default. The starting
    // value is set before the handler is connected, so building a slider emits nothing.
    setRange(0, steps);
    setDoubleValue(value);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        // Set while syncPosition() moves the handle. Without this check the value would be
        // overwritten by its nearest step and reported as a user's change.
        if (syncing_) return;
        double span = max_ - min_;
        // Maps the step back to a real value: with limits 0.5 and 2.0, a handle at half of the
        // steps gives 1.25.
        value_ = min_ + span * position / steps;
        emit userChanged(value_);
    });
}

// For changes made by the program: clamps to the limits and emits no userChanged. value_ keeps the
// exact number, though the handle can only show the nearest step.
void Slider::setDoubleValue(double value) {
    value_ = std::clamp(value, min_, max_);
    syncPosition();
}

// Acts as if the user had picked the value, and emits the clamped result even when it equals the
// old one.
void Slider::performUserChange(double value) {
    setDoubleValue(value);
    emit userChanged(value_);
}

void Slider::syncPosition() {
    syncing_ = true;
    double span = max_ - min_;
    // When both limits are equal there is nothing to divide by, and the handle rests at 0.
    setValue(span > 0 ? static_cast<int>(std::lround((value_ - min_) / span * steps)) : 0);
    syncing_ = false;
}

// ColorWell -------------------------------------------------------------------------------------

ColorWell::ColorWell(QColor color, QWidget* parent) : QPushButton(parent), color_(color) {
    setFixedSize(44, 24);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, &ColorWell::openPicker);
}

// The dialog is created without a parent, so no widget tree would delete it.
ColorWell::~ColorWell() { delete picker_; }

// Changes the swatch without emitting colorChosen, which is kept for choices made in the dialog.
void ColorWell::setColor(QColor color) {
    color_ = color;
    update();
}

// Null while the dialog is closed, even though the object is kept for the next click.
QColorDialog* ColorWell::picker() const { return picker_ && picker_->isVisible() ? picker_ : nullptr; }

// The dialog is built on the first click and reused. It has no buttons, so each colour picked
// takes effect at once.
void ColorWell::openPicker() {
    if (!picker_) {
        picker_ = new QColorDialog(color_);
        picker_->setOption(QColorDialog::ShowAlphaChannel);
        picker_->setOption(QColorDialog::NoButtons);
        picker_->setWindowTitle("Colors");
        connect(picker_, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
            // Handing the dialog the present colour can fire this signal too; the comparison keeps
            // that from counting as a choice.
            if (!c.isValid() || c == color_) return;
            setColor(c);
            emit colorChosen(c);
        });
    }
    // Brings a reused dialog up to date, as the colour may have been set from elsewhere since it
    // was last open.
    picker_->setCurrentColor(color_);
    picker_->show();
    picker_->raise();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the one pixel outline squarely on the pixel grid. The
    // well's 44 by 24 leaves an outline of 43 by 23, and the swatch inside it is 36 by 16.
    QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Light or dark is judged by the window colour's lightness, so the outline follows the palette
    // with no separate flag.
    bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    p.setPen(QPen(dark ? QColor(255, 255, 255, 60) : QColor(0, 0, 0, 55), 1));
    p.setBrush(palette().color(QPalette::Button));
    p.drawRoundedRect(outer, 5, 5);
    QRectF swatch = outer.adjusted(3.5, 3.5, -3.5, -3.5);
    // A translucent colour shows over a checkerboard, as pickers do.
    if (color_.alpha() < 255) {
        QPainterPath clip;
        clip.addRoundedRect(swatch, 3, 3);
        p.save();
        p.setClipPath(clip);
        p.fillRect(swatch, Qt::white);
        // Squares of 4 pixels, grey where column plus row is odd: 9 by 4 of them in a 36 by 16
        // swatch. The clip trims them to the rounded corners.
        for (int y = 0; y * 4 < swatch.height(); ++y)
            for (int x = 0; x * 4 < swatch.width(); ++x)
                if ((x + y) % 2) p.fillRect(QRectF(swatch.x() + x * 4, swatch.y() + y * 4, 4, 4), QColor(200, 200, 200));
        p.restore();
    }
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    // Painted last, so the alpha lets the checkerboard through; an opaque colour covers the swatch
    // completely.
    p.setBrush(color_);
    p.drawRoundedRect(swatch, 3, 3);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 4, 4);
    }
}

// Appearance ------------------------------------------------------------------------------------

QPalette appearancePalette(bool dark) {
    // Asks the running appearance service when there is one and otherwise uses the standard
    // colours, so a palette can be made without an application context.
    auto color = [dark](platform::SystemColor c) {
        if (AppContext::exists() && services().appearance) return services().appearance->systemColor(c, dark);
        return platform::standardSystemColor(c, dark);
    };
    using platform::SystemColor;
    QColor window = color(SystemColor::windowBackground);
    QColor text = color(SystemColor::label);
    // Secondary text (notes, status lines) stays secondary but reads at 4.5:1 or more on every
    // card: the system's own secondary colour is too faint for small type on white.
    QColor secondary = color(SystemColor::secondaryLabel);
    // Only raises the opacity: 0.5 becomes 0.64, while 0.8 stays as it is.
    secondary.setAlphaF(std::max(secondary.alphaF(), 0.64f));
    QColor base = color(SystemColor::textBackground);
    QColor accent = color(SystemColor::controlAccent);
    QColor button = dark ? QColor(90, 90, 92) : QColor(255, 255, 255);
    QPalette p;
    // Active and inactive get the same colours, so a window looks the same after losing focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::PlaceholderText, secondary);
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, color(SystemColor::link));
        p.setColor(group, QPalette::Light, dark ? QColor(120, 120, 122) : QColor(255, 255, 255));
        p.setColor(group, QPalette::Midlight, dark ? QColor(80, 80, 82) : QColor(235, 235, 235));
        p.setColor(group, QPalette::Mid, dark ? QColor(60, 60, 62) : QColor(200, 200, 200));
        p.setColor(group, QPalette::Dark, dark ? QColor(30, 30, 32) : QColor(160, 160, 160));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, dark ? 160 : 80));
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
    }
    // Disabled text shares the strengthened secondary colour. It is set on its own group because
    // widgets here, such as the wrapping checkbox, look their disabled colour up there.
    QColor disabled = secondary;
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, button);
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, disabled);
    return p;
}

}  // namespace zonelet
