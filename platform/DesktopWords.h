// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words the program's texts use for what the desktop has. The specified ones name a Mac's
// things (a menu bar, Mission Control, swipes, Terminal and its log tool); a real desktop's
// backend supplies its own, so that the texts name what exists there (a tray icon, the
// overview, switching, the log file). The program takes them from the services and never asks
// which desktop it runs on.

#include <string>
#include <string_view>

namespace platform {

struct DesktopWords {
    // The preferences' tab of the status item, and its rows.
    std::string statusItemTab;
    std::string statusItemWidth;
    std::string showNameInStatusItem;
    std::string instantSwitch;
    // The Label tab: the label while the desktops change, and the heat map's note.
    std::string transitionOpacity;
    std::string showLabelDuringTransition;
    std::string heatMapNote;
    // The Theme tab's note.
    std::string themeNote;
    // The Diagnostics tab: reading the log by hand.
    std::string manualLogHeader;
    std::string manualLogNote;
    std::string logCommand;   // one line for a terminal
    std::string runInsteadNote;  // above the command when the log could not be gathered
    std::string logFile;      // the log's file, shown and opened; empty where the log is no file

    // The specified texts, as the simulated desktop shows them.
    static const DesktopWords& specified();
    // A desktop with a tray for the status item and the program's own overview for the hot
    // corner, its log in `logFile`; in the user's language where a translation is installed.
    static DesktopWords trayDesktop(std::string_view logFile);
};

// A path as one word for a POSIX shell: in single quotes, each single quote written '\''.
std::string shellQuoted(std::string_view text);

}  // namespace platform
