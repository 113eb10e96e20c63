/*
 * Lays out status items leftwards from the right end of the first display's top edge, opens their
 * menus and paints them. Before opening a menu, click and popUpMenu cancel the one that is open
 * and hook the new one's onTrackingChanged. menuTrackingChanged turns that callback into shared
 * state: the open and last menu, the desktop's programMenuOpen flag and the receiver for keys.
 * Painting and clicking both take positions from frameOf, so a menu opens where its item is drawn.
 */
#include "platform/sim/SimStatusBar.h"

#include <QFontMetricsF>
#include <cmath>

#include "platform/Fonts.h"
#include "platform/TextInput.h"

namespace sim {

using platform::Rect;
using platform::StatusItem;

SimStatusBar::SimStatusBar(Desktop& desktop, SimEvents& events, double thickness)
    : desktop_(desktop), events_(events), thickness_(thickness) {}

SimStatusBar::~SimStatusBar() {
    for (auto& item : items_)
        if (auto* menu = item->menu()) {
            // The callback captures this object, so it is dropped before the menu is cancelled.
            // menuTrackingChanged therefore doesn't run here, and the flag and key receiver are
            // reset by hand below.
            menu->onTrackingChanged = nullptr;
            menu->cancelTracking();
        }
    desktop_.programMenuOpen = false;
    events_.menuKeyReceiver = nullptr;
}

StatusItem& SimStatusBar::statusItem(double length) {
    // Each item has its own allocation, so the returned reference stays valid when the vector
    // grows.
    items_.push_back(std::make_unique<StatusItem>(length));
    return *items_.back();
}

double SimStatusBar::widthOf(const StatusItem& item) const {
    // Zero or more is a fixed width. Negative lengths are markers: squareLength is tested next,
    // and anything else is measured from the content.
    if (item.length() >= 0) return item.length();
    if (item.length() == StatusItem::squareLength) return thickness_;
    auto* button = item.button();
    if (!button) return 0;
    double content = 0;
    if (button->image()) content = button->image()->deviceIndependentSize().width();
    else if (!button->title().empty())
        content = QFontMetricsF(platform::menuBarFont())
                      .horizontalAdvance(QString::fromStdString(button->title()));
    // Rounded up before padding: a title measuring 30.2 gives 31 + 2 * 4 = 39.
    return std::ceil(content) + 2 * itemPadding;
}

std::optional<Rect> SimStatusBar::frameOf(const StatusItem& item) const {
    if (desktop_.displays().empty()) return std::nullopt;
    auto screen = desktop_.displays().front().frame;
    double right = screen.maxX() - rightMargin;
    // Walks from the oldest item leftwards. On a screen ending at x 1440, items 24 and 39 wide get
    // x = 1430 - 24 = 1406 and x = 1402 - 39 = 1363. An item this bar doesn't hold falls through
    // to nullopt.
    for (auto& i : items_) {
        double width = widthOf(*i);
        if (i.get() == &item) return Rect{right - width, screen.maxY() - thickness_, width, thickness_};
        right -= width + spacing;
    }
    return std::nullopt;
}

void SimStatusBar::setPresenter(std::unique_ptr<platform::MenuPresenter> presenter) {
    // The open menu was given a raw pointer to the old presenter, so it must close before that
    // presenter is destroyed.
    if (open_) open_->cancelTracking();
    presenter_ = std::move(presenter);
}

void SimStatusBar::click(StatusItem& item) {
    auto* menu = item.menu();
    auto frame = frameOf(item);
    if (!menu || !frame) return;
    // A click on the item whose menu is open only closes it; without the return it would reopen at
    // once.
    if (menu->isTracking()) {
        menu->cancelTracking();
        return;
    }
    if (open_) open_->cancelTracking();
    // Hooked before popUp so that a change reported during that call already reaches
    // menuTrackingChanged.
    menu->onTrackingChanged = [this, menu](bool open) { menuTrackingChanged(*menu, open); };
    menu->popUp(*frame, desktop_.displays().front().frame, presenter_.get());
}

bool SimStatusBar::popUpMenu(StatusItem& item, platform::Point location) {
    auto* menu = item.menu();
    if (!menu || desktop_.displays().empty()) return false;
    if (open_) open_->cancelTracking();
    // The first display is the fallback for a point that lies on no display.
    platform::Rect screen = desktop_.displays().front().frame;
    for (auto& display : desktop_.displays())
        if (display.frame.contains(location)) screen = display.frame;
    menu->onTrackingChanged = [this, menu](bool open) { menuTrackingChanged(*menu, open); };
    // The presenter keeps the menu inside the screen, on the side of the point with room.
    menu->popUp(platform::Rect{location.x, location.y, 1, 1}, screen, presenter_.get());
    return true;
}

void SimStatusBar::menuTrackingChanged(platform::Menu& menu, bool open) {
    if (open) {
        open_ = last_ = &menu;
        desktop_.programMenuOpen = true;
        // Keys no monitor took reach the menu: Escape closes it, key equivalents select.
        events_.menuKeyReceiver = [this](const platform::InputEvent& e) {
            if (!open_) return;
            if (e.keyCode == platform::keycode::escape) open_->cancelTracking();
            else open_->performKeyEquivalent(e);
        };
    } else if (open_ == &menu) {
        // Reached only when the closing menu is still the current one; a late close from a menu
        // already replaced leaves the new menu's state alone.
        open_ = nullptr;
        desktop_.programMenuOpen = false;
        events_.menuKeyReceiver = nullptr;
    }
}

void SimStatusBar::paint(QPainter& painter, const QRectF& bar, bool dark) const {
    painter.save();
    painter.fillRect(bar, dark ? QColor(30, 30, 32, 200) : QColor(246, 246, 248, 190));
    QColor text = dark ? QColor(255, 255, 255, 235) : QColor(0, 0, 0, 220);
    auto screen = desktop_.displays().empty() ? Rect{} : desktop_.displays().front().frame;
    for (auto& item : items_) {
        auto frame = frameOf(*item);
        auto* button = item->button();
        if (!frame || !button) continue;
        // frameOf answers in desktop coordinates, so the screen's left edge is subtracted and the
        // bar's added: with a screen at x 100 and a bar drawn from 0, an item at 1506 lands at
        // 1406. The vertical position comes from the bar alone, so y needs no flipping.
        QRectF r(bar.left() + frame->x - screen.x, bar.top(), frame->width, bar.height());
        // The button is a little shorter than the bar, centred in it.
        QRectF face = r.adjusted(0, 2, 0, -2);
        painter.save();
        // Keeps wide content off the neighbouring items; the restore at the end of the loop body
        // lifts the clip again.
        painter.setClipRect(r);
        painter.setRenderHint(QPainter::Antialiasing);
        if (button->wantsLayer() && button->layerBackgroundColor()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*button->layerBackgroundColor());
            double radius = button->layerCornerRadius();
            painter.drawRoundedRect(face, radius, radius);
        }
        if (auto& image = button->image()) {
            // The tint below paints on this converted copy, which has an alpha channel, so the
            // button's own image stays as it was.
            QImage picture = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (button->imageIsTemplate()) {
                // A template image keeps its shape and takes the bar's text colour.
                QPainter tint(&picture);
                // SourceIn scales the fill by the alpha already in the picture, so transparent
                // pixels stay transparent.
                tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tint.fillRect(picture.rect(), button->contentTintColor().value_or(text));
            }
            // Size in points, not pixels: a 36-pixel picture with a device pixel ratio of 2 is
            // drawn 18 wide.
            QSizeF size = picture.deviceIndependentSize();
            QPointF origin(face.center().x() - size.width() / 2, face.center().y() - size.height() / 2);
            painter.drawImage(QRectF(origin, size), picture);
        } else if (!button->title().empty()) {
            QFont font = platform::menuBarFont();
            QString title = QString::fromStdString(button->title());
            painter.setFont(font);
            painter.setPen(button->attributedTitle().foreground.value_or(text));
            QRectF textRect = face.adjusted(itemPadding, 0, -itemPadding, 0);
            // A title centres in its item; one too wide for it starts at the left and is clipped.
            bool fits = QFontMetricsF(font).horizontalAdvance(title) <= textRect.width();
            painter.drawText(textRect, Qt::AlignVCenter | (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::TextSingleLine,
                             title);
        }
        if (item->menu() && item->menu()->isTracking()) {
            // The open item's highlight, as the system draws it under its menu.
            painter.setPen(Qt::NoPen);
            painter.setBrush(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30));
            painter.drawRoundedRect(face, 4, 4);
        }
        painter.restore();
    }
    painter.restore();
}

}  // namespace sim
