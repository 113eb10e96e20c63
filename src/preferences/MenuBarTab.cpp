// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Bar tab: the status item's width and title, the instant switch, and starting at login.

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>

#include "AppContext.h"
#include "LoginItem.h"
#include "preferences/PreferencesTab.h"
#include "preferences/SettingControls.h"
#include "preferences/Settings.h"
#include "widgets/DS.h"
#include "widgets/SettingsForm.h"
#include "platform/Translation.h"

namespace zonelet {

namespace {

// Writes or removes the autostart entry; a failure shows in `problem` and the checkbox goes
// back to what the entry says.
void startAtLoginToggled(QAbstractButton* checkbox, QLabel* problem) {
    auto item = LoginItem::standard();
    auto error = item.setEnabled(checkbox->isChecked());
    checkbox->setChecked(item.isEnabled());
    problem->setText(error ? QCoreApplication::translate("Preferences", "Could not change it: %1").arg(QString::fromStdString(*error))
                           : QString());
    problem->setVisible(error.has_value());
    if (error) logLine("start at login: " + *error);
}

// The "Start Zonelet at login" checkbox with the place for a failure beside it. The checkbox
// follows the autostart entry itself, also when it is removed or made by hand.
QWidget* startAtLoginRow() {
    auto item = LoginItem::standard();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* box = checkbox(platform::translated("Preferences", "Start Zonelet at login"), item.isEnabled());
    box->setObjectName("StartAtLogin");
    auto* problem = new QLabel;
    problem->setObjectName("StartAtLoginProblem");
    problem->setFont(DS::noteFont());
    problem->setStyleSheet("color: #d0312d;");
    problem->setWordWrap(true);
    problem->setVisible(false);
    layout->addWidget(box);
    layout->addWidget(problem, 1);
    QObject::connect(box, &QCheckBox::clicked, box, [box, problem] { startAtLoginToggled(box, problem); });
    auto* watcher = new QFileSystemWatcher(row);
    auto watch = [watcher, path = QString::fromStdString(item.path())] {
        auto directory = QFileInfo(path).absolutePath();
        if (QFileInfo(directory).isDir() && !watcher->directories().contains(directory)) watcher->addPath(directory);
    };
    watch();
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, box, [box] {
        box->setChecked(LoginItem::standard().isEnabled());
    });
    QObject::connect(box, &QCheckBox::toggled, watcher, watch);
    return row;
}

}  // namespace

QWidget* buildMenuBarTab(PreferencesWindowController&) {
    SettingsForm form;
    auto& words = desktopWords();
    form.row(words.statusItemWidth, boundPopUp(settings::menuBarWidthMode), 220);
    form.full(boundCheckBox(settings::showSpaceNameInMenuBar, words.showNameInStatusItem));
    form.full(boundCheckBox(settings::instantMenuSwitch, words.instantSwitch));
    form.full(startAtLoginRow());
    return form.buildTab();
}

}  // namespace zonelet
