#include "DiagnosticLog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <limits>

#include "AppContext.h"
#include "platform/BackgroundQueue.h"
#include "platform/ChildProcess.h"
#include "platform/MainQueue.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "platform/Translation.h"

namespace zonelet {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One of the texts above, marked for translation, in the user's language.
std::string inUserLanguage(std::string_view text) { return platform::translated("Diagnostics", text.data()); }

void showStatus(const DiagnosticLog::StatusLine& statusLine, std::string_view text) {
    if (!statusLine) return;
    if (auto* label = statusLine()) label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void copyToPasteboard(platform::Pasteboard* pasteboard, std::string_view text) {
    if (!pasteboard) return;
    pasteboard->clearContents();
    pasteboard->setString(text);
}

}  // namespace

const std::vector<std::string>& DiagnosticLog::arguments() {
    static const std::vector<std::string> args{"show", "--predicate", "process == \"Zonelet\"", "--last",
                                               "10m",  "--style",     "compact"};
    return args;
}

std::string DiagnosticLog::gatherDiagnosticLog(platform::ProcessLauncher& launcher) {
    return gatherDiagnosticLog(launcher, desktopWords());
}

std::string DiagnosticLog::gatherDiagnosticLog(platform::ProcessLauncher& launcher, const platform::DesktopWords& words) {
    auto started = launcher.start(std::string(executable), arguments());
    if (!started) return failureText(started.errorDescription, words);
    // Read to the end first: a tool that fills the pipe would never exit otherwise.
    auto bytes = started.process->readToEnd();
    started.process->waitUntilExit();  // how it ended is in what it printed
    // Lossy, not all-or-nothing: one bad byte must not turn a whole log into "no output".
    auto text = decodeLossily(bytes);
    if (text.empty()) return inUserLanguage(noOutputText);
    return text;
}

std::string DiagnosticLog::gatherDiagnosticLog() {
    auto* launcher = services().processes;
    if (!launcher) return failureText(platform::translated("Diagnostics", "This system cannot start other programs."));
    return gatherDiagnosticLog(*launcher);
}

const std::string& DiagnosticLog::shellCommand() { return desktopWords().logCommand; }

std::string DiagnosticLog::failureText(std::string_view errorDescription) {
    return failureText(errorDescription, desktopWords());
}

std::string DiagnosticLog::failureText(std::string_view errorDescription, const platform::DesktopWords& words) {
    auto failed = QCoreApplication::translate("Diagnostics", "Failed to run log command: %1")
                      .arg(QString::fromUtf8(errorDescription.data(), static_cast<qsizetype>(errorDescription.size())));
    return failed.toStdString() + "\n\n" + words.runInsteadNote + "\n" +
           words.logCommand;
}

std::string DiagnosticLog::copiedStatus(std::size_t lineCount) {
    // The English form for the count picks the text; a translation has its language's forms.
    int count = static_cast<int>(std::min<std::size_t>(lineCount, std::numeric_limits<int>::max()));
    return count == 1 ? platform::translated("Diagnostics", "Copied %n log line to clipboard.", nullptr, count)
                      : platform::translated("Diagnostics", "Copied %n log lines to clipboard.", nullptr, count);
}

std::size_t DiagnosticLog::countLines(std::string_view text) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) ++count;
        start = end + 1;
    }
    return count;
}

std::string DiagnosticLog::decodeLossily(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < n) {
        unsigned char lead = at(i);
        if (lead < 0x80) {
            // Log text is mostly ASCII: copy the whole run at once.
            std::size_t end = i + 1;
            while (end < n && at(end) < 0x80) ++end;
            out.append(bytes.substr(i, end - i));
            i = end;
            continue;
        }
        // Continuation bytes needed and the range the first of them must lie in (which rules
        // out overlong forms, surrogates and values beyond U+10FFFF).
        std::size_t need = 0;
        unsigned char lower = 0x80, upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            if (lead == 0xE0) lower = 0xA0;
            if (lead == 0xED) upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            if (lead == 0xF0) lower = 0x90;
            if (lead == 0xF4) upper = 0x8F;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (std::size_t k = 0; k < need; ++k, ++j) {
            if (j >= n || at(j) < lower || at(j) > upper) {
                complete = false;
                break;
            }
            lower = 0x80;
            upper = 0xBF;
        }
        if (complete) {
            out.append(bytes.substr(i, j - i));
        } else {
            out += kReplacement;  // the byte that broke the sequence starts afresh
        }
        i = j;
    }
    return out;
}

void DiagnosticLog::copyDiagnosticLog(QAbstractButton* button, StatusLine statusLine) {
    showStatus(statusLine, inUserLanguage(gatheringStatus));
    if (button) button->setEnabled(false);

    const auto& s = services();
    auto* launcher = s.processes;
    auto* mainQueue = s.mainQueue;
    auto* pasteboard = s.pasteboard;
    // The window may be rebuilt while the tool runs; the old button is then gone.
    QPointer<QAbstractButton> guardedButton(button);
    auto finish = [pasteboard, statusLine = std::move(statusLine), guardedButton](const std::string& text) {
        copyToPasteboard(pasteboard, text);
        showStatus(statusLine, copiedStatus(countLines(text)));
        if (guardedButton) guardedButton->setEnabled(true);
    };
    // A copy: the gather may outlive the backend whose words they are.
    auto gather = [launcher, mainQueue, words = desktopWords(), finish = std::move(finish)]() mutable {
        auto text = launcher ? gatherDiagnosticLog(*launcher, words)
                             : failureText(platform::translated("Diagnostics", "This system cannot start other programs."), words);
        if (mainQueue)
            mainQueue->async([finish = std::move(finish), text = std::move(text)] { finish(text); });
    };
    if (s.background)
        s.background->async(std::move(gather));
    else
        gather();  // no background queue: the result still arrives on the main queue
}

void DiagnosticLog::copyLogCommand(const StatusLine& statusLine) {
    copyToPasteboard(services().pasteboard, shellCommand());
    showStatus(statusLine, inUserLanguage(commandCopiedStatus));
}

bool DiagnosticLog::openLogFile(const StatusLine& statusLine) {
    const auto& file = desktopWords().logFile;
    if (file.empty()) return false;
    auto* workspace = services().workspace;
    std::string address = QUrl::fromLocalFile(QString::fromStdString(file)).toString(QUrl::FullyEncoded).toStdString();
    bool opened = workspace && workspace->openURL(address);
    if (!opened) showStatus(statusLine, inUserLanguage(openFailedStatus));
    return opened;
}

}  // namespace zonelet
