// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/SettingControls.h"

#include <QComboBox>
#include <QPushButton>
#include <algorithm>

#include "PreferencesStore.h"
#include "preferences/Settings.h"
#include "widgets/DS.h"
#include "widgets/Slider.h"
#include "widgets/WrappingCheckBox.h"
#include "platform/Translation.h"

namespace zonelet {

namespace {
// Builds the preferences controls and ties the bound ones to the store. A bound control is filled
// once, when it is made; after that its signal carries the user's change back to the store, and
// nothing here refreshes it when the store changes elsewhere. The bound check box and pop-up are
// built on the plain ones. Object names come from the setting's key, read by length, so the key
// needs no terminating null.
QString objectName(const Setting& setting) {
    return QString::fromUtf8(setting.key.data(), static_cast<qsizetype>(setting.key.size()));
}
}  // namespace

QCheckBox* boundCheckBox(const Setting& setting, const std::string& title) {
    auto* box = checkbox(title, PreferencesStore::shared().flag(setting));
    box->setObjectName(objectName(setting));
    // The handler keeps a reference to the setting, not a copy, so the setting must outlive the
    // box. Qt sends clicked for the user's action but not for setChecked, so setting the box from
    // code writes nothing.
    QObject::connect(box, &QCheckBox::clicked, box, [&setting, box] {
        PreferencesStore::shared().setFlag(setting, box->isChecked());
    });
    return box;
}

Slider* boundSlider(const Setting& setting) {
    auto* slider = new Slider(setting.minimum, setting.maximum, PreferencesStore::shared().number(setting));
    slider->setObjectName(objectName(setting));
    QObject::connect(slider, &Slider::userChanged, slider, [&setting, slider] {
        PreferencesStore::shared().setNumber(setting, slider->doubleValue());
    });
    return slider;
}

QComboBox* boundPopUp(const Setting& setting, std::function<void()> changed) {
    auto& store = PreferencesStore::shared();
    QComboBox* combo = nullptr;
    if (setting.type == SettingType::choice) {
        std::vector<std::string> titles;
        // Only the pointer is passed, without a length, so a title must end in a null character.
        for (auto& choice : setting.choices) titles.push_back(platform::translated("Preferences", choice.title.data()));
        combo = popUp(titles);
        combo->setCurrentIndex(static_cast<int>(store.choice(setting)));
    } else {
        // A name is stored as written and shown in the user's language where it is a word (a
        // heat palette's; a theme's name is its own).
        auto names = setting.names();
        combo = popUp(shownNames(names));
        auto at = std::find(names.begin(), names.end(), store.text(setting));
        // A stored name missing from the list gives -1, which leaves the pop-up blank instead of
        // showing a wrong entry; the third name gives 2.
        combo->setCurrentIndex(at == names.end() ? -1 : static_cast<int>(at - names.begin()));
    }
    combo->setObjectName(objectName(setting));
    // Qt sends activated only for the user's pick, even of the entry already shown, so the
    // setCurrentIndex calls above write nothing.
    QObject::connect(combo, &QComboBox::activated, combo, [&setting, combo, changed = std::move(changed)] {
        int index = combo->currentIndex();
        if (index < 0) return;
        auto& store = PreferencesStore::shared();
        if (setting.type == SettingType::choice) {
            store.setChoice(setting, static_cast<std::size_t>(index));
        } else {
            // The list is fetched again and may be shorter than the pop-up's, hence the bounds
            // check. Taking the name by index stores the original, not its translation.
            auto names = setting.names();
            if (static_cast<std::size_t>(index) < names.size()) store.setText(setting, names[static_cast<std::size_t>(index)]);
        }
        if (changed) changed();
    });
    return combo;
}

QCheckBox* checkbox(const std::string& title, bool on) {
    auto* box = new WrappingCheckBox(QString::fromStdString(title));
    box->setFont(DS::systemFont(13));
    box->setChecked(on);
    return box;
}

QComboBox* popUp(const std::vector<std::string>& titles) {
    auto* combo = new QComboBox;
    combo->setFont(DS::systemFont(13));
    for (auto& t : titles) combo->addItem(QString::fromStdString(t));
    return combo;
}

// Keeps order and length, so an index into the shown names also fits the stored ones.
std::vector<std::string> shownNames(const std::vector<std::string>& names) {
    std::vector<std::string> shown;
    for (auto& name : names) shown.push_back(platform::translated("Palettes", name.c_str()));
    return shown;
}

QPushButton* pushButton(const std::string& title, bool dark) {
    auto* button = new QPushButton(QString::fromStdString(title));
    button->setFont(DS::systemFont(13));
    // Otherwise Enter in a dialog could press this button.
    button->setAutoDefault(false);
    const char* face = dark ? "#5a5a5d" : "#ffffff";
    const char* pressed = dark ? "#6e6e72" : "#e6e6e6";
    const char* edge = dark ? "rgba(255,255,255,0.14)" : "rgba(0,0,0,0.18)";
    const char* text = dark ? "rgba(255,255,255,0.88)" : "rgba(0,0,0,0.85)";
    const char* disabled = dark ? "rgba(255,255,255,0.35)" : "rgba(0,0,0,0.3)";
    // The numbers follow the argument order, not the order in the sheet: %4 is the text colour, %3
    // the edge.
    button->setStyleSheet(QString("QPushButton { background: %1; color: %4; border: 1px solid %3; border-radius: 6px;"
                                  " padding: 3px 14px; }"
                                  "QPushButton:pressed { background: %2; }"
                                  "QPushButton:disabled { color: %5; }")
                              .arg(face, pressed, edge, text, disabled));
    return button;
}

QLabel* valueLabel(const std::string& text) {
    auto* label = DS::label(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace zonelet
