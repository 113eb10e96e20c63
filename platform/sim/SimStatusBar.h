#pragma once
// The simulated menu bar's status area: items sit at the right end of the main screen's menu
// bar, the newest leftmost. A click on an item opens its menu under it; while that menu is
// open the program receives the user's input.

#include <QPainter>
#include <memory>
#include <optional>
#include <vector>

#include "platform/StatusBar.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimEvents.h"

namespace sim {

class SimStatusBar : public platform::StatusBar {
public:
    SimStatusBar(Desktop& desktop, SimEvents& events, double thickness = 24);
    ~SimStatusBar() override;

    platform::StatusItem& statusItem(double length) override;
    double thickness() const override { return thickness_; }
    bool popUpMenu(platform::StatusItem& item, platform::Point location) override;

    const std::vector<std::unique_ptr<platform::StatusItem>>& items() const { return items_; }
    // The item's width as the bar lays it out: its length in points, the bar's thickness for a
    // square item, and for a variable one the width of its image or title plus padding.
    double widthOf(const platform::StatusItem& item) const;
    std::optional<platform::Rect> frameOf(const platform::StatusItem& item) const;

    // The user clicks the item: a menu opens (or, open already, closes).
    void click(platform::StatusItem& item);
    // The menu open now, if any.
    platform::Menu* openMenu() const { return open_; }
    // The menu most recently opened, even once closed.
    platform::Menu* lastMenu() const { return last_; }

    void setPresenter(std::unique_ptr<platform::MenuPresenter> presenter);
    platform::MenuPresenter* presenter() const { return presenter_.get(); }

    // Draws the bar and its items into `bar` (picture coordinates, y down), as the system does.
    void paint(QPainter& painter, const QRectF& bar, bool dark) const;

    static constexpr double itemPadding = 4;   // each side of a variable item's content
    static constexpr double rightMargin = 10;  // between the screen edge and the last item
    static constexpr double spacing = 4;       // between neighbouring items

private:
    void menuTrackingChanged(platform::Menu& menu, bool open);

    Desktop& desktop_;
    SimEvents& events_;
    double thickness_;
    std::vector<std::unique_ptr<platform::StatusItem>> items_;
    std::unique_ptr<platform::MenuPresenter> presenter_;
    platform::Menu* open_ = nullptr;
    platform::Menu* last_ = nullptr;
};

}  // namespace sim
