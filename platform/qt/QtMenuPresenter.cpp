#include "platform/qt/QtMenuPresenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/Fonts.h"

namespace platform::qt {

namespace {

constexpr double kTitleInset = 14;      // a plain title from the menu's left edge
constexpr double kKeyGap = 28;          // at least between a title and its key equivalent
constexpr double kHighlightInset = 5;   // the hover highlight from the menu's sides

QString keyEquivalentText(const MenuItem& item) {
    if (item.keyEquivalent().empty()) return {};
    QString text;
    if (item.keyEquivalentModifierMask() & nsevent::modifierControl) text += QChar(0x2303);
    if (item.keyEquivalentModifierMask() & nsevent::modifierOption) text += QChar(0x2325);
    if (item.keyEquivalentModifierMask() & nsevent::modifierShift) text += QChar(0x21E7);
    if (item.keyEquivalentModifierMask() & nsevent::modifierCommand) text += QChar(0x2318);
    return text + QString::fromStdString(item.keyEquivalent()).toUpper();
}

QFont titleFont(const MenuItem& item) { return item.titleFont().value_or(menuFont()); }

double plainItemWidth(const MenuItem& item) {
    double title = QFontMetricsF(titleFont(item)).horizontalAdvance(QString::fromStdString(item.title()));
    double key = QFontMetricsF(menuFont()).horizontalAdvance(keyEquivalentText(item));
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
        double d = up_ ? -1 : 1;
        p.drawPolygon(QPolygonF({QPointF(cx - 5, cy - 2.5 * d), QPointF(cx + 5, cy - 2.5 * d), QPointF(cx, cy + 3 * d)}));
    }
    void enterEvent(QEnterEvent*) override { timer_.start(); }
    void leaveEvent(QEvent*) override { timer_.stop(); }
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
    const QImage& picture(QSize size, bool dark, qreal scale) {
        if (image_.isNull() || size_ != size || dark_ != dark || image_.devicePixelRatio() != scale) {
            size_ = size;
            dark_ = dark;
            image_ = QImage(size * scale, QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(scale);
            image_.fill(Qt::transparent);
            QPainter p(&image_);
            p.setRenderHint(QPainter::Antialiasing);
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
    MenuWindow(bool dark, Qt::WindowType type, std::function<void()> closedByUser, MenuFace& face)
        : QWidget(nullptr, type | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          dark_(dark), closedByUser_(std::move(closedByUser)), strip_(new QWidget(this)), face_(face) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Without a screen the window is shown to its widgets only (the offscreen platform
        // would complain about raising it).
        if (QGuiApplication::platformName() == "offscreen") setAttribute(Qt::WA_DontShowOnScreen);
        setAutoFillBackground(false);
        auto scroll = [this](int dy) { scrollBy(dy); };
        up_ = new ScrollArrow(true, dark, scroll, this);
        down_ = new ScrollArrow(false, dark, scroll, this);
        up_->hide();
        down_->hide();
    }
    void closeQuietly() {
        closedByUser_ = nullptr;
        hide();
    }
    QWidget* strip() const { return strip_; }
    // Takes the strip's full height and the window's; the arrows show where there is more.
    void setHeights(int content, int visible) {
        content_ = content;
        visible_ = visible;
        strip_->resize(width(), content);
        up_->setGeometry(0, 0, width(), int(QtMenuPresenter::scrollArrowHeight));
        down_->setGeometry(0, visible - int(QtMenuPresenter::scrollArrowHeight), width(),
                           int(QtMenuPresenter::scrollArrowHeight));
        setScroll(scroll_);
    }
    int scroll() const { return scroll_; }
    int maxScroll() const { return std::max(0, content_ - visible_); }
    void scrollBy(int dy) { setScroll(scroll_ + dy); }
    void setScroll(int value) {
        scroll_ = std::clamp(value, 0, maxScroll());
        strip_->move(0, -scroll_);
        up_->setVisible(scroll_ > 0);
        down_->setVisible(scroll_ < maxScroll());
        up_->raise();
        down_->raise();
    }
    // The part of the window where items can be seen and clicked (below and above the arrows).
    QRect clearArea() const {
        int top = up_->isVisible() ? up_->height() : 0;
        int bottom = down_->isVisible() ? down_->height() : 0;
        return QRect(0, top, width(), visible_ - top - bottom);
    }

protected:
    void wheelEvent(QWheelEvent* e) override {
        e->accept();
        scrollBy(-e->angleDelta().y() / 120 * QtMenuPresenter::scrollStep);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPointF(0, 0), face_.picture(size(), dark_, devicePixelRatioF()));
    }
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        if (auto closed = std::exchange(closedByUser_, nullptr)) closed();
    }

private:
    bool dark_;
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
        QString text = QFontMetricsF(font).elidedText(title_, Qt::ElideRight, area.width());
        p.drawText(area, Qt::AlignBottom | Qt::AlignLeft | Qt::TextSingleLine, text);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    QString title_;
};

class PlainItemView : public QWidget {
public:
    PlainItemView(Menu& menu, std::size_t index, QWidget* parent)
        : QWidget(parent), menu_(menu), index_(index) {
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        auto* item = menu_.itemAt(index_);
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
        p.drawText(area, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, keyEquivalentText(*item));
    }
    void enterEvent(QEnterEvent*) override { setHighlighted(true); }
    void leaveEvent(QEvent*) override { setHighlighted(false); }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (rect().contains(e->position().toPoint())) menu_.performActionForItem(index_);
    }

private:
    void setHighlighted(bool on) {
        highlighted_ = on;
        update();
    }
    Menu& menu_;
    std::size_t index_;
    bool highlighted_ = false;
};

}  // namespace

QtMenuPresenter::QtMenuPresenter(const Appearance& appearance, WindowKind kind)
    : appearance_(appearance), kind_(kind), face_(std::make_unique<MenuFace>()) {}

QtMenuPresenter::~QtMenuPresenter() {
    for (auto& [menu, shown] : shown_) {
        for (auto& view : shown.views)
            if (view) view->setParent(nullptr);
        static_cast<MenuWindow*>(shown.window.get())->closeQuietly();
    }
}

bool QtMenuPresenter::isDark(const Menu& menu) const {
    return menu.appearanceIsDark().value_or(appearance_.isDark());
}

void QtMenuPresenter::present(Menu& menu, Rect anchor, Rect screen) {
    retired_.clear();
    if (shown_.count(&menu)) dismiss(menu);
    bool dark = isDark(menu);
    auto type = kind_ == WindowKind::popup ? Qt::Popup : Qt::Window;
    auto window = std::make_unique<MenuWindow>(dark, type, [this, &menu] {
        // Closed by the window system (a click elsewhere): the menu stops tracking.
        if (shown_.count(&menu)) menu.cancelTracking();
    }, *face_);
    window->setPalette(appearancePalette(appearance_, dark));

    double width = minimumWidth;
    for (auto& item : menu.items()) {
        if (item->view()) width = std::max(width, static_cast<double>(item->view()->width()));
        else if (!item->isSeparator() && !item->isSectionHeader())
            width = std::max(width, std::ceil(plainItemWidth(*item)));
    }

    Shown shown;
    auto* menuWindow = window.get();
    menuWindow->resize(static_cast<int>(width), 1);
    QWidget* strip = menuWindow->strip();
    double y = verticalPadding;
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
        auto& item = *menu.itemAt(i);
        QWidget* row = nullptr;
        double height = plainItemHeight;
        if (auto* view = item.view()) {
            view->setParent(strip);
            shown.views.emplace_back(view);
            row = view;
            height = std::max(1, view->height());
        } else if (item.isSeparator()) {
            row = new SeparatorView(strip);
            height = separatorHeight;
        } else if (item.isSectionHeader()) {
            row = new SectionHeaderView(QString::fromStdString(item.title()), strip);
            height = sectionHeaderHeight;
        } else {
            row = new PlainItemView(menu, i, strip);
        }
        row->setGeometry(0, static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
        shown.rows.push_back(row);
        y += height;
    }
    double content = y + verticalPadding;
    // A menu taller than the room below its anchor ends 5 points above the screen's bottom and
    // scrolls, as native menus do.
    double room = std::max(4 * plainItemHeight, anchor.minY() - (screen.y + screenMargin));
    double height = std::min(content, std::floor(room));

    double x = std::clamp(anchor.x, screen.x + 5, std::max(screen.x + 5, screen.maxX() - 5 - width));
    shown.frame = Rect{x, anchor.minY() - height, width, height};
    window->setGeometry(static_cast<int>(x - screen.x), static_cast<int>(screen.maxY() - anchor.minY()),
                        static_cast<int>(width), static_cast<int>(height));
    menuWindow->setHeights(static_cast<int>(content), static_cast<int>(height));
    window->show();
    for (auto& view : shown.views)
        if (view) view->show();
    shown.window = std::move(window);
    shown_[&menu] = std::move(shown);
}

void QtMenuPresenter::dismiss(Menu& menu) {
    auto it = shown_.find(&menu);
    if (it == shown_.end()) return;
    auto shown = std::move(it->second);
    shown_.erase(it);
    // The item views belong to their items: they leave the window before it goes.
    for (auto& view : shown.views)
        if (view) view->setParent(nullptr);
    static_cast<MenuWindow*>(shown.window.get())->closeQuietly();
    retired_.push_back(std::move(shown.window));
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
    QRect g = shown.rows[index]->geometry().translated(shown.rows[index]->parentWidget()->pos());
    return Rect{shown.frame.x + g.x(), shown.frame.maxY() - g.y() - g.height(),
                static_cast<double>(g.width()), static_cast<double>(g.height())};
}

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

void QtMenuPresenter::simulateScroll(Menu& menu, Point location, int steps) {
    auto it = shown_.find(&menu);
    if (it == shown_.end() || !it->second.frame.contains(location)) return;
    auto& shown = it->second;
    QPointF inWindow(location.x - shown.frame.x, shown.frame.maxY() - location.y);
    QWheelEvent wheel(inWindow, shown.window->mapToGlobal(inWindow), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown.window.get(), &wheel);
}

bool QtMenuPresenter::isItemVisible(const Menu& menu, std::size_t index) const {
    auto it = shown_.find(&menu);
    if (it == shown_.end() || index >= it->second.rows.size()) return false;
    auto* row = it->second.rows[index];
    QRect g = row->geometry().translated(row->parentWidget()->pos());
    return static_cast<MenuWindow*>(it->second.window.get())->clearArea().contains(g);
}

double QtMenuPresenter::scrollOffset(const Menu& menu) const {
    auto it = shown_.find(&menu);
    return it == shown_.end() ? 0 : static_cast<MenuWindow*>(it->second.window.get())->scroll();
}

}  // namespace platform::qt
