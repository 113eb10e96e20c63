// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "Theme.h"
#include "widgets/LayerView.h"

namespace zonelet {

class PillTabButton;

// The root of the themed layout: places the background, the tab buttons, the separator and
// the content box as the navigation asks.
class ThemedRoot : public LayerView {
public:
    explicit ThemedRoot(AppTheme::Navigation navigation) : navigation_(navigation) {}
    QWidget* backgroundView = nullptr;
    QWidget* separator = nullptr;
    QWidget* contentBox = nullptr;
    std::vector<PillTabButton*> buttons;

    void place();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    AppTheme::Navigation navigation_;
};

}  // namespace zonelet
