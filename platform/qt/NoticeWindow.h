// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small window that tells a user who has no terminal (a start from the application menu, at
// login) why the program ends: the headline and its details, an OK button. It closes by itself
// after a while, so an unattended start still ends.

#include <string>

namespace platform::qt {

// Whether Qt draws on a screen here, rather than offscreen.
bool canShowWindows();

// Shows the notice until it is closed or `seconds` have passed; returns at once when no window
// can be shown.
void showNotice(const std::string& headline, const std::string& details, double seconds);

}  // namespace platform::qt
