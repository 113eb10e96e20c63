// SPDX-License-Identifier: GPL-3.0-or-later
// The Diagnostics tab: copying the diagnostic log, and the command that gathers it by hand.

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "DiagnosticLog.h"
#include "PreferencesWindowController.h"
#include "preferences/PreferencesTab.h"
#include "preferences/SettingControls.h"
#include "widgets/DS.h"
#include "widgets/SettingsForm.h"
#include "widgets/TruncatingField.h"

namespace zonelet {

QWidget* buildDiagnosticsTab(PreferencesWindowController& window) {
    // The status line is looked up when a gather finishes: a rebuilt window has a new one.
    auto statusLine = [window = QPointer<PreferencesWindowController>(&window)]() -> QLabel* {
        return window ? window->diagnosticsStatusLabel.data() : nullptr;
    };
    SettingsForm form;
    form.header("Reporting a problem");
    form.note(
        "If desktop labels misbehave, send a diagnostic log so the issue can be tracked down. Reproduce the "
        "problem first, then click the button below and paste the result into your report.");
    auto* copyLog = pushButton("Copy Diagnostic Log to Clipboard", window.isDark());
    copyLog->setObjectName("copyDiagnosticLog");
    QObject::connect(copyLog, &QPushButton::clicked, copyLog,
                     [copyLog, statusLine] { DiagnosticLog::copyDiagnosticLog(copyLog, statusLine); });
    form.full(copyLog);
    auto* status = new QLabel;
    status->setObjectName("diagnosticsStatus");
    status->setFont(DS::noteFont());
    status->setForegroundRole(QPalette::PlaceholderText);
    status->setTextFormat(Qt::PlainText);
    window.diagnosticsStatusLabel = status;
    form.full(status);
    form.header("Manual log gathering");
    form.note("Or run this in Terminal and paste the output:");
    auto* command = new TruncatingField(QString::fromUtf8(DiagnosticLog::shellCommand.data(),
                                                          static_cast<qsizetype>(DiagnosticLog::shellCommand.size())));
    command->setObjectName("logCommand");
    command->setReadOnly(true);
    command->setFont(DS::monospacedSystemFont(11));
    command->setCursorPosition(0);  // shows the start; the tail is what gets cut
    command->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    form.full(command);
    auto* copyCommand = pushButton("Copy Command", window.isDark());
    copyCommand->setObjectName("copyLogCommand");
    QObject::connect(copyCommand, &QPushButton::clicked, copyCommand,
                     [statusLine] { DiagnosticLog::copyLogCommand(statusLine); });
    form.full(copyCommand);
    return form.buildTab();
}

}  // namespace zonelet
