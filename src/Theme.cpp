/*
 * Holds the fixed list of themes and looks them up. buildTable() fills in concrete colours and
 * also records which of them come from the system, so that resolved() can work those out again for
 * light or dark. all() chooses between the program context's table and a fallback, and stock() and
 * named() go through it, so what they return points into that table.
 */
#include "Theme.h"

#include "AppContext.h"
#include "platform/Appearance.h"
#include "platform/Translation.h"

namespace zonelet {

namespace {

using Kind = AppTheme::Background::Kind;
using Nav = AppTheme::Navigation;

// Channels run from 0 to 1, not 0 to 255, and the result is opaque.
QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.0f); }
// Replaces the colour's alpha rather than scaling it; the argument is a copy, so the shared white
// and black stay opaque.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}
const QColor white = QColor::fromRgbF(1, 1, 1, 1);
const QColor black = QColor::fromRgbF(0, 0, 0, 1);

std::vector<AppTheme> buildTable(const platform::Appearance* appearance) {
    // Read once, while the table is built; without an appearance the light standard colour stands
    // in.
    auto system = [appearance](platform::SystemColor c) {
        return appearance ? appearance->systemColor(c) : platform::standardSystemColor(c, false);
    };
    auto solid = [](QColor c) { return AppTheme::Background{Kind::solid, {c}, 0}; };
    // Order matters: stock() takes the first entry, and the lines after the table address entries
    // 0 and 6 by position, so a theme inserted before Frost shifts them. QT_TRANSLATE_NOOP only
    // marks a description for translation; the stored text is still the source string.
    std::vector<AppTheme> table = {
        {"Stock", QT_TRANSLATE_NOOP("Themes", "The standard macOS controls, exactly as before."), std::nullopt,
         {Kind::standard, {}, 0}, system(platform::SystemColor::controlAccent), std::nullopt,
         std::nullopt, 6, false, Nav::pills, {}, {}, {}},
        {"Alpine",
         QT_TRANSLATE_NOOP("Themes", "Airy and calm, after Things 3 \u2014 soft off-white, a single quiet blue, room to breathe."),
         false, solid(rgb(0.96, 0.965, 0.973)), rgb(0.29, 0.56, 0.85), white, withAlpha(black, 0.06),
         10, false, Nav::sidebar, {}, {}, {}},
        {"Coral",
         QT_TRANSLATE_NOOP("Themes", "Dark launcher energy, after Raycast \u2014 near-black panel, coral highlights, rounded cards."),
         true, solid(rgb(0.1, 0.1, 0.11)), rgb(1, 0.39, 0.39), withAlpha(white, 0.055),
         withAlpha(white, 0.09), 12, false, Nav::pills, {}, {}, {}},
        {"Paper",
         QT_TRANSLATE_NOOP("Themes", "Stark and typographic, after iA Writer \u2014 pure white, monospaced type, one electric blue."),
         false, solid(white), rgb(0, 0.64, 1), std::nullopt, std::nullopt, 3, true, Nav::underline, {}, {}, {}},
        {"Graphite",
         QT_TRANSLATE_NOOP("Themes", "Precise and engineered, after Linear \u2014 ink black, indigo accent, hairline card borders."),
         true, solid(rgb(0.055, 0.055, 0.07)), rgb(0.37, 0.42, 0.82), withAlpha(white, 0.045),
         withAlpha(white, 0.07), 8, false, Nav::sidebar, {}, {}, {}},
        {"Sorbet",
         QT_TRANSLATE_NOOP("Themes", "Playful and warm, after Arc \u2014 a lavender-to-peach wash with big friendly corners."), false,
         {Kind::gradient, {rgb(0.93, 0.89, 1), rgb(1, 0.91, 0.88)}, 0}, rgb(0.58, 0.35, 0.84),
         withAlpha(white, 0.6), withAlpha(white, 0.8), 16, false, Nav::pills, {}, {}, {}},
        {"Frost",
         QT_TRANSLATE_NOOP("Themes", "Frosted glass, after Fantastical and the new macOS settings \u2014 translucent panels, red "
         "accent."),
         std::nullopt, {Kind::vibrancy, {}, AppTheme::materialSidebar}, rgb(0.99, 0.26, 0.23),
         withAlpha(system(platform::SystemColor::textBackground), 0.45),
         system(platform::SystemColor::separator), 10, false, Nav::sidebar, {}, {}, {}},
    };
    // Entry 0 is Stock and entry 6 is Frost. The 0.45 repeats the alpha in Frost's row; if the two
    // differed, resolved() would change the card's opacity as well as its shade.
    table[0].accentSystem = AppTheme::SystemColorUse{platform::SystemColor::controlAccent, std::nullopt};
    table[6].cardFillSystem = AppTheme::SystemColorUse{platform::SystemColor::textBackground, 0.45};
    table[6].cardStrokeSystem = AppTheme::SystemColorUse{platform::SystemColor::separator, std::nullopt};
    return table;
}

// The table of one program context.
struct ThemeTable {
    std::vector<AppTheme> themes = buildTable(services().appearance);
};

}  // namespace

const std::vector<AppTheme>& AppTheme::all() {
    if (AppContext::exists()) return AppContext::current().shared<ThemeTable>().themes;
    // Outside a program context (a benchmark, a tool) the light standard colours serve.
    static const std::vector<AppTheme> fallback = buildTable(nullptr);
    return fallback;
}

// Works on a copy, so the shared table keeps the colours it was built with.
AppTheme AppTheme::resolved(bool dark) const {
    auto take = [dark](const SystemColorUse& use) {
        QColor c = AppContext::exists() && services().appearance ? services().appearance->systemColor(use.color, dark)
                                                                 : platform::standardSystemColor(use.color, dark);
        // Without a recorded alpha the system colour keeps its own, as for Stock's accent; Frost's
        // card fill is set to 0.45.
        return use.alpha ? withAlpha(c, *use.alpha) : c;
    };
    AppTheme theme = *this;
    // Only colours with a record are replaced, so Coral, which has none, comes back unchanged
    // whether dark is true or false.
    if (accentSystem) theme.accent = take(*accentSystem);
    if (cardFillSystem) theme.cardFill = take(*cardFillSystem);
    if (cardStrokeSystem) theme.cardStroke = take(*cardStrokeSystem);
    return theme;
}

// front() needs a table that is not empty, which buildTable() guarantees.
const AppTheme& AppTheme::stock() { return all().front(); }

const AppTheme* AppTheme::named(std::string_view name) {
    // The match is exact, including case: "Frost" finds its entry, while "frost" gives null, which
    // callers must handle.
    for (auto& theme : all())
        if (theme.name == name) return &theme;
    return nullptr;
}

}  // namespace zonelet
