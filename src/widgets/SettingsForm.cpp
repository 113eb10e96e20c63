// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SettingsForm.h"

#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "widgets/ColorWell.h"
#include "widgets/DS.h"
#include "widgets/FlippedDocumentView.h"
#include "widgets/FormScrollView.h"
#include "widgets/WrappingLabel.h"

namespace zonelet {

// Builds a form by appending rows to one two-column grid, then wraps that grid in a scroll view.
// Headers and notes go through full(), which adds a one-view row and merges it across both
// columns. `owned_` holds the grid until buildTab() hands it to a Qt parent, while `grid_` goes on
// pointing at it. `grid_` must stay declared before `owned_`, which is initialised from it.
SettingsForm::SettingsForm() : grid_(new GridView(2)), owned_(grid_) {
    grid_->setColumnSpacing(12);
    grid_->setRowSpacing(12);
    grid_->setRowAlignmentDefault(GridView::YPlacement::firstBaseline);
    grid_->setColumnPlacement(0, GridView::XPlacement::trailing);
    grid_->setColumnPlacement(1, GridView::XPlacement::leading);
}

SettingsForm::~SettingsForm() = default;

GridRow SettingsForm::row(const std::string& text, QWidget* control, std::optional<int> controlWidth) {
    auto* label = DS::label(text);
    if (controlWidth) control->setFixedWidth(*controlWidth);
    int index = grid_->addRow({label, control});
    // Sliders and colour wells have no text baseline: they are centred against the label.
    if (qobject_cast<QSlider*>(control) || qobject_cast<ColorWell*>(control))
        grid_->setRowYPlacement(index, GridView::YPlacement::center);
    // The result holds a plain pointer and an index, so it can be used only while the grid lives.
    return {grid_, index};
}

GridRow SettingsForm::full(QWidget* view) {
    int index = grid_->addRow({view});
    grid_->mergeRow(index, GridView::XPlacement::leading);
    return {grid_, index};
}

GridRow SettingsForm::header(const std::string& text) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setTextFormat(Qt::PlainText);
    label->setFont(DS::headerFont());
    label->setObjectName("sectionHeader");
    // setTopPadding() returns a reference to the temporary that full() made; returning by value
    // copies it before the temporary ends.
    return full(label).setTopPadding(16);
}

GridRow SettingsForm::note(const std::string& text) {
    auto* note = new WrappingLabel(text);
    note->setFont(DS::noteFont());
    note->setForegroundRole(QPalette::PlaceholderText);  // the secondary label colour
    note->setObjectName("note");
    // Low compression resistance: the note wraps rather than widening the form.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A newly built policy has height-for-width off and replaces the label's own, so without this
    // the layout would not ask for the height of the wrapped text.
    policy.setHeightForWidth(true);
    note->setSizePolicy(policy);
    return full(note);
}

QWidget* SettingsForm::buildTab() {
    auto* document = new FlippedDocumentView;
    auto* layout = new QVBoxLayout(document);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    // release() ends the form's ownership just as the layout makes `document` the grid's parent;
    // keeping both would delete the grid twice.
    layout->addWidget(owned_.release());
    auto* scroll = new FormScrollView(document);
    auto* container = new QWidget;
    auto* outer = new QVBoxLayout(container);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    return container;
}

}  // namespace zonelet
