#pragma once
// The system's fonts: the general system font and its monospaced companion, sized in pixels so
// that text metrics match point sizes, with the weights the program names.

#include <QFont>

namespace platform {

enum class FontWeight { regular, medium, semibold, bold, heavy };

// The size of ordinary control text.
inline constexpr double systemFontSize = 13;
// The standard font of menu items and of menu-bar titles.
inline constexpr double menuFontSize = 14;

// Which family "the system font" is. A real desktop gives its own (the default); where no
// desktop gives one (the simulated desktop, the theme previews) the composition root names a
// family. An empty name, or one that is not installed, leaves the desktop's own.
// Returns whether the named family is now the system font.
bool setSystemFontFamily(const QString& family);
// The general system font at the desktop's default size, honouring the choice above.
QFont generalSystemFont();

QFont systemFont(double size, FontWeight weight = FontWeight::regular);
QFont monospacedSystemFont(double size, FontWeight weight = FontWeight::regular);
QFont menuFont();
QFont menuBarFont();

// Whether the font is the monospaced system font, and its weight as the program names it.
bool isMonospaced(const QFont& font);
FontWeight weightOf(const QFont& font);
const char* weightName(FontWeight weight);

}  // namespace platform
