// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPalette>
#include <string>

class QLabel;

namespace zonelet {

// Fonts sized in points (one point is one device-independent pixel).
struct DS {
    // System font, 13 points, semibold: section headers.
    static QFont headerFont();
    // System font, 11 points, regular: notes and status lines.
    static QFont noteFont();

    static QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
    static QFont monospacedSystemFont(double size, QFont::Weight weight = QFont::Normal);
    // The size of a font in points, however it was specified.
    static double sizeOf(const QFont& font);

    // A plain one-line label in the system font at 13 points.
    static QLabel* label(const std::string& text);
};

// The palette of the dark or the light appearance, from the system colours.
QPalette appearancePalette(bool dark);

}  // namespace zonelet
