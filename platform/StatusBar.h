#pragma once
// The system status bar and its items. An item has a button (title, attributed title, image,
// layer background and corner radius, tint) and a length: variable, square, or points. Clicking
// an item that has a menu opens that menu under it.

#include <QColor>
#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Menu.h"

namespace platform {

// A title with one colour over its whole length; no colour means the button's own.
struct AttributedTitle {
    std::string text;
    std::optional<QColor> foreground;
    bool operator==(const AttributedTitle&) const = default;
};

class StatusBarButton {
public:
    // Called after every change, so that a bar drawing the button can redraw it.
    std::function<void()> onChange;

    // A plain title drops any colour.
    void setTitle(std::string title) {
        title_ = {std::move(title), std::nullopt};
        changed();
    }
    void setAttributedTitle(AttributedTitle title) {
        title_ = std::move(title);
        changed();
    }
    const AttributedTitle& attributedTitle() const { return title_; }
    const std::string& title() const { return title_.text; }

    // A template image is drawn in the menu bar's own text colour, whatever its pixels' colour.
    void setImage(std::optional<QImage> image) {
        image_ = std::move(image);
        changed();
    }
    const std::optional<QImage>& image() const { return image_; }
    void setImageIsTemplate(bool isTemplate) {
        imageIsTemplate_ = isTemplate;
        changed();
    }
    bool imageIsTemplate() const { return imageIsTemplate_; }

    // Layer properties: they only draw once the button wants a layer.
    void setWantsLayer(bool wants) {
        wantsLayer_ = wants;
        changed();
    }
    bool wantsLayer() const { return wantsLayer_; }
    void setLayerBackgroundColor(std::optional<QColor> color) {
        background_ = std::move(color);
        changed();
    }
    const std::optional<QColor>& layerBackgroundColor() const { return background_; }
    void setLayerCornerRadius(double radius) {
        cornerRadius_ = radius;
        changed();
    }
    double layerCornerRadius() const { return cornerRadius_; }

    void setContentTintColor(std::optional<QColor> color) {
        tint_ = std::move(color);
        changed();
    }
    const std::optional<QColor>& contentTintColor() const { return tint_; }

private:
    void changed() {
        if (onChange) onChange();
    }

    AttributedTitle title_;
    std::optional<QImage> image_;
    bool imageIsTemplate_ = false;
    bool wantsLayer_ = false;
    std::optional<QColor> background_;
    double cornerRadius_ = 0;
    std::optional<QColor> tint_;
};

class StatusItem {
public:
    static constexpr double variableLength = -1;
    static constexpr double squareLength = -2;

    explicit StatusItem(double length, bool hasButton = true)
        : length_(length), button_(hasButton ? std::make_unique<StatusBarButton>() : nullptr) {
        if (button_) button_->onChange = [this] { changed(); };
    }
    // The button calls back into its item: an item stays where it was made.
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // Called after every change of the item or its button.
    std::function<void()> onChange;

    double length() const { return length_; }
    void setLength(double length) {
        length_ = length;
        changed();
    }
    // Null when the system made no button for the item.
    StatusBarButton* button() const { return button_.get(); }

    Menu* menu() const { return menu_.get(); }
    void setMenu(std::unique_ptr<Menu> menu) {
        menu_ = std::move(menu);
        changed();
    }

private:
    void changed() {
        if (onChange) onChange();
    }

    double length_;
    std::unique_ptr<StatusBarButton> button_;
    std::unique_ptr<Menu> menu_;
};

class StatusBar {
public:
    virtual ~StatusBar() = default;
    // A new item at the left of the existing ones; the bar keeps it.
    virtual StatusItem& statusItem(double length) = 0;
    // The height of the menu bar: a square item is this wide.
    virtual double thickness() const = 0;
    // Opens the item's menu hanging from `location` (the pointer, in global coordinates), kept
    // inside the screen there; false where a bar cannot open it so.
    virtual bool popUpMenu(StatusItem& item, Point location) {
        (void)item, (void)location;
        return false;
    }
};

}  // namespace platform
