// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls of the preferences tabs. The bound ones each stand for one setting of the table:
// they show what is stored (or the default), carry the setting's key as their object name (the
// scenarios and tests find them by it) and write the user's change through the store at once.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "widgets/Slider.h"

namespace zonelet {

struct Setting;

// A flag's checkbox with the given title.
QCheckBox* boundCheckBox(const Setting& setting, const std::string& title);
// A number's slider over the setting's range.
Slider* boundSlider(const Setting& setting);
// A choice's pop-up of its titles, or a name's pop-up of its list. `changed` runs after the
// store has taken a user's choice; a pop-up with nothing chosen writes nothing.
QComboBox* boundPopUp(const Setting& setting, std::function<void()> changed = {});

// The same controls, unbound.
QCheckBox* checkbox(const std::string& title, bool on);
QComboBox* popUp(const std::vector<std::string>& titles);
// Palettes' names (stored as written) as the user reads them; other names stay as they are.
std::vector<std::string> shownNames(const std::vector<std::string>& names);
// A push button with the rounded bezel of the appearance.
QPushButton* pushButton(const std::string& title, bool dark);
// A one-line label whose text can be selected.
QLabel* valueLabel(const std::string& text);

}  // namespace zonelet
