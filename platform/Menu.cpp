/*
 * Keeps a menu's items and carries one opening from popUp to a choice or a cancel. popUp lets the
 * delegate refill the items, marks the menu as tracked and hands it to the presenter, if there is
 * one. A choice, by index or by key equivalent, goes through performActionForItem, which closes
 * the menu before the action runs. tracking_ guards both ends, so a second popUp or cancelTracking
 * does nothing. Items own their views, and each view leads back to its item through a Qt property.
 */
#include "platform/Menu.h"

#include <QVariant>
#include <algorithm>

namespace platform {

namespace {
constexpr const char* kItemProperty = "platform.menuItem";
}

MenuItem::MenuItem(std::string title, std::function<void()> action, std::string keyEquivalent)
    : title_(std::move(title)), action_(std::move(action)), keyEquivalent_(std::move(keyEquivalent)) {}

MenuItem::~MenuItem() = default;

std::unique_ptr<MenuItem> MenuItem::separatorItem() {
    auto item = std::make_unique<MenuItem>();
    item->separator_ = true;
    item->keyModifiers_ = 0;
    return item;
}

std::unique_ptr<MenuItem> MenuItem::sectionHeader(std::string title) {
    auto item = std::make_unique<MenuItem>();
    item->title_ = std::move(title);
    item->sectionHeader_ = true;
    item->keyModifiers_ = 0;
    return item;
}

void MenuItem::setView(std::unique_ptr<QWidget> view) {
    // An invalid QVariant removes the dynamic property, so the outgoing view no longer leads to
    // this item while the next line destroys it.
    if (view_) view_->setProperty(kItemProperty, QVariant());
    view_ = std::move(view);
    if (view_) view_->setProperty(kItemProperty, QVariant::fromValue(static_cast<void*>(this)));
}

MenuItem* MenuItem::enclosingMenuItem(const QWidget* view) {
    for (auto* w = view; w; w = w->parentWidget()) {
        auto value = w->property(kItemProperty);
        if (value.isValid()) return static_cast<MenuItem*>(value.value<void*>());
    }
    return nullptr;
}

Menu::~Menu() {
    // The presenter lets go of the item views before they are destroyed.
    cancelTracking();
}

MenuItem& Menu::addItem(std::unique_ptr<MenuItem> item) {
    item->menu_ = this;
    items_.push_back(std::move(item));
    return *items_.back();
}

void Menu::removeAllItems() {
    // The presenter shows the items of an open menu; it keeps nothing once dismissed.
    takeAllItems();
}

std::vector<std::unique_ptr<MenuItem>> Menu::takeAllItems() {
    auto taken = std::move(items_);
    items_.clear();
    for (auto& item : taken) item->menu_ = nullptr;
    return taken;
}

MenuItem* Menu::itemAt(std::size_t index) const {
    return index < items_.size() ? items_[index].get() : nullptr;
}

std::optional<std::size_t> Menu::indexOf(const MenuItem& item) const {
    auto it = std::find_if(items_.begin(), items_.end(), [&](auto& i) { return i.get() == &item; });
    if (it == items_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - items_.begin());
}

void Menu::popUp(Rect anchor, Rect screen, MenuPresenter* presenter) {
    if (tracking_) return;
    // tracking_ is still false here, so a cancelTracking from the delegate does nothing and the
    // menu opens all the same.
    if (delegate_) delegate_->menuNeedsUpdate(*this);
    tracking_ = true;
    presenter_ = presenter;
    if (presenter_) presenter_->present(*this, anchor, screen);
    if (onTrackingChanged) onTrackingChanged(true);
}

void Menu::cancelTracking() {
    if (!tracking_) return;
    // The state is cleared before the calls out: a nested cancelTracking from dismiss or the
    // callback returns at once.
    tracking_ = false;
    if (presenter_) std::exchange(presenter_, nullptr)->dismiss(*this);
    if (onTrackingChanged) onTrackingChanged(false);
}

void Menu::performActionForItem(std::size_t index) {
    auto* item = itemAt(index);
    // Separators and section headers are not chosen: the menu stays open.
    if (!item || item->isSeparator() || item->isSectionHeader()) return;
    // A copy, because closing the menu calls out to code that may remove the items, and this one
    // with them.
    auto action = item->action();
    cancelTracking();
    if (action) action();
}

std::optional<QPointF> Menu::convertFromScreen(Point location, const QWidget& view) const {
    if (!presenter_) return std::nullopt;
    auto frame = presenter_->frame(*this);
    auto* window = presenter_->window(*this);
    if (!frame || !window || (view.window() != window)) return std::nullopt;
    // Global y grows upwards and view y downwards, so y is measured from the frame's top: with x
    // 50 and maxY 300, the point (60, 290) becomes (10, 10).
    QPointF inWindow(location.x - frame->x, frame->maxY() - location.y);
    QPoint offset = view.mapTo(window, QPoint(0, 0));
    return inWindow - QPointF(offset);
}

bool Menu::performKeyEquivalent(const InputEvent& event) {
    // Only these four modifiers count, and they must equal the item's mask exactly: Shift+Command
    // does not match a Command item, while other flags are ignored.
    constexpr std::uint64_t relevant = nsevent::modifierShift | nsevent::modifierControl |
                                       nsevent::modifierOption | nsevent::modifierCommand;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto& item = *items_[i];
        if (item.isSeparator() || item.keyEquivalent().empty()) continue;
        if (item.keyEquivalent() != event.characters) continue;
        if ((event.modifierFlags & relevant) != item.keyEquivalentModifierMask()) continue;
        performActionForItem(i);
        return true;
    }
    return false;
}

}  // namespace platform
