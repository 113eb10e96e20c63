// SPDX-License-Identifier: GPL-3.0-or-later
// The Label tab: the labels' size, their opacity during swipes, when they show, and the heat map.

#include "preferences/PreferencesTab.h"
#include "preferences/SettingControls.h"
#include "preferences/Settings.h"
#include "widgets/SettingsForm.h"
#include "widgets/Slider.h"

namespace zonelet {

QWidget* buildLabelTab(PreferencesWindowController&) {
    SettingsForm form;
    form.row("Label Text Size:", boundSlider(settings::signTextSize), 220);
    form.row("Swipe Opacity:", boundSlider(settings::signSwipeAlpha), 220);
    form.full(boundCheckBox(settings::showSignInSwipeMode, "Show desktop label during swipe transitions"));
    form.full(boundCheckBox(settings::showSignAfterSelection, "Show desktop label after selection"));

    form.header("Heat Map");
    form.full(boundCheckBox(settings::heatMapSigns, "Warm-tint labels by how recently you used each desktop"));
    form.row("Heat Colors:", boundPopUp(settings::heatPaletteName), 220);
    form.note(
        "The desktop you last clicked or typed on glows hottest, so Mission Control shows you at a glance where "
        "you came from. Swiping past a desktop doesn't warm it. The same colors tint the dots in the menu bar "
        "dropdown.");
    return form.buildTab();
}

}  // namespace zonelet
