#pragma once
// The command-line mode "--render-theme-previews DIR": pictures of the preferences window and of
// the dropdown menu for every theme, written as PNG files, one line printed per file.

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "Theme.h"

namespace zonelet {

class ThemePreviewRenderer {
public:
    ThemePreviewRenderer() = delete;

    static constexpr std::string_view argument = "--render-theme-previews";

    // Nothing when the mode was not asked for (start-up goes on); otherwise the exit status of
    // the finished run.
    static std::optional<int> runIfRequested(const std::vector<std::string>& arguments);
    // The dropdown's mock-up for a theme; a null image when there are no ordinary desktops.
    static QImage renderMenuMock(const AppTheme& theme);
};

}  // namespace zonelet
