// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tabs of the preferences window, in the order the window shows them. Each tab is built by
// the function of its own file in this folder.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include <QtGlobal>

#include "platform/DesktopWords.h"

class QWidget;

namespace zonelet {

class PreferencesWindowController;

enum class PreferencesTab { label, colors, menuBar, theme, diagnostics, about };

// Each tab's view, its controls bound to their settings, built afresh for the window given.
QWidget* buildLabelTab(PreferencesWindowController& window);
QWidget* buildColorsTab(PreferencesWindowController& window);
QWidget* buildMenuBarTab(PreferencesWindowController& window);
QWidget* buildThemeTab(PreferencesWindowController& window);
QWidget* buildDiagnosticsTab(PreferencesWindowController& window);
QWidget* buildAboutTab(PreferencesWindowController& window);

struct PreferencesTabInfo {
    PreferencesTab tab;
    std::string_view identifier;   // the view's object name
    std::string_view title;        // the tab's title in the window, in English (shown translated)
    std::string_view pictureName;  // the tab's part of a preview picture's file name
    QWidget* (*build)(PreferencesWindowController&);
    // The desktop's own word for the tab's title, where it has one.
    std::string platform::DesktopWords::*desktopTitle = nullptr;
};

inline constexpr PreferencesTabInfo preferencesTabs[] = {
    {PreferencesTab::label, "sign", QT_TRANSLATE_NOOP("Preferences", "Label"), "label", &buildLabelTab},
    {PreferencesTab::colors, "colors", QT_TRANSLATE_NOOP("Preferences", "Colors"), "colors", &buildColorsTab},
    {PreferencesTab::menuBar, "menubar", QT_TRANSLATE_NOOP("Preferences", "Menu Bar"), "menubar", &buildMenuBarTab, &platform::DesktopWords::statusItemTab},
    {PreferencesTab::theme, "theme", QT_TRANSLATE_NOOP("Preferences", "Theme"), "theme", &buildThemeTab},
    {PreferencesTab::diagnostics, "diagnostics", QT_TRANSLATE_NOOP("Preferences", "Diagnostics"), "diagnostics", &buildDiagnosticsTab},
    {PreferencesTab::about, "about", QT_TRANSLATE_NOOP("Preferences", "About"), "about", &buildAboutTab},
};
inline constexpr std::size_t preferencesTabCount = std::size(preferencesTabs);

// The title the window shows: the desktop's word for it, else the tab's own.
std::string tabTitle(const PreferencesTabInfo& tab);

// A tab's place in the window (its index among the tab buttons and the tab view's pages).
constexpr int tabIndex(PreferencesTab tab) { return static_cast<int>(tab); }
constexpr const PreferencesTabInfo& tabInfo(PreferencesTab tab) {
    return preferencesTabs[static_cast<std::size_t>(tab)];
}

static_assert([] {
    for (std::size_t i = 0; i < preferencesTabCount; ++i)
        if (tabIndex(preferencesTabs[i].tab) != static_cast<int>(i)) return false;
    return true;
}(), "every tab stands at its own index");

}  // namespace zonelet
