#pragma once
// The Diagnostics tab's two actions: read the program's log lines of the last ten minutes back
// with the system's log tool and put them on the pasteboard for a problem report, or put the
// command that does the same from a terminal there.

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class QLabel;

namespace platform {
class ProcessLauncher;
struct DesktopWords;
}

namespace zonelet {

class DiagnosticLog {
public:
    // The query as the log tool receives it: no shell in between, so no quoting either.
    static constexpr std::string_view executable = "/usr/bin/log";
    static const std::vector<std::string>& arguments();
    // The same query as one line for a terminal, in the desktop's words (on a real desktop the
    // command that shows the log file).
    static const std::string& shellCommand();

    static constexpr std::string_view gatheringStatus = QT_TRANSLATE_NOOP("Diagnostics", "Gathering log\u2026");
    static constexpr std::string_view commandCopiedStatus =
        QT_TRANSLATE_NOOP("Diagnostics", "Command copied to clipboard.");
    static constexpr std::string_view noOutputText =
        QT_TRANSLATE_NOOP("Diagnostics", "(no log output \u2014 make sure you reproduced the issue recently)");

    // Runs the query to the end and returns the text to copy. Never fails: a tool that cannot
    // be started yields failureText, a tool that prints nothing yields noOutputText, and its
    // error messages are part of the output. Blocks until the tool has exited.
    static std::string gatherDiagnosticLog(platform::ProcessLauncher& launcher);
    // With the current context's launcher.
    static std::string gatherDiagnosticLog();
    // On any thread: the desktop's words are given, not read from the context.
    static std::string gatherDiagnosticLog(platform::ProcessLauncher& launcher, const platform::DesktopWords& words);

    static std::string failureText(std::string_view errorDescription);
    static std::string failureText(std::string_view errorDescription, const platform::DesktopWords& words);
    // "Copied N log line(s) to clipboard."
    static std::string copiedStatus(std::size_t lineCount);
    // The pieces between line feeds that are not empty.
    static std::size_t countLines(std::string_view text);
    // UTF-8 with every ill-formed sequence (each maximal invalid subpart) replaced by U+FFFD.
    static std::string decodeLossily(std::string_view bytes);

    // The status line to write to, asked for each time: there may be none, and a rebuilt
    // window has a new one.
    using StatusLine = std::function<QLabel*()>;

    // Shows the gathering status and disables `button`; gathers on the background queue; back
    // on the main queue copies the result, reports its line count on the status line of that
    // moment and re-enables the button (if it still exists).
    static void copyDiagnosticLog(QAbstractButton* button, StatusLine statusLine);
    // Copies shellCommand() and says so. Main thread only, immediate.
    static void copyLogCommand(const StatusLine& statusLine);
    // Opens the desktop's log file in the program the desktop opens such files with; says so
    // when it cannot. False where the log is no file.
    static bool openLogFile(const StatusLine& statusLine);
    static constexpr std::string_view openFailedStatus = QT_TRANSLATE_NOOP("Diagnostics", "Could not open the log file.");
};

}  // namespace zonelet
