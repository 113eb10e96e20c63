// SPDX-License-Identifier: GPL-3.0-or-later
// The Theme tab: the theme and what it is. Choosing one rebuilds the window in it.

#include <QPointer>

#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "AppContext.h"
#include "preferences/PreferencesTab.h"
#include "preferences/SettingControls.h"
#include "preferences/Settings.h"
#include "widgets/SettingsForm.h"
#include "platform/Translation.h"

namespace zonelet {

QWidget* buildThemeTab(PreferencesWindowController& window) {
    SettingsForm form;
    auto* theme = boundPopUp(settings::themeName, [window = QPointer<PreferencesWindowController>(&window)] {
        if (window) window->themeChanged();
    });
    form.row(platform::translated("Preferences", "Theme:"), theme, 220);
    form.note(platform::translated("Themes", PreferencesStore::shared().theme().blurb.c_str()));
    form.note(desktopWords().themeNote);
    return form.buildTab();
}

}  // namespace zonelet
