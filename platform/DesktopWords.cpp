// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesktopWords.h"
#include "platform/Translation.h"

namespace platform {

// Supplies the desktop-dependent wording in two sets: fixed English texts shared by reference, and
// tray texts built afresh by each call and passed through the translation lookup. The tray set
// also depends on the log path, which goes through the shell quoting below before it becomes part
// of a command the user can paste.
const DesktopWords& DesktopWords::specified() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The initializers must follow the order of the struct's fields, and a text field left out
    // would silently be empty.
    static const DesktopWords words{
        .statusItemTab = "Menu Bar",
        .statusItemWidth = "Menu Bar Width:",
        .showNameInStatusItem = "Show desktop name in menu bar",
        .instantSwitch = "Instant switch (no swipe animation)",
        .transitionOpacity = "Swipe Opacity:",
        .showLabelDuringTransition = "Show desktop label during swipe transitions",
        .heatMapNote = "The desktop you last clicked or typed on glows hottest, so Mission Control shows you at a "
                       "glance where you came from. Swiping past a desktop doesn't warm it. The same colors tint the "
                       "dots in the menu bar dropdown.",
        .themeNote = "Themes restyle this window and the desktop dropdown menu. Desktop labels keep their Heat Colors "
                     "palette and the menu bar keeps its Colors-tab colors \u2014 themes leave those alone.",
        .manualLogHeader = "Manual log gathering",
        .manualLogNote = "Or run this in Terminal and paste the output:",
        .logCommand = "log show --predicate 'process == \"Zonelet\"' --last 10m --style compact",
        .runInsteadNote = "Run this in Terminal instead:",
        .logFile = {},
    };
    return words;
}

// The result owns its strings, so it may outlive the buffer behind logFile, and its wording stays
// as translated at the time of the call. An empty logFile means there is no log file: the note
// then says so, and logCommand and logFile are both empty.
DesktopWords DesktopWords::trayDesktop(std::string_view logFile) {
    return DesktopWords{
        .statusItemTab = platform::translated("Preferences", "Tray Icon"),
        .statusItemWidth = platform::translated("Preferences", "Width Without a Tray:"),
        .showNameInStatusItem = platform::translated("Preferences", "Show desktop name on the tray icon"),
        .instantSwitch = platform::translated("Preferences", "Instant switch (no stepping through the desktops between)"),
        .transitionOpacity = platform::translated("Preferences", "Opacity While Switching:"),
        .showLabelDuringTransition = platform::translated("Preferences", "Show desktop label while switching desktops"),
        .heatMapNote = platform::translated(
            "Preferences",
            "The desktop you last clicked or typed on glows hottest, so the overview shows you at a glance where you "
            "came from. Switching past a desktop doesn't warm it. The same colors tint the dots in the tray icon's "
            "menu."),
        .themeNote = platform::translated(
            "Preferences",
            "Themes restyle this window and the tray icon's menu. Desktop labels keep their Heat Colors palette and "
            "the tray icon keeps its Colors-tab colors \u2014 themes leave those alone."),
        .manualLogHeader = platform::translated("Preferences", "The log file"),
        .manualLogNote =
            logFile.empty()
                ? platform::translated("Preferences",
                                       "Zonelet keeps no log file here: it has no home directory to keep one in.")
                : platform::translated("Preferences", "Zonelet writes its log to the file below. To read its latest "
                                                      "lines in a terminal, run:"),
        .logCommand = logFile.empty() ? std::string() : "tail -n 200 " + shellQuoted(logFile),
        .runInsteadNote = platform::translated("Diagnostics", "Read the log file in a terminal instead:"),
        .logFile = std::string(logFile),
    };
}

// Inside single quotes a POSIX shell takes spaces, $ and backslashes literally, so the single
// quote is the one character that needs care. Empty text gives '', still one word.
std::string shellQuoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        // Closes the quoted part, adds an escaped quote and opens a new part: a'b becomes
        // 'a'\''b', which the shell joins back into one word.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace platform
