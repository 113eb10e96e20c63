// SPDX-License-Identifier: GPL-3.0-or-later
// The Diagnostics tab: copying the diagnostic log, and reading it by hand (the log file where
// the desktop keeps one, or the log tool's command).

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "AppContext.h"
#include "DiagnosticLog.h"
#include "PreferencesWindowController.h"
#include "preferences/PreferencesTab.h"
#include "preferences/SettingControls.h"
#include "widgets/DS.h"
#include "widgets/SettingsForm.h"
#include "widgets/TruncatingField.h"
#include "platform/Translation.h"

namespace zonelet {

QWidget* buildDiagnosticsTab(PreferencesWindowController& window) {
    // The status line is looked up when a gather finishes: a rebuilt window has a new one.
    auto statusLine = [window = QPointer<PreferencesWindowController>(&window)]() -> QLabel* {
        return window ? window->diagnosticsStatusLabel.data() : nullptr;
    };
    SettingsForm form;
    form.header(platform::translated("Preferences", "Reporting a problem"));
    form.note(
        platform::translated("Preferences", "If desktop labels misbehave, send a diagnostic log so the issue can be "
                                            "tracked down. Reproduce the problem first, then click the button below "
                                            "and paste the result into your report."));
    auto* copyLog = pushButton(platform::translated("Preferences", "Copy Diagnostic Log to Clipboard"), window.isDark());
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
    // Reading the log by hand: the desktop's log file (its path and a button that opens it) and
    // the command that shows it, or the log tool's query where there is no file.
    auto& words = desktopWords();
    form.header(words.manualLogHeader);
    auto field = [](const std::string& text, const char* name) {
        auto* f = new TruncatingField(QString::fromStdString(text));
        f->setObjectName(name);
        f->setReadOnly(true);
        f->setFont(DS::monospacedSystemFont(11));
        f->setCursorPosition(0);  // shows the start; the tail is what gets cut
        f->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        return f;
    };
    if (!words.logFile.empty()) form.full(field(words.logFile, "logFilePath"));
    form.note(words.manualLogNote);
    if (!words.logCommand.empty()) {
        form.full(field(words.logCommand, "logCommand"));
        auto* copyCommand = pushButton(platform::translated("Preferences", "Copy Command"), window.isDark());
        copyCommand->setObjectName("copyLogCommand");
        QObject::connect(copyCommand, &QPushButton::clicked, copyCommand,
                         [statusLine] { DiagnosticLog::copyLogCommand(statusLine); });
        form.full(copyCommand);
    }
    if (!words.logFile.empty()) {
        auto* open = pushButton(platform::translated("Preferences", "Open Log File"), window.isDark());
        open->setObjectName("openLogFile");
        QObject::connect(open, &QPushButton::clicked, open, [statusLine] { DiagnosticLog::openLogFile(statusLine); });
        form.full(open);
    }
    return form.buildTab();
}

}  // namespace zonelet
