// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "widgets/GridView.h"

class QWidget;

namespace zonelet {

// The two-column form of one tab: right-aligned labels, controls on the right, full-width rows.
class SettingsForm {
public:
    SettingsForm();
    ~SettingsForm();

    // A label in the system font and a control, whose width is fixed when one is given.
    GridRow row(const std::string& label, QWidget* control, std::optional<int> controlWidth = std::nullopt);
    // A view spanning both columns, at the leading edge.
    GridRow full(QWidget* view);
    // A section header: a label in the header font, 16 points below the row before.
    GridRow header(const std::string& text);
    // A note: secondary-coloured wrapping text in the note font that wraps instead of widening.
    GridRow note(const std::string& text);
    // Hands over the grid inside its scroll view; called once, after every row.
    QWidget* buildTab();

    GridView* grid() const { return grid_; }

    static constexpr int margin = 20;

private:
    GridView* grid_;
    std::unique_ptr<GridView> owned_;
};

}  // namespace zonelet
