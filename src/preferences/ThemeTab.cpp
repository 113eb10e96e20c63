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

namespace zonelet {

QWidget* buildThemeTab(PreferencesWindowController& window) {
    SettingsForm form;
    auto* theme = boundPopUp(settings::themeName, [window = QPointer<PreferencesWindowController>(&window)] {
        if (window) window->themeChanged();
    });
    form.row("Theme:", theme, 220);
    form.note(PreferencesStore::shared().theme().blurb);
    form.note(desktopWords().themeNote);
    return form.buildTab();
}

}  // namespace zonelet
