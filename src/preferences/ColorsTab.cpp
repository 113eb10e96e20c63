// SPDX-License-Identifier: GPL-3.0-or-later
// The Colors tab: which colour of a desktop's pair the colours set, a palette to spread over the
// desktops, and a colour well per ordinary desktop.

#include <QComboBox>
#include <algorithm>

#include "PreferencesStore.h"
#include "SpaceManager.h"
#include "preferences/PreferencesTab.h"
#include "preferences/SettingControls.h"
#include "preferences/Settings.h"
#include "widgets/ColorWell.h"
#include "widgets/ElidingLabel.h"
#include "widgets/GridView.h"
#include "widgets/SettingsForm.h"
#include "platform/Translation.h"

namespace zonelet {

namespace {

void paletteSelected(QComboBox* popUp) {
    auto& palettes = PreferencesStore::palettes();
    int index = popUp->currentIndex();
    if (index < 0 || index >= static_cast<int>(palettes.size())) return;
    PreferencesStore::shared().applyPalette(palettes[static_cast<std::size_t>(index)]);
}

// The well's colour becomes the colour of the mode for its desktop; a well whose desktop went
// away changes nothing.
void spaceColorChanged(ColorWell* well) {
    auto& spaces = SpaceManager::shared().spaces();
    auto it = std::find_if(spaces.begin(), spaces.end(), [well](const SpaceInfo& s) {
        return static_cast<long long>(s.spaceID) == well->tag();
    });
    if (it == spaces.end()) return;
    auto& store = PreferencesStore::shared();
    auto record = store.colorConfig(it->uuid);
    auto color = CodableColor::from(well->color());
    if (store.colorMode() == ColorMode::colorForeground)
        record.foreground = color;
    else
        record.background = color;
    auto all = store.spaceColors();
    all[it->uuid] = record;
    store.setSpaceColors(all);
}

GridView* desktopGrid() {
    auto& store = PreferencesStore::shared();
    bool foreground = store.colorMode() == ColorMode::colorForeground;
    auto* grid = new GridView(4);
    grid->setObjectName("desktopGrid");
    grid->setColumnSpacing(12);
    grid->setRowSpacing(12);
    grid->setColumnPlacement(0, GridView::XPlacement::trailing);
    grid->setColumnPlacement(1, GridView::XPlacement::leading);
    grid->setColumnPlacement(2, GridView::XPlacement::trailing);
    grid->setColumnPlacement(3, GridView::XPlacement::leading);
    grid->setColumnLeadingPadding(2, 28);
    // The two name columns share the room the wells leave equally, whatever the names' lengths.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    std::vector<QWidget*> cells;
    auto& manager = SpaceManager::shared();
    for (auto& space : manager.spaces()) {
        if (!space.isOrdinary()) continue;
        // A long name is cut with an ellipsis (whole in its tool tip) rather than pushing the
        // wells off the card.
        auto* name = new ElidingLabel(manager.displayName(space) + ":");
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        name->setMinimumWidth(name->minimumSizeHint().width());
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cells.push_back(name);
        auto config = store.colorConfig(space.uuid);
        auto* well = new ColorWell((foreground ? config.foreground : config.background).color());
        well->setTag(static_cast<long long>(space.spaceID));
        well->setObjectName(QString("well-%1").arg(space.spaceID));
        QObject::connect(well, &ColorWell::colorChosen, well, [well] { spaceColorChanged(well); });
        cells.push_back(well);
    }
    while (cells.size() % 4) cells.push_back(nullptr);
    for (std::size_t i = 0; i < cells.size(); i += 4) {
        int row = grid->addRow({cells.begin() + long(i), cells.begin() + long(i) + 4});
        grid->setRowYPlacement(row, GridView::YPlacement::center);
    }
    return grid;
}

}  // namespace

QWidget* buildColorsTab(PreferencesWindowController&) {
    SettingsForm form;
    form.row(platform::translated("Preferences", "Color Mode:"), boundPopUp(settings::colorMode), 220);

    std::vector<std::string> names;
    for (auto& p : PreferencesStore::palettes()) names.push_back(p.name);
    auto* palette = popUp(shownNames(names));
    palette->setObjectName("Palette");
    auto standard = std::find(names.begin(), names.end(), PreferencesStore::defaultPaletteName);
    palette->setCurrentIndex(standard == names.end() ? -1 : static_cast<int>(standard - names.begin()));
    QObject::connect(palette, &QComboBox::activated, palette, [palette] { paletteSelected(palette); });
    form.row(platform::translated("Preferences", "Palette:"), palette, 220);

    form.header(platform::translated("Preferences", "Desktop Colors"));
    form.full(desktopGrid());
    return form.buildTab();
}

}  // namespace zonelet
