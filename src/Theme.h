#pragma once
// The seven visual themes of the preferences window and, in a few details, of the menu bar.
// The table is built once per program context, on first use. The colours that name a system
// colour (the accent of "Stock", the card colours of "Frost") hold that colour as it was then;
// `resolved` gives them for the appearance a view is drawn in.

#include <optional>
#include <string>
#include <vector>

#include <QColor>

#include "platform/Appearance.h"

namespace zonelet {

struct AppTheme {
    struct Background {
        enum class Kind { solid, gradient, vibrancy, standard };
        Kind kind = Kind::standard;
        std::vector<QColor> colors;  // one for solid, the gradient's stops top first
        int material = 0;            // visual-effect material of vibrancy
    };
    enum class Navigation { pills, sidebar, underline };

    // Visual-effect material "sidebar".
    static constexpr int materialSidebar = 7;

    // A field that names a system colour, used at an alpha of its own when one is given.
    struct SystemColorUse {
        platform::SystemColor color;
        std::optional<double> alpha;
    };

    std::string name, blurb;
    std::optional<bool> isDark;  // absent: follow the system appearance
    Background background;
    QColor accent;
    std::optional<QColor> cardFill, cardStroke;
    double cornerRadius = 0;
    bool usesMonoFont = false;
    Navigation navigation = Navigation::pills;
    // Which of accent, card fill and card stroke name a system colour.
    std::optional<SystemColorUse> accentSystem, cardFillSystem, cardStrokeSystem;

    // This theme with the system colours it names taken from the dark or light appearance.
    AppTheme resolved(bool dark) const;

    // Every theme in the order of the theme pop-up.
    static const std::vector<AppTheme>& all();
    // The first entry, "Stock": the fallback for a stored name that matches no theme.
    static const AppTheme& stock();
    // The first theme of that exact name, if any.
    static const AppTheme* named(std::string_view name);
};

}  // namespace zonelet
