// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/Settings.h"

#include "PreferencesStore.h"
#include "Theme.h"

namespace zonelet::settings {

// Both functions copy just the names, in list order, into a new vector on each call, so index 2 is
// the third theme or heat palette.
std::vector<std::string> themeNames() {
    std::vector<std::string> names;
    for (auto& theme : AppTheme::all()) names.push_back(theme.name);
    return names;
}

std::vector<std::string> heatPaletteNames() {
    std::vector<std::string> names;
    for (auto& palette : PreferencesStore::heatPalettes()) names.push_back(palette.name);
    return names;
}

}  // namespace zonelet::settings
