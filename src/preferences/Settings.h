// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every user setting, once: its key in the program's defaults, its type, its default, its range
// or its choices and the preferences tab that shows it. The store reads and writes by these rows,
// the tabs bind their controls to them and the tests look them up here.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "preferences/PreferencesTab.h"
#include <QtGlobal>

namespace zonelet {

enum class SettingType {
    flag,    // a boolean
    number,  // a real number, shown on a slider over its range
    choice,  // one of a fixed set of stored texts, each with its title
    name,    // the name of one of the program's own lists (themes, heat palettes)
    text,    // any text
    data,    // an encoded document
};

struct SettingChoice {
    std::string_view stored;
    std::string_view title;  // in English; shown translated (context "Preferences")
};

struct Setting {
    std::string_view key;
    SettingType type;
    PreferencesTab tab;
    // What a read gives when nothing of the setting's kind is stored: a flag's or a number's
    // value, or the text of a choice, a name or a text. A stored choice outside the choices reads
    // as the default too.
    bool flagDefault = false;
    double numberDefault = 0;
    std::string_view textDefault{};
    // A number's range: what its slider spans (stored values are read as they are).
    double minimum = 0, maximum = 0;
    // A choice's stored texts with their titles, in the order its pop-up lists them.
    std::span<const SettingChoice> choices{};
    // A name's list, in the order its pop-up lists it.
    std::vector<std::string> (*names)() = nullptr;
};

namespace settings {

std::vector<std::string> themeNames();
std::vector<std::string> heatPaletteNames();

// The stored texts follow the order of MenuBarWidthMode and ColorMode.
inline constexpr SettingChoice widthModes[] = {{"fitToTitle", QT_TRANSLATE_NOOP("Preferences", "Fit to Title")},
                                               {"maxTitleLength", QT_TRANSLATE_NOOP("Preferences", "Fixed Width")}};
inline constexpr SettingChoice colorModes[] = {{"colorForeground", QT_TRANSLATE_NOOP("Preferences", "Text Color")},
                                               {"colorBackground", QT_TRANSLATE_NOOP("Preferences", "Background Color")}};

using enum SettingType;
using Tab = PreferencesTab;

inline constexpr Setting signTextSize{.key = "SignTextSize", .type = number, .tab = Tab::label,
                                      .numberDefault = 160, .minimum = 60, .maximum = 300};
inline constexpr Setting signSwipeAlpha{.key = "SignSwipeAlpha", .type = number, .tab = Tab::label,
                                        .numberDefault = 0.78, .minimum = 0.1, .maximum = 1.0};
inline constexpr Setting showSignInSwipeMode{.key = "ShowSignInSwipeMode", .type = flag, .tab = Tab::label,
                                             .flagDefault = true};
inline constexpr Setting showSignAfterSelection{.key = "ShowSignAfterSelection", .type = flag,
                                                .tab = Tab::label, .flagDefault = true};
inline constexpr Setting heatMapSigns{.key = "HeatMapSigns", .type = flag, .tab = Tab::label, .flagDefault = true};
inline constexpr Setting heatPaletteName{.key = "HeatPaletteName", .type = name, .tab = Tab::label,
                                         .textDefault = "Ember", .names = &heatPaletteNames};
inline constexpr Setting colorMode{.key = "ColorMode", .type = choice, .tab = Tab::colors,
                                   .textDefault = "colorBackground", .choices = colorModes};
inline constexpr Setting spaceColors{.key = "SpaceColors", .type = data, .tab = Tab::colors};
inline constexpr Setting menuBarWidthMode{.key = "MenuBarWidthMode", .type = choice, .tab = Tab::menuBar,
                                          .textDefault = "fitToTitle", .choices = widthModes};
inline constexpr Setting showSpaceNameInMenuBar{.key = "ShowSpaceNameInMenuBar", .type = flag,
                                                .tab = Tab::menuBar, .flagDefault = true};
inline constexpr Setting instantMenuSwitch{.key = "InstantMenuSwitch", .type = flag, .tab = Tab::menuBar,
                                           .flagDefault = false};
inline constexpr Setting themeName{.key = "ThemeName", .type = name, .tab = Tab::theme, .textDefault = "Alpine",
                                   .names = &themeNames};
// The product website: not shown as a control, read by the About tab's link.
inline constexpr Setting websiteHost{.key = "WebsiteHost", .type = text, .tab = Tab::about,
                                     .textDefault = "zonelet.example"};
inline constexpr Setting websiteAddress{.key = "WebsiteAddress", .type = text, .tab = Tab::about,
                                        .textDefault = "https://zonelet.example/"};

// Every setting, in the order of the tabs and of the rows on each.
inline constexpr const Setting* all[] = {
    &signTextSize,  &signSwipeAlpha,   &showSignInSwipeMode,    &showSignAfterSelection,
    &heatMapSigns,  &heatPaletteName,  &colorMode,              &spaceColors,
    &menuBarWidthMode, &showSpaceNameInMenuBar, &instantMenuSwitch, &themeName,
    &websiteHost,   &websiteAddress,
};

}  // namespace settings

}  // namespace zonelet
