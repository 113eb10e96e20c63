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

QFont systemFont(double size, FontWeight weight = FontWeight::regular);
QFont monospacedSystemFont(double size, FontWeight weight = FontWeight::regular);
QFont menuFont();
QFont menuBarFont();

// Whether the font is the monospaced system font, and its weight as the program names it.
bool isMonospaced(const QFont& font);
FontWeight weightOf(const QFont& font);
const char* weightName(FontWeight weight);

}  // namespace platform
