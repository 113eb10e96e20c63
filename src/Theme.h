#pragma once
// The seven visual themes of the preferences window and, in a few details, of the menu bar.
// The table is built once per program context, on first use, so the system colours it borrows
// (the accent of "Stock", the card colours of "Frost") are those of that moment.

#include <optional>
#include <string>
#include <vector>

#include <QColor>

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

    std::string name, blurb;
    std::optional<bool> isDark;  // absent: follow the system appearance
    Background background;
    QColor accent;
    std::optional<QColor> cardFill, cardStroke;
    double cornerRadius = 0;
    bool usesMonoFont = false;
    Navigation navigation = Navigation::pills;

    // Every theme in the order of the theme pop-up.
    static const std::vector<AppTheme>& all();
    // The first entry, "Stock": the fallback for a stored name that matches no theme.
    static const AppTheme& stock();
    // The first theme of that exact name, if any.
    static const AppTheme* named(std::string_view name);
};

}  // namespace zonelet
