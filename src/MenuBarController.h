#pragma once
// The program's item in the menu bar: the active desktop's name in its colours (or in its
// colour, or a grid icon when names are off), and the dropdown of desktops it opens, filled
// afresh at every opening (each desktop's row is kept and brought up to date). Also the colour
// rules the menu bar, the rows and the previews share.

#include <QColor>
#include <QImage>
#include <optional>
#include <vector>

#include "PreferencesStore.h"
#include "SpaceManager.h"
#include "Theme.h"
#include "platform/Menu.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusBar.h"

namespace zonelet {

class MenuBarController : public platform::MenuDelegate {
public:
    static constexpr double maxTitleLength = 140;
    static constexpr double backgroundCornerRadius = 3;

    MenuBarController();
    ~MenuBarController() override;
    MenuBarController(const MenuBarController&) = delete;
    MenuBarController& operator=(const MenuBarController&) = delete;

    platform::StatusItem& statusItem() const { return statusItem_; }

    // Rebuilds title, colours, icon and width from the settings and the registry.
    void refreshTitle();
    // The icon of icon mode: a 2 x 2 grid of rounded squares, 16 x 16 points.
    static QImage makeIconImage();

    // A text colour made legible on the menu bar; the first form follows the system appearance.
    static QColor adjustedForeground(const QColor& color);
    static QColor adjustedForeground(const QColor& color, bool forDark);
    // Black or white text for a coloured background.
    static QColor contrastingColor(const QColor& background);
    // 0.299 R + 0.587 G + 0.114 B of the sRGB components.
    static double luminance(const QColor& color);
    // The same rules on stored components, exactly: a toolkit colour keeps 16 bits a channel,
    // too few to tell a grey of 0.50004 from one of 0.5.
    static QColor adjustedForeground(const CodableColor& color, bool forDark);
    static QColor contrastingColor(const CodableColor& background);
    static double luminance(const CodableColor& color);
    // A desktop's identity colour, and its heat glow (none when it is cold).
    static QColor dotColor(const SpaceInfo& space);
    static std::optional<QColor> heatGlow(const SpaceInfo& space);

    void menuNeedsUpdate(platform::Menu& menu) override;
    void showPreferences();
    static void applyThemeFont(const AppTheme& theme, platform::MenuItem& item);
    // The title of a display's section in the dropdown: its name, else "Display N" by position.
    static std::string displayTitle(const std::string& displayUUID, int position);

private:
    platform::StatusItem& statusItem_;
    std::vector<platform::Observation> observations_;
};

}  // namespace zonelet
