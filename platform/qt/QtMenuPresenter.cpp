/*
 * Shows each open menu as a window of its own holding a column of rows, and turns pointer, wheel
 * and key input into highlights and menu actions. present() measures the items, builds one row per
 * item, places the window and records it in shown_. The window reports input through callbacks,
 * whose handlers look the menu up in shown_ again and do nothing once it is closed. dismiss()
 * gives the items' own views back and retires the window, which is destroyed later. Menu
 * coordinates grow upwards and widget coordinates downwards, so conversions go through the maxY()
 * of the menu's frame.
 */
#include "platform/qt/QtMenuPresenter.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QWindow>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/Fonts.h"
#include "platform/MenuPlacement.h"
#include "platform/TextInput.h"

namespace platform::qt {

namespace {

constexpr double kTitleInset = 14;      // a plain title from the menu's left edge
constexpr double kKeyGap = 28;          // at least between a title and its key equivalent
constexpr double kHighlightInset = 5;   // the hover highlight from the menu's sides
// The dynamic property in which a row's widget carries its item index, so that one event filter
// can serve all the rows it watches.
constexpr const char* kRowIndexProperty = "platform.menuRow";

// A key equivalent's modifiers and key, as symbols ("\u2318,") or as words ("Ctrl+,"); in words
// the command key is the desktop's shortcut key, Ctrl, and the words are the keyboard's in the
// user's language.
QString keyText(const MenuItem& item, QtMenuPresenter::KeyText style) {
    if (item.keyEquivalent().empty()) return {};
    struct Modifier {
        std::uint64_t flag;
        const char* symbol;
        const char* word;
    };
    static const Modifier kModifiers[] = {
        {nsevent::modifierControl, "\u2303", QT_TRANSLATE_NOOP("Keys", "Ctrl+")},
        {nsevent::modifierOption, "\u2325", QT_TRANSLATE_NOOP("Keys", "Alt+")},
        {nsevent::modifierShift, "\u21E7", QT_TRANSLATE_NOOP("Keys", "Shift+")},
        {nsevent::modifierCommand, "\u2318", QT_TRANSLATE_NOOP("Keys", "Ctrl+")},
    };
    bool words = style == QtMenuPresenter::KeyText::words;
    QString text;
    for (auto& m : kModifiers) {
        if (!(item.keyEquivalentModifierMask() & m.flag)) continue;
        QString part = words ? QCoreApplication::translate("Keys", m.word) : QString::fromUtf8(m.symbol);
        // As words, Control and Command are both "Ctrl+", so an item that has both with the key
        // "," reads "Ctrl+," and not "Ctrl+Ctrl+,". The symbols all differ, so none is dropped.
        if (!text.contains(part)) text += part;
    }
    return text + QString::fromStdString(item.keyEquivalent()).toUpper();
}

QFont titleFont(const MenuItem& item) { return item.titleFont().value_or(menuFont()); }

// The width a row needs for its text to fit: a title 100 wide with keys 30 wide takes 14 + 100 +
// 28 + 30 + 14 = 186; without keys the gap goes too, leaving 128.
double plainItemWidth(const MenuItem& item, const QString& keys) {
    double title = QFontMetricsF(titleFont(item)).horizontalAdvance(QString::fromStdString(item.title()));
    double key = QFontMetricsF(menuFont()).horizontalAdvance(keys);
    return kTitleInset + title + (key > 0 ? kKeyGap + key : 0) + kTitleInset;
}

QColor faceColor(bool dark) { return dark ? QColor(40, 40, 43, 248) : QColor(242, 242, 244, 250); }

// The strip at the top or bottom of a menu too tall for its screen: an arrow that scrolls the
// items while the pointer rests on it, and a step per click.
class ScrollArrow : public QWidget {
public:
    ScrollArrow(bool up, bool dark, std::function<void(int)> scroll, QWidget* parent)
        : QWidget(parent), up_(up), dark_(dark), scroll_(std::move(scroll)) {
        setAttribute(Qt::WA_Hover);
        timer_.setInterval(50);
        // At 20 ticks a second and half a step per tick, resting on the arrow scrolls about ten
        // steps a second.
        QObject::connect(&timer_, &QTimer::timeout, [this] { scroll_(up_ ? -QtMenuPresenter::scrollStep / 2 : QtMenuPresenter::scrollStep / 2); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), faceColor(dark_));
        QColor ink = palette().color(QPalette::WindowText);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        double cx = width() / 2.0, cy = height() / 2.0;
        // The sign flips the triangle: going down, the base lies 2.5 above the centre and the tip
        // 3 below it; going up, the other way round.
        double d = up_ ? -1 : 1;
        p.drawPolygon(QPolygonF({QPointF(cx - 5, cy - 2.5 * d), QPointF(cx + 5, cy - 2.5 * d), QPointF(cx, cy + 3 * d)}));
    }
    void enterEvent(QEnterEvent*) override { timer_.start(); }
    void leaveEvent(QEvent*) override { timer_.stop(); }
    // Accepted, so that the press stops here and does not pass on to the parent widget.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        scroll_(up_ ? -QtMenuPresenter::scrollStep : QtMenuPresenter::scrollStep);
    }

private:
    bool up_, dark_;
    std::function<void(int)> scroll_;
    QTimer timer_;
};

}  // namespace

// The popup's face, a rounded panel with a hairline edge, drawn once for a size, an appearance
// and a pixel ratio: menus open again and again at the same size.
class MenuFace {
public:
    // One picture is kept, and a change of size, appearance or pixel ratio draws it anew. The
    // reference stays good until the next call that redraws. A face of 200 by 100 at ratio 2 is an
    // image of 400 by 200 pixels, painted in the coordinates of the unscaled size.
    const QImage& picture(QSize size, bool dark, qreal scale) {
        if (image_.isNull() || size_ != size || dark_ != dark || image_.devicePixelRatio() != scale) {
            size_ = size;
            dark_ = dark;
            image_ = QImage(size * scale, QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(scale);
            image_.fill(Qt::transparent);
            QPainter p(&image_);
            p.setRenderHint(QPainter::Antialiasing);
            // The pen is 1 wide and centred on the outline; half a point inwards, the whole edge
            // lies inside the image instead of being cut in half.
            QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
            p.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 38), 1));
            p.setBrush(faceColor(dark));
            p.drawRoundedRect(r, QtMenuPresenter::cornerRadius, QtMenuPresenter::cornerRadius);
        }
        return image_;
    }

private:
    QSize size_;
    bool dark_ = false;
    QImage image_;
};

namespace {

// The popup's face: a rounded panel with a hairline edge. Its items lie on a strip that
// scrolls when the menu is taller than the room on its screen.
class MenuWindow : public QWidget {
public:
    // What a key does (true when it was used); a view under the pointer (its index).
    using KeyHandler = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;
    using PointerHandler = std::function<void(std::size_t index, bool entered)>;

    MenuWindow(bool dark, Qt::WindowType type, std::function<void()> closedByUser, MenuFace& face)
        : QWidget(nullptr, type | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          dark_(dark), closedByUser_(std::move(closedByUser)), strip_(new QWidget(this)), face_(face) {
        // The corners outside the rounded panel stay see-through.
        setAttribute(Qt::WA_TranslucentBackground);
        // The menu takes the keyboard when it opens; its items take no focus of their own.
        setFocusPolicy(Qt::StrongFocus);
        // Without a screen the window is shown to its widgets only (the offscreen platform
        // would complain about raising it).
        if (QGuiApplication::platformName() == "offscreen") setAttribute(Qt::WA_DontShowOnScreen);
        setAutoFillBackground(false);
        auto scroll = [this](int dy) { scrollBy(dy); };
        up_ = new ScrollArrow(true, dark, scroll, this);
        down_ = new ScrollArrow(false, dark, scroll, this);
        // The arrows stay hidden until setHeights() knows whether there is anything to scroll.
        up_->hide();
        down_->hide();
    }
    // For a close that the presenter itself asks for. The callbacks go before hide(), because
    // hideEvent() would otherwise report the close as the user's, and a window kept for a while
    // after it must not call back about a menu it no longer shows.
    void closeQuietly() {
        closedByUser_ = nullptr;
        onKey = nullptr;
        onPointer = nullptr;
        onScrolled = nullptr;
        hide();
    }
    KeyHandler onKey;
    PointerHandler onPointer;
    std::function<void()> onScrolled;
    // Follows the pointer through the mouse events of the window (shown, so that it has one).
    void followPointer() {
        if (auto* handle = windowHandle()) handle->installEventFilter(this);
    }
    // The pointer in Qt's global coordinates as last seen, read once when nothing was seen.
    QPointF pointer() {
        if (!pointer_) pointer_ = QPointF(QCursor::pos());
        return *pointer_;
    }
    bool closesWhenDeactivated = false;
    // Tells of the pointer entering and leaving an item's own view.
    void watchPointer(QWidget* view, std::size_t index) {
        view->setProperty(kRowIndexProperty, QVariant::fromValue(index));
        view->installEventFilter(this);
    }
    // The view may move to another window while this one still exists; its events must not be
    // filtered here any more.
    void forgetPointer(QWidget* view) { view->removeEventFilter(this); }
    QWidget* strip() const { return strip_; }
    // Takes the strip's full height and the window's; the arrows show where there is more.
    void setHeights(int content, int visible) {
        content_ = content;
        visible_ = visible;
        strip_->resize(width(), content);
        up_->setGeometry(0, 0, width(), int(QtMenuPresenter::scrollArrowHeight));
        down_->setGeometry(0, visible - int(QtMenuPresenter::scrollArrowHeight), width(),
                           int(QtMenuPresenter::scrollArrowHeight));
        // Setting the same offset again clamps it to the new range and brings the arrows up to
        // date.
        setScroll(scroll_);
    }
    int scroll() const { return scroll_; }
    // With 500 of content in a window of 300 the offset runs from 0 to 200; content that fits
    // gives 0, and then neither arrow shows.
    int maxScroll() const { return std::max(0, content_ - visible_); }
    void scrollBy(int dy) { setScroll(scroll_ + dy); }
    // The one place that moves the strip, so the offset stays in range and the arrows agree with
    // it. The arrows are kept above the strip, whose rows pass beneath them, and the listener is
    // told last, when everything is in place.
    void setScroll(int value) {
        scroll_ = std::clamp(value, 0, maxScroll());
        strip_->move(0, -scroll_);
        up_->setVisible(scroll_ > 0);
        down_->setVisible(scroll_ < maxScroll());
        up_->raise();
        down_->raise();
        if (onScrolled) onScrolled();
    }
    // The part of the window where items can be seen and clicked (below and above the arrows).
    QRect clearArea() const {
        // isVisible() is also false while the window itself is not shown, so before show() the
        // whole height counts as clear.
        int top = up_->isVisible() ? up_->height() : 0;
        int bottom = down_->isVisible() ? down_->height() : 0;
        return QRect(0, top, width(), visible_ - top - bottom);
    }

protected:
    void wheelEvent(QWheelEvent* e) override {
        e->accept();
        // A wheel notch is usually 120. Turned towards the user it comes as -120 and moves one
        // scrollStep down; +240 moves two steps up.
        scrollBy(-e->angleDelta().y() / 120 * QtMenuPresenter::scrollStep);
    }
    // Keys come here when no item's field has them, or when the field lets one pass: a field on
    // screen keeps the keyboard (its arrows move nothing in the menu).
    void keyPressEvent(QKeyEvent* e) override {
        QWidget* focused = focusWidget();
        // Only a visible field holds the keys back: one in a row scrolled out of view has been
        // hidden by revealRowsInView(), and the menu gets its keys again.
        bool fieldHasKeys = focused && focused != this && focused->isVisible();
        if (!fieldHasKeys && onKey && onKey(e->key(), e->modifiers())) e->accept();
        else e->ignore();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Two kinds of object are watched. The window's own handle sees mouse events before they
        // are given to the widgets, so the position is known over item views as well; its events
        // are noted and passed on.
        if (watched == windowHandle()) {
            switch (event->type()) {
                case QEvent::MouseMove:
                case QEvent::MouseButtonPress:
                case QEvent::MouseButtonRelease:
                    pointer_ = static_cast<QMouseEvent*>(event)->globalPosition();
                    break;
                case QEvent::Enter:
                    pointer_ = static_cast<QEnterEvent*>(event)->globalPosition();
                    break;
                case QEvent::Leave:
                    pointer_.reset();  // outside and not grabbed: read again when asked
                    break;
                default:
                    break;
            }
            return false;
        }
        // Enter and leave of a watched row; after closeQuietly() there is no handler and nothing
        // is reported.
        if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) && onPointer) {
            auto index = watched->property(kRowIndexProperty);
            if (index.isValid()) onPointer(index.value<std::size_t>(), event->type() == QEvent::Enter);
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPointF(0, 0), face_.picture(size(), dark_, devicePixelRatioF()));
    }
    bool event(QEvent* e) override {
        // Another window got the keyboard (a click elsewhere): the menu closes, as a popup would.
        if (e->type() == QEvent::WindowDeactivate && closesWhenDeactivated && isVisible()) hide();
        return QWidget::event(e);
    }
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        // The callback is taken out before it is called. A hide is thus reported once, even if the
        // callback leads back to closeQuietly(), and the function being run is not destroyed by
        // that call's clearing of the member.
        if (auto closed = std::exchange(closedByUser_, nullptr)) closed();
    }

private:
    bool dark_;
    std::optional<QPointF> pointer_;
    std::function<void()> closedByUser_;
    QWidget* strip_;
    MenuFace& face_;
    ScrollArrow* up_ = nullptr;
    ScrollArrow* down_ = nullptr;
    int content_ = 0, visible_ = 0, scroll_ = 0;
};

class SeparatorView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        double y = std::floor(height() / 2.0) + 0.5;
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.drawLine(QPointF(10, y), QPointF(width() - 10, y));
    }
};

// A section header: the title small and dimmed, not highlighted and not clickable.
class SectionHeaderView : public QWidget {
public:
    SectionHeaderView(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont font = menuFont();
        font.setPixelSize(QtMenuPresenter::sectionHeaderFontSize);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(palette().color(QPalette::PlaceholderText));
        QRectF area = QRectF(rect()).adjusted(kTitleInset, 0, -kTitleInset, 0);
        // present() does not count headers when it measures the menu's width, so a long one has to
        // be shortened here.
        QString text = QFontMetricsF(font).elidedText(title_, Qt::ElideRight, area.width());
        p.drawText(area, Qt::AlignBottom | Qt::AlignLeft | Qt::TextSingleLine, text);
    }
    // Clicks are taken and dropped, so that they do not reach the widgets below.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    QString title_;
};

// A row for an item without a view of its own. It looks the item up by index at each paint, so a
// changed title shows at the next one, while the key text stays as it was when the row was made.
// The highlight is set from outside by the presenter, which keeps pointer and keyboard to one
// highlighted row. The menu must outlive the row.
class PlainItemView : public QWidget {
public:
    PlainItemView(Menu& menu, std::size_t index, QString keys, QWidget* parent)
        : QWidget(parent), menu_(menu), index_(index), keys_(std::move(keys)) {
        setAttribute(Qt::WA_Hover);
    }
    void setHighlighted(bool on) {
        if (highlighted_ == on) return;
        highlighted_ = on;
        update();
    }
    bool isHighlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent*) override {
        auto* item = menu_.itemAt(index_);
        // The item may have left the menu since the row was made; then nothing is drawn.
        if (!item) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor text = palette().color(QPalette::WindowText);
        QColor secondary = palette().color(QPalette::PlaceholderText);
        if (highlighted_) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::Highlight));
            p.drawRoundedRect(QRectF(rect()).adjusted(kHighlightInset, 0, -kHighlightInset, 0), 4, 4);
            text = secondary = palette().color(QPalette::HighlightedText);
        }
        QRectF area = QRectF(rect()).adjusted(kTitleInset, 0, -kTitleInset, 0);
        p.setFont(titleFont(*item));
        p.setPen(text);
        p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   QString::fromStdString(item->title()));
        p.setFont(menuFont());
        p.setPen(secondary);
        p.drawText(area, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, keys_);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        // The action runs on release, and only inside the row: a press that is dragged off and let
        // go elsewhere does nothing.
        if (rect().contains(e->position().toPoint())) menu_.performActionForItem(index_);
    }

private:
    Menu& menu_;
    std::size_t index_;
    QString keys_;
    bool highlighted_ = false;
};

}  // namespace

QtMenuPresenter::WindowKind QtMenuPresenter::desktopWindowKind() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    return wayland && *wayland ? WindowKind::focused : WindowKind::popup;
}

QtMenuPresenter::QtMenuPresenter(const Appearance& appearance, WindowKind kind)
    : QtMenuPresenter(appearance, Options{kind, KeyText::symbols, {}}) {}

QtMenuPresenter::QtMenuPresenter(const Appearance& appearance, Options options)
    : appearance_(appearance), options_(std::move(options)), face_(std::make_unique<MenuFace>()) {}

QtMenuPresenter::~QtMenuPresenter() {
    // The menus themselves are not called here, only the items' views are given back. A view still
    // parented to the window would be deleted with it, though it belongs to its item; one that is
    // already gone is skipped.
    for (auto& [menu, shown] : shown_) {
        auto* window = static_cast<MenuWindow*>(shown.window.get());
        for (auto& view : shown.views)
            if (view) {
                window->forgetPointer(view);
                view->setParent(nullptr);
            }
        window->closeQuietly();
    }
}

// The menu's own appearance wins; without one the general appearance decides.
bool QtMenuPresenter::isDark(const Menu& menu) const {
    return menu.appearanceIsDark().value_or(appearance_.isDark());
}

QString QtMenuPresenter::keyEquivalentText(const MenuItem& item) const { return keyText(item, options_.keyText); }

void QtMenuPresenter::present(Menu& menu, Rect anchor, Rect screen) {
    // Windows retired by earlier dismissals are destroyed here, outside the dismissal that retired
    // them.
    retired_.clear();
    // Presenting a menu that is already open replaces its window; its views must leave the old one
    // before they are placed again.
    if (shown_.count(&menu)) dismiss(menu);
    bool dark = isDark(menu);
    auto type = options_.kind == WindowKind::popup ? Qt::Popup : Qt::Window;
    auto window = std::make_unique<MenuWindow>(dark, type, [this, &menu] {
        // Closed by the window system (a click elsewhere): the menu stops tracking.
        if (shown_.count(&menu)) menu.cancelTracking();
    }, *face_);
    // Set on the window, the colours are inherited by the arrows and by the rows made below.
    window->setPalette(appearancePalette(appearance_, dark));
    window->closesWhenDeactivated = options_.kind == WindowKind::focused;
    if (options_.kind == WindowKind::focused) window->setWindowFlag(Qt::WindowStaysOnTopHint);
    // These handlers keep a reference to the menu, which must therefore live as long as it is
    // shown.
    window->onKey = [this, &menu](int key, Qt::KeyboardModifiers modifiers) { return handleKey(menu, key, modifiers); };
    window->onPointer = [this, &menu](std::size_t index, bool entered) { pointerEntered(menu, index, entered); };

    // The widest of the minimum, the items' own views and the plain rows. Plain widths are rounded
    // up because the number is cut to an integer later: 203.4 has to become 204, or the text would
    // lose its last part.
    double width = minimumWidth;
    for (auto& item : menu.items()) {
        if (item->view()) width = std::max(width, static_cast<double>(item->view()->width()));
        else if (!item->isSeparator() && !item->isSectionHeader())
            width = std::max(width, std::ceil(plainItemWidth(*item, keyEquivalentText(*item))));
    }

    Shown shown;
    auto* menuWindow = window.get();
    // The rows need the width now; the height of 1 stands in until the content has been added up
    // and placed.
    menuWindow->resize(static_cast<int>(width), 1);
    QWidget* strip = menuWindow->strip();
    double y = verticalPadding;
    // Each item gets exactly one row, in order, so that rows[i] belongs to item i; highlighting
    // and the frame queries rely on it. y runs downwards in the strip's coordinates.
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
        auto& item = *menu.itemAt(i);
        QWidget* row = nullptr;
        double height = plainItemHeight;
        if (auto* view = item.view()) {
            // As a child of the strip the view would be deleted with the window, so it has to be
            // taken out again before that. Changing the parent also hides a widget: it is
            // revealRowsInView() that shows it.
            view->setParent(strip);
            shown.views.emplace_back(view);
            row = view;
            // A view without a height still gets a row 1 high.
            height = std::max(1, view->height());
            menuWindow->watchPointer(view, i);
        } else if (item.isSeparator()) {
            row = new SeparatorView(strip);
            height = separatorHeight;
        } else if (item.isSectionHeader()) {
            row = new SectionHeaderView(QString::fromStdString(item.title()), strip);
            height = sectionHeaderHeight;
        } else {
            row = new PlainItemView(menu, i, keyEquivalentText(item), strip);
            menuWindow->watchPointer(row, i);
        }
        row->setGeometry(0, static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
        shown.rows.push_back(row);
        y += height;
    }
    double content = y + verticalPadding;
    // Inside the area, away from the anchor's edge; a menu taller than its room ends 5 points
    // from the area's edge and scrolls, as native menus do.
    auto placed = placeMenu(anchor, Size{width, content}, screen, MenuLayout{screenMargin, 4 * plainItemHeight});
    shown.frame = placed.frame;
    // Without a conversion of its own, the presenter takes the screen's top left corner as Qt's
    // origin and turns y over: on a screen whose maxY() is 800, a frame with its top at 780 gets
    // the Qt position y = 20.
    QRect geometry = options_.toQt ? options_.toQt(placed.frame)
                                   : QRect(static_cast<int>(placed.frame.x - screen.x),
                                           static_cast<int>(screen.maxY() - placed.frame.maxY()),
                                           static_cast<int>(width), static_cast<int>(placed.frame.height));
    window->setGeometry(geometry);
    // This follows setGeometry() because the strip and the arrows take the window's width. A
    // window lower than the content is what makes the menu scroll.
    menuWindow->setHeights(static_cast<int>(content), geometry.height());
    window->show();
    if (options_.followsPointer) menuWindow->followPointer();
    // The keyboard goes to the menu, not to a field an earlier opening left focused.
    window->setFocus(Qt::PopupFocusReason);
    if (options_.kind != WindowKind::plain) {
        window->raise();
        window->activateWindow();
    }
    shown.window = std::move(window);
    // Moving the pointer leaves the widget where it is, so menuWindow stays good. From here on the
    // menu counts as shown; input that arrived during show() found no entry and was dropped.
    shown_[&menu] = std::move(shown);
    // The first setScroll(), inside setHeights(), ran before there was an entry to work on, so the
    // first reveal is made by hand below.
    menuWindow->onScrolled = [this, &menu] { revealRowsInView(menu); };
    revealRowsInView(menu);
}

// Shows the items' own views that lie at least partly in the window and hides the others; plain
// rows are left alone. Scrolled by 100 in a window of 300, the strip is seen from 100 to 399: a
// view that starts at 380 is shown, one that starts at 400 is hidden.
void QtMenuPresenter::revealRowsInView(const Menu& menu) {
    auto it = shown_.find(&menu);
    if (it == shown_.end()) return;
    auto* window = static_cast<MenuWindow*>(it->second.window.get());
    QRect inView(0, window->scroll(), window->width(), window->height());
    for (auto& view : it->second.views)
        if (view) view->setVisible(view->geometry().intersects(inView));
}

std::optional<Point> QtMenuPresenter::pointerLocation(const Menu& menu) const {
    if (!options_.followsPointer) return std::nullopt;
    auto it = shown_.find(&menu);
    if (it == shown_.end()) return std::nullopt;
    auto* window = static_cast<MenuWindow*>(it->second.window.get());
    // The pointer's distance from the window's top left corner, then turned into menu coordinates:
    // 10 to the right and 20 down in a frame with x = 50 and maxY() = 700 is the point (60, 680).
    QPointF local = window->pointer() - QPointF(window->geometry().topLeft());
    const Rect& frame = it->second.frame;
    return Point{frame.x + local.x(), frame.maxY() - local.y()};
}

void QtMenuPresenter::dismiss(Menu& menu) {
    auto it = shown_.find(&menu);
    if (it == shown_.end()) return;
    // This needs the entry still in shown_: it lets the highlighted item's view hear that its
    // highlight is over.
    highlight(menu, std::nullopt);
    auto shown = std::move(it->second);
    // The entry goes before the window is hidden, so that code run by the closing finds the menu
    // already closed.
    shown_.erase(it);
    auto* window = static_cast<MenuWindow*>(shown.window.get());
    // The item views belong to their items: they leave the window before it goes.
    for (auto& view : shown.views)
        if (view) {
            window->forgetPointer(view);
            view->setParent(nullptr);
        }
    window->closeQuietly();
    // Kept rather than destroyed, because a dismissal can come from an event handler of this very
    // window or of one of its rows, which still has to return. The next present() frees it.
    retired_.push_back(std::move(shown.window));
}

// The keyboard ---------------------------------------------------------------------------------

std::optional<std::size_t> QtMenuPresenter::highlightedItem(const Menu& menu) const {
    auto it = shown_.find(&menu);
    return it == shown_.end() ? std::nullopt : it->second.highlighted;
}

namespace {
// Whether an item can be highlighted, by keyboard or pointer. An item with its own view takes part
// only if it offers something to activate.
bool isSelectable(const MenuItem& item) {
    if (item.isSeparator() || item.isSectionHeader()) return false;
    return !item.view() || bool(item.keyboardUse().activate);
}

// The characters and modifiers of a key press with a modifier, as a key equivalent is matched:
// Ctrl is the shortcut key (the command key of the equivalents), the logo key is Control.
std::optional<InputEvent> keyEquivalentEvent(int key, Qt::KeyboardModifiers modifiers) {
    if (!(modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) return std::nullopt;
    // Between these bounds Qt's key codes are the ASCII characters; space, the arrows, the
    // function keys and the like fall outside.
    if (key <= 0x20 || key >= 0x7f) return std::nullopt;
    InputEvent event;
    event.type = nsevent::keyDown;
    // Qt names a letter key by its capital: Ctrl+C arrives as 0x43 and is matched as "c".
    event.characters = QString(QChar(key)).toLower().toStdString();
    event.modifierFlags = modifierFlags(modifiers);
    return event;
}
}  // namespace

std::optional<std::size_t> QtMenuPresenter::nextSelectable(const Menu& menu, std::optional<std::size_t> from,
                                                           int step) const {
    const auto count = menu.numberOfItems();
    if (count == 0) return std::nullopt;
    // From nothing, Down starts at the top and Up at the bottom; past either end it wraps.
    std::size_t i = from ? *from : (step > 0 ? count - 1 : 0);
    for (std::size_t tried = 0; tried < count; ++tried) {
        // Adding count first makes a step of -1 work in unsigned arithmetic: with 5 items, up from
        // 0 is (0 + 5 - 1) % 5 = 4, and down from 4 is 10 % 5 = 0. The loop tries each item once
        // and the starting one last, so a single selectable item is found again, and a menu
        // without one gives nothing.
        i = (i + count + static_cast<std::size_t>(step)) % count;
        if (isSelectable(*menu.itemAt(i))) return i;
    }
    return std::nullopt;
}

// Returns whether the key was used. The named keys count as used even when they change nothing,
// such as Return with no highlight; other keys are offered as key equivalents.
bool QtMenuPresenter::handleKey(Menu& menu, int key, Qt::KeyboardModifiers modifiers) {
    auto it = shown_.find(&menu);
    if (it == shown_.end()) return false;
    auto current = it->second.highlighted;
    MenuItem* item = current ? menu.itemAt(*current) : nullptr;
    switch (key) {
        case Qt::Key_Escape:
            menu.cancelTracking();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            highlight(menu, nextSelectable(menu, current, key == Qt::Key_Down ? 1 : -1));
            return true;
        case Qt::Key_Home:
            // A start from nothing lands on the first selectable item, and with a step of -1 on
            // the last.
            highlight(menu, nextSelectable(menu, std::nullopt, 1));
            return true;
        case Qt::Key_End:
            highlight(menu, nextSelectable(menu, std::nullopt, -1));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (!item) return true;
            if (item->view()) {
                // A copy of the handler is called, so it lasts through the call even if the item's
                // handlers are changed by it.
                if (auto activate = item->keyboardUse().activate) activate();
            } else {
                menu.performActionForItem(*current);
            }
            return true;
        case Qt::Key_F2:
            if (item && item->view())
                if (auto edit = item->keyboardUse().edit) edit();
            return true;
        default:
            break;
    }
    // A key without Ctrl, Alt or the logo key gives no event here and is left to the caller.
    if (auto event = keyEquivalentEvent(key, modifiers)) return menu.performKeyEquivalent(*event);
    return false;
}

// Moves the highlight, or clears it when there is no index. The old row is switched off before the
// new one is lit, so two are not lit at once.
void QtMenuPresenter::highlight(Menu& menu, std::optional<std::size_t> index) {
    auto it = shown_.find(&menu);
    if (it == shown_.end()) return;
    auto& shown = it->second;
    if (shown.highlighted == index) return;
    auto show = [&](std::size_t i, bool on) {
        auto* item = menu.itemAt(i);
        if (!item || i >= shown.rows.size()) return;
        if (item->view()) {
            if (auto& lit = item->keyboardUse().highlight) lit(on);
        } else if (!item->isSeparator() && !item->isSectionHeader()) {
            // The cast relies on present() having made a PlainItemView for this item, so an item
            // must not change its kind while its menu is open.
            static_cast<PlainItemView*>(shown.rows[i])->setHighlighted(on);
        }
    };
    if (shown.highlighted) show(*shown.highlighted, false);
    shown.highlighted = index;
    if (!index) return;
    show(*index, true);
    // A highlight moved by the keyboard into a scrolled-away part brings it into view.
    auto* window = static_cast<MenuWindow*>(shown.window.get());
    QRect row = shown.rows[*index]->geometry();
    // The arrows come and go with the scroll, and the clear part with them: a few steps settle it.
    for (int step = 0; step < 3; ++step) {
        // For example, content of 500 in a window of 300 with arrows 20 high: a row from 300 to
        // 322 passes the clear end at 280 and scrolls the strip by 42. The upper arrow appears,
        // the clear part is now 20 to 280, the row lies at 258 to 280, and the loop ends.
        QRect clear = window->clearArea();
        int top = row.top() - window->scroll(), bottom = top + row.height();
        if (top < clear.top()) window->scrollBy(top - clear.top());
        else if (bottom > clear.top() + clear.height()) window->scrollBy(bottom - clear.top() - clear.height());
        else break;
    }
}

void QtMenuPresenter::pointerEntered(Menu& menu, std::size_t index, bool entered) {
    auto it = shown_.find(&menu);
    if (it == shown_.end()) return;
    auto* item = menu.itemAt(index);
    // Leaving a row clears the highlight only if it is still on that row: the pointer may have
    // entered the next row first, or the keyboard may have moved the highlight away.
    if (entered && item && isSelectable(*item)) highlight(menu, index);
    else if (!entered && it->second.highlighted == index) highlight(menu, std::nullopt);
}

std::optional<Rect> QtMenuPresenter::frame(const Menu& menu) const {
    auto it = shown_.find(&menu);
    if (it == shown_.end()) return std::nullopt;
    return it->second.frame;
}

std::optional<Rect> QtMenuPresenter::frameOfItem(const Menu& menu, std::size_t index) const {
    auto it = shown_.find(&menu);
    if (it == shown_.end() || index >= it->second.rows.size()) return std::nullopt;
    auto& shown = it->second;
    // The strip's position carries the scroll offset. A row at 100 in the strip, 22 high and
    // scrolled by 40, lies at 60 in the window; under a maxY() of 700 its frame starts at y = 700
    // - 60 - 22 = 618. A row scrolled away gets a frame outside the menu's.
    QRect g = shown.rows[index]->geometry().translated(shown.rows[index]->parentWidget()->pos());
    return Rect{shown.frame.x + g.x(), shown.frame.maxY() - g.y() - g.height(),
                static_cast<double>(g.width()), static_cast<double>(g.height())};
}

// The window stays owned by the presenter; the pointer must not be kept beyond the menu's
// dismissal.
QWidget* QtMenuPresenter::window(const Menu& menu) const {
    auto it = shown_.find(&menu);
    return it == shown_.end() ? nullptr : it->second.window.get();
}

void QtMenuPresenter::simulateClick(Menu& menu, Point location) {
    auto it = shown_.find(&menu);
    if (it == shown_.end()) return;
    auto& shown = it->second;
    if (!shown.frame.contains(location)) {
        // A click outside an open menu closes it.
        menu.cancelTracking();
        return;
    }
    QWidget* window = shown.window.get();
    QPointF inWindow(location.x - shown.frame.x, shown.frame.maxY() - location.y);
    // Guarded, because handling the press may destroy the widget; the release is then not sent. A
    // place without a child goes to the window itself.
    QPointer<QWidget> target = window->childAt(inWindow.toPoint());
    if (!target) target = window;
    QPointF local = inWindow - QPointF(target->mapTo(window, QPoint(0, 0)));
    QPointF global = window->mapToGlobal(inWindow);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (!target) return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Positive steps scroll down: 2 gives an angle of -240, which wheelEvent() turns into two
// scrollSteps. The event goes straight to the window, whichever row lies at the location.
void QtMenuPresenter::simulateScroll(Menu& menu, Point location, int steps) {
    auto it = shown_.find(&menu);
    if (it == shown_.end() || !it->second.frame.contains(location)) return;
    auto& shown = it->second;
    QPointF inWindow(location.x - shown.frame.x, shown.frame.maxY() - location.y);
    QWheelEvent wheel(inWindow, shown.window->mapToGlobal(inWindow), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown.window.get(), &wheel);
}

// The whole row has to lie between the arrows; one that is partly covered or cut off does not
// count as visible.
bool QtMenuPresenter::isItemVisible(const Menu& menu, std::size_t index) const {
    auto it = shown_.find(&menu);
    if (it == shown_.end() || index >= it->second.rows.size()) return false;
    auto* row = it->second.rows[index];
    QRect g = row->geometry().translated(row->parentWidget()->pos());
    return static_cast<MenuWindow*>(it->second.window.get())->clearArea().contains(g);
}

// A menu that is not shown gives 0, the same as one at its top.
double QtMenuPresenter::scrollOffset(const Menu& menu) const {
    auto it = shown_.find(&menu);
    return it == shown_.end() ? 0 : static_cast<MenuWindow*>(it->second.window.get())->scroll();
}

}  // namespace platform::qt
