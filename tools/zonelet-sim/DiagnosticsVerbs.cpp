// The Diagnostics tab's two buttons and the pasteboard they write.

#include <QPushButton>

#include "DiagnosticLog.h"
#include "PreferencesWindowController.h"
#include "Simulator.h"

namespace simtool {
namespace {

// The Diagnostics tab's button of that name while the preferences window is open.
QPushButton* openWindowButton(const char* name) {
    auto* prefs = zonelet::AppContext::current().existing<zonelet::PreferencesWindowController>();
    if (!prefs || !prefs->isOpen() || !prefs->contentView()) return nullptr;
    return prefs->contentView()->findChild<QPushButton*>(name);
}

const Verb copyLog("prefs copy-log", "prefs copy-log", [](Simulator& s, const Args& a) {
    a.expectCount(0, 0);
    s.requireLaunched("prefs copy-log");
    // The result is on the main queue: the next `wait` delivers it.
    if (auto* button = openWindowButton("copyDiagnosticLog"))
        button->click();
    else
        zonelet::DiagnosticLog::copyDiagnosticLog(nullptr, {});
});

const Verb copyCommand("prefs copy-command", "prefs copy-command", [](Simulator& s, const Args& a) {
    a.expectCount(0, 0);
    s.requireLaunched("prefs copy-command");
    if (auto* button = openWindowButton("copyLogCommand"))
        button->click();
    else
        zonelet::DiagnosticLog::copyLogCommand({});
});

const Verb expectPasteboard("expect-pasteboard", "expect-pasteboard TEXT", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1000);
    auto needle = a.text(1);
    auto text = s.world().pasteboard.string();
    if (!text) throw ExpectationFailed("expect-pasteboard: the pasteboard holds no text");
    if (text->find(needle) == std::string::npos)
        throw ExpectationFailed("expect-pasteboard: the pasteboard text does not contain \"" + needle + "\"");
});

// Takes the desktop's log tool away, or puts it back, to see how the program copes.
const Verb logTool("log-tool", "log-tool missing|present", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1);
    auto& processes = s.world().processes;
    if (a.word(1) == "missing")
        processes.uninstall(sim::SimProcessLauncher::kLogToolPath);
    else if (a.word(1) == "present")
        processes.installLogTool();
    else
        throw ScenarioError("usage: log-tool missing|present");
});

const StateField pasteboard("pasteboard", [](Simulator& s) -> nlohmann::json {
    auto text = s.world().pasteboard.string();
    if (!text) return nullptr;
    return *text;
});

}  // namespace
}  // namespace simtool
