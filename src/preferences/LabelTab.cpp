// SPDX-License-Identifier: GPL-3.0-or-later
// The Label tab: the labels' size, their opacity while the desktops change, when they show, and the heat map.

#include "AppContext.h"
#include "preferences/PreferencesTab.h"
#include "preferences/SettingControls.h"
#include "preferences/Settings.h"
#include "widgets/SettingsForm.h"
#include "widgets/Slider.h"
#include "platform/Translation.h"

namespace zonelet {

// Stacks bound controls into a form and returns the finished tab. Each control reads its stored
// value when it is made and writes the user's changes to the store itself, so nothing here
// collects or saves values. The window argument goes unused; it is there because the tab table
// holds one function type for every tab.
QWidget* buildLabelTab(PreferencesWindowController&) {
    SettingsForm form;
    form.row(platform::translated("Preferences", "Label Text Size:"), boundSlider(settings::signTextSize), 220);
    // These texts arrive in the desktop's own wording, so they are not passed through translated
    // here.
    auto& words = desktopWords();
    form.row(words.transitionOpacity, boundSlider(settings::signSwipeAlpha), 220);
    form.full(boundCheckBox(settings::showSignInSwipeMode, words.showLabelDuringTransition));
    form.full(boundCheckBox(settings::showSignAfterSelection, platform::translated("Preferences", "Show desktop label after selection")));

    form.header(platform::translated("Preferences", "Heat Map"));
    form.full(boundCheckBox(settings::heatMapSigns, platform::translated("Preferences", "Warm-tint labels by how recently you used each desktop")));
    form.row(platform::translated("Preferences", "Heat Colors:"), boundPopUp(settings::heatPaletteName), 220);
    form.note(words.heatMapNote);
    return form.buildTab();
}

}  // namespace zonelet
