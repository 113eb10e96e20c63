/*
 * Shows the active desktop in the menu bar and fills the dropdown that lists the desktops.
 * Notifications about the registry, the settings and the system theme all lead to refreshTitle(),
 * which reads everything again and keeps no copy of its own. An opening menu calls
 * menuNeedsUpdate(), which reloads the registry, takes out the old items and puts rows back by
 * uuid. The colour functions are static, in one set for toolkit colours and one for stored
 * colours, so other views can use them without a controller.
 */
#include "MenuBarController.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "AppContext.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SpaceHeatTracker.h"
#include "SpaceRowView.h"
#include "platform/Appearance.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/Screens.h"
#include "platform/Translation.h"

namespace zonelet {

namespace {

// The comparison in heatGlow() is strict, so a heat of exactly 0.05 gives no glow.
constexpr double kGlowThreshold = 0.05;

// Without an appearance service the system counts as light.
bool systemIsDark() { return services().appearance && services().appearance->isDark(); }

// The result points into the registry's own list, so it must not be kept across a reload. It is
// null when no desktop has the active ID, and refreshTitle() then falls back to a general title.
const SpaceInfo* findActive() {
    auto& manager = SpaceManager::shared();
    auto& spaces = manager.spaces();
    auto it = std::find_if(spaces.begin(), spaces.end(),
                           [&](auto& s) { return s.spaceID == manager.activeSpaceID(); });
    return it == spaces.end() ? nullptr : &*it;
}

// Brings colours given in another model, such as HSV, to RGB before their components are read. An
// invalid colour comes back unchanged.
QColor srgb(QColor color) {
    QColor converted = color.toRgb();
    return converted.isValid() ? converted : color;
}

}  // namespace

MenuBarController::MenuBarController()
    : statusItem_(services().statusBar->statusItem(platform::StatusItem::variableLength)) {
    auto menu = std::make_unique<platform::Menu>();
    menu->setDelegate(this);
    statusItem_.setMenu(std::move(menu));
    // The first title is drawn directly, since the observers below only run on later
    // notifications. The menu is already in place, so it gets its appearance here too.
    refreshTitle();
    auto& center = *services().notificationCenter;
    for (auto name : {SpaceManager::activeChanged, SpaceManager::didChange, PreferencesStore::didChange})
        observations_.push_back(center.addObserver(std::string(name), [this] { refreshTitle(); }));
    // This centre may be absent. A theme switch has to redraw the title because the adjusted text
    // colour depends on whether the system is dark.
    if (auto* distributed = services().distributedCenter)
        observations_.push_back(distributed->addObserver(
            std::string(platform::notifications::interfaceThemeChanged), [this] { refreshTitle(); }));
}

MenuBarController::~MenuBarController() {
    // The callbacks capture `this`, so they are dropped before the rest is taken down.
    observations_.clear();
    if (auto* menu = statusItem_.menu()) {
        menu->cancelTracking();
        menu->removeAllItems();
        // The status item is only referenced, not owned, so its menu can outlive this object.
        // Clearing the items, one of which captures `this`, and then the delegate leaves no
        // pointer back to it.
        menu->setDelegate(nullptr);
    }
}

// The button lives on between calls, so each branch also resets what another branch may have left,
// such as the image or the layer's background.
void MenuBarController::refreshTitle() {
    auto& store = PreferencesStore::shared();
    auto& manager = SpaceManager::shared();
    if (auto* menu = statusItem_.menu()) menu->setAppearance(store.theme().isDark);

    const SpaceInfo* active = findActive();
    std::string title = active ? manager.displayName(*active) : platform::translated("Menu", "Desktops");

    if (auto* button = statusItem_.button()) {
        button->setWantsLayer(true);
        button->setContentTintColor(std::nullopt);
        if (!store.showSpaceNameInMenuBar()) {
            button->setAttributedTitle({});
            button->setImage(makeIconImage());
            button->setImageIsTemplate(true);
            button->setLayerBackgroundColor(std::nullopt);
            statusItem_.setLength(platform::StatusItem::squareLength);
            // Returning here keeps the square length; the width rule at the end is for titles
            // only.
            return;
        }
        button->setImage(std::nullopt);
        button->setImageIsTemplate(false);
        if (!active) {
            button->setLayerBackgroundColor(std::nullopt);
            button->setTitle(title);
        } else {
            auto config = store.colorConfig(active->uuid);
            platform::AttributedTitle text{" " + title + " ", std::nullopt};
            // In foreground mode the text carries the desktop's colour, adjusted to the system's
            // appearance and not to the theme's. In the other mode the colour fills the layer, and
            // the text is black or white against it.
            if (store.colorMode() == ColorMode::colorForeground) {
                button->setLayerBackgroundColor(std::nullopt);
                text.foreground = adjustedForeground(config.foreground, systemIsDark());
            } else {
                QColor background = config.background.color();
                button->setLayerBackgroundColor(background);
                button->setLayerCornerRadius(backgroundCornerRadius);
                text.foreground = contrastingColor(config.background);
            }
            button->setAttributedTitle(std::move(text));
        }
    }
    statusItem_.setLength(store.menuBarWidthMode() == MenuBarWidthMode::maxTitleLength
                              ? maxTitleLength
                              : platform::StatusItem::variableLength);
}

QImage MenuBarController::makeIconImage() {
    const qreal scale = 2;
    // Two squares and the space between them fill the side: 7.25 + 1.5 + 7.25 = 16, so the second
    // origin is at 8.75. Flipped, a square at y = 8.75 is drawn at 16 - 8.75 - 7.25 = 0, the top
    // row.
    const double size = 16, square = 7.25, radius = 2;
    QImage image(QSize(qRound(size * scale), qRound(size * scale)), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that drawing is in points while the image holds 32 x 32
    // pixels.
    image.setDevicePixelRatio(scale);
    // A new QImage has undefined pixels, so it must be cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Origins counted from the bottom left, as the grid is described; the picture counts down.
    for (auto [x, y] : {std::pair{0.0, 8.75}, {8.75, 8.75}, {0.0, 0.0}, {8.75, 0.0}})
        p.drawRoundedRect(QRectF(x, size - y - square, square, square), radius, radius);
    return image;
}

// Colour rules ---------------------------------------------------------------------------------

double MenuBarController::luminance(const QColor& color) {
    QColor c = srgb(color);
    // A grey of 0.5 is held as 32768/65535, about 0.500008. Unrounded, it would pass the `> 0.5`
    // test in contrastingColor() and get black text; rounded to 0.5 it gets white.
    double l = 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
    // A colour keeps 16 bits per component; rounding to four places lets a colour given at a
    // threshold (a grey of 0.5) meet it exactly instead of missing it by a quantisation step.
    return std::round(l * 1e4) / 1e4;
}

QColor MenuBarController::adjustedForeground(const QColor& color) {
    return adjustedForeground(color, systemIsDark());
}

QColor MenuBarController::adjustedForeground(const QColor& color, bool forDark) {
    QColor c = srgb(color);
    double l = luminance(c);
    auto make = [&](auto component) {
        return QColor::fromRgbF(static_cast<float>(component(c.redF())),
                                static_cast<float>(component(c.greenF())),
                                static_cast<float>(component(c.blueF())), c.alphaF());
    };
    // On dark, a grey of 0.1 becomes 0.1 * 1.5 + 0.2 = 0.35, and even black is lifted to 0.2. On
    // light, white is halved to 0.5. Both tests are strict, so a luminance of exactly 0.25 or 0.75
    // is left alone, and alpha is kept in each case.
    if (forDark && l < 0.25) return make([](double v) { return std::min(1.0, v * 1.5 + 0.2); });
    if (!forDark && l > 0.75) return make([](double v) { return v * 0.5; });
    return color;
}

// For a grey of 0.5 the sum is 149.5 + 293.5 + 57 = 500, which gives exactly 0.5.
double MenuBarController::luminance(const CodableColor& c) {
    // Whole-number weights multiply exactly, so a grey of 0.25, 0.5 or 0.75 meets the
    // thresholds exactly instead of landing an ulp below them.
    return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000;
}

// Threshold and arithmetic both work on the stored components; the conversion to a toolkit colour
// comes last, so its rounding can't change which case is chosen.
QColor MenuBarController::adjustedForeground(const CodableColor& c, bool forDark) {
    double l = luminance(c);
    auto make = [&](auto component) {
        return CodableColor{component(c.red), component(c.green), component(c.blue), c.alpha}.color();
    };
    if (forDark && l < 0.25) return make([](double v) { return std::min(1.0, v * 1.5 + 0.2); });
    if (!forDark && l > 0.75) return make([](double v) { return v * 0.5; });
    return c.color();
}

QColor MenuBarController::contrastingColor(const CodableColor& background) {
    return luminance(background) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor MenuBarController::contrastingColor(const QColor& background) {
    QColor c = background.toRgb();
    // An invalid colour counts as black and so gets white text.
    double l = c.isValid() ? luminance(c) : 0;
    return l > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

// Gives the stored colour as it is, without the adjustment refreshTitle() makes for text.
QColor MenuBarController::dotColor(const SpaceInfo& space) {
    auto& store = PreferencesStore::shared();
    auto config = store.colorConfig(space.uuid);
    return store.colorMode() == ColorMode::colorForeground ? config.foreground.color()
                                                            : config.background.color();
}

std::optional<QColor> MenuBarController::heatGlow(const SpaceInfo& space) {
    double h = SpaceHeatTracker::shared().heat(space.uuid, false);
    // Written as a negated `>` so that a NaN also counts as cold.
    if (!(h > kGlowThreshold)) return std::nullopt;
    auto& store = PreferencesStore::shared();
    // A theme that fixes neither light nor dark follows the system.
    bool dark = store.theme().isDark.value_or(systemIsDark());
    QColor glow = adjustedForeground(store.heatPalette().rim, dark);
    // The heat itself becomes the opacity, 0.4 giving 40 %, so it has to lie within 0 to 1.
    glow.setAlphaF(static_cast<float>(h));
    return glow;
}

// The dropdown -------------------------------------------------------------------------------

namespace {

// The rows of the last opening, to be shown again: a desktop keeps its row from one opening to
// the next, so an opening redraws only what changed.
class KeptRows {
public:
    // Headers, separators and commands are not kept; they are destroyed with `items`, and
    // menuNeedsUpdate() makes new ones.
    explicit KeptRows(std::vector<std::unique_ptr<platform::MenuItem>> items) {
        for (auto& item : items)
            if (dynamic_cast<SpaceRowView*>(item->view())) items_.push_back(std::move(item));
    }
    // The item of the desktop's row, or null for a desktop the last opening did not list. The
    // search starts after the last find, so rows in an unchanged order are found at once.
    std::unique_ptr<platform::MenuItem> take(const std::string& uuid) {
        // With rows A, B, C, finding B sets next_ to 2, so C is met at the first look. The modulo
        // wraps a next_ that has run past the end, and with no rows the loop never reaches it.
        for (std::size_t k = 0; k < items_.size(); ++k) {
            std::size_t i = (next_ + k) % items_.size();
            if (items_[i] && static_cast<SpaceRowView*>(items_[i]->view())->space().uuid == uuid) {
                next_ = i + 1;
                return std::move(items_[i]);
            }
        }
        return nullptr;
    }

private:
    // An entry is null once take() has handed it out. It stays in place so that the indices still
    // hold.
    std::vector<std::unique_ptr<platform::MenuItem>> items_;
    std::size_t next_ = 0;
};

}  // namespace

void MenuBarController::menuNeedsUpdate(platform::Menu& menu) {
    auto& manager = SpaceManager::shared();
    // Comes before any read of the list, because the rows and pointers below refer to its entries.
    manager.reload();
    auto theme = PreferencesStore::shared().theme();
    menu.setAppearance(theme.isDark);
    // Every item leaves the menu; the desktops' rows come back with this opening's values, and
    // the rows of desktops that have gone are released when `kept` goes.
    KeptRows kept(menu.takeAllItems());

    // With desktops on more than one display, a header with the display's name stands above each
    // display's rows, so that two displays' "Desktop 1" can be told apart.
    std::vector<std::string> displays;
    // Displays are collected in order of first appearance, which also gives the number in "Display
    // N". One that has no ordinary desktop gets no header.
    for (auto& space : manager.spaces())
        if (space.isOrdinary() && std::find(displays.begin(), displays.end(), space.displayUUID) == displays.end())
            displays.push_back(space.displayUUID);
    bool headers = displays.size() > 1;
    const std::string* lastDisplay = nullptr;

    for (auto& space : manager.spaces()) {
        if (!space.isOrdinary()) continue;
        // A header is due when the display differs from the previous row's. Rows on displays A, A,
        // B get one before the first and one before the third.
        if (headers && (!lastDisplay || *lastDisplay != space.displayUUID)) {
            auto position = std::find(displays.begin(), displays.end(), space.displayUUID) - displays.begin();
            menu.addItem(platform::MenuItem::sectionHeader(displayTitle(space.displayUUID, static_cast<int>(position) + 1)));
        }
        lastDisplay = &space.displayUUID;
        bool active = space.spaceID == manager.activeSpaceID();
        // A plain pointer to a view the item owns. The keyboard callbacks capture it and are
        // stored in that same item.
        SpaceRowView* row = nullptr;
        auto item = kept.take(space.uuid);
        if (item) {
            row = static_cast<SpaceRowView*>(item->view());
            row->setContent(space, manager.displayName(space), dotColor(space), active, heatGlow(space));
        } else {
            auto made = std::make_unique<SpaceRowView>(space, manager.displayName(space), dotColor(space),
                                                       active, heatGlow(space));
            row = made.get();
            item = std::make_unique<platform::MenuItem>();
            item->setKeyEquivalentModifierMask(0);
            item->setView(std::move(made));
        }
        // Set again on kept rows too, since the callbacks hold a copy of the desktop and an old
        // one would act on the last opening's values. A copy, unlike a reference, also survives a
        // reload of the list.
        row->onSwitch = [space] { SpaceManager::shared().switchTo(space); };
        row->onCommitRename = [space](const std::string& text) {
            SpaceManager::shared().setName(text, space);
        };
        // From the keyboard: the highlight, Return switches, F2 renames.
        item->setKeyboardUse({[row](bool on) { row->setSelected(on); }, [row] { row->activate(); },
                              [row] { row->renameClicked(); }});
        item->setRepresentedObject(space);
        menu.addItem(std::move(item));
    }

    menu.addItem(platform::MenuItem::separatorItem());
    auto preferences = std::make_unique<platform::MenuItem>(platform::translated("Menu", "Preferences\u2026"),
                                                            [this] { showPreferences(); }, ",");
    preferences->setActionName("showPreferences");
    applyThemeFont(theme, *preferences);
    menu.addItem(std::move(preferences));
    menu.addItem(platform::MenuItem::separatorItem());
    auto quit = std::make_unique<platform::MenuItem>(
        platform::translated("Menu", "Quit Zonelet"), [] { services().application->terminate(0); }, "q");
    quit->setActionName("terminate:");
    applyThemeFont(theme, *quit);
    menu.addItem(std::move(quit));
}

// No screens service, an unknown display and an empty name all lead to the numbered title;
// position 2 gives "Display 2".
std::string MenuBarController::displayTitle(const std::string& displayUUID, int position) {
    if (auto* screens = services().screens)
        if (auto display = screens->display(displayUUID); display && !display->name.empty()) return display->name;
    return QCoreApplication::translate("Menu", "Display %1").arg(position).toStdString();
}

void MenuBarController::showPreferences() {
    PreferencesWindowController::shared().showWindow();
    services().application->activateIgnoringOtherApps();
}

void MenuBarController::applyThemeFont(const AppTheme& theme, platform::MenuItem& item) {
    // The item keeps its default font. Nothing has to be reset, because the command items are new
    // at each opening.
    if (theme.name == "Stock") return;
    item.setTitleFont(theme.usesMonoFont ? platform::monospacedSystemFont(platform::systemFontSize)
                                         : platform::systemFont(platform::systemFontSize));
}

}  // namespace zonelet
