/*
 * Builds sized and weighted fonts from the desktop's own general and fixed-pitch fonts. A single
 * process-wide family choice, when set, replaces the family of the general font; it is read again
 * on each call, so fonts already handed out keep the family they had. The monospaced font ignores
 * that choice. One weight table serves both setting and reading, so a weight applied here reads
 * back unchanged.
 */
#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <cmath>
#include <utility>

namespace platform {

namespace {
constexpr std::pair<FontWeight, QFont::Weight> kWeights[] = {
    {FontWeight::regular, QFont::Normal},  {FontWeight::medium, QFont::Medium},
    {FontWeight::semibold, QFont::DemiBold}, {FontWeight::bold, QFont::Bold},
    {FontWeight::heavy, QFont::ExtraBold},
};

QFont sized(QFont font, double size, FontWeight weight) {
    // Pixel sizes are whole numbers, so a fractional size is rounded: 12.5 becomes 13.
    font.setPixelSize(static_cast<int>(std::lround(size)));
    for (auto [w, q] : kWeights)
        if (w == weight) font.setWeight(q);
    return font;
}
}  // namespace

namespace {
// Set once by the composition root before any window is built; empty means the desktop's own.
QString& chosenFamily() {
    static QString family;
    return family;
}
}  // namespace

bool setSystemFontFamily(const QString& family) {
    bool installed = !family.isEmpty() && QFontDatabase::hasFamily(family);
    // A name that is empty or not installed also clears an earlier choice.
    chosenFamily() = installed ? family : QString();
    return installed;
}

QFont generalSystemFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!chosenFamily().isEmpty()) font.setFamilies(QStringList{chosenFamily()});
    return font;
}

QFont systemFont(double size, FontWeight weight) { return sized(generalSystemFont(), size, weight); }

QFont monospacedSystemFont(double size, FontWeight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return sized(font, size, weight);
}

QFont menuFont() { return systemFont(menuFontSize); }
QFont menuBarFont() { return systemFont(menuFontSize); }

bool isMonospaced(const QFont& font) {
    // The first test sees only what was requested; QFontInfo reports on the font actually matched.
    return font.fixedPitch() || QFontInfo(font).fixedPitch();
}

FontWeight weightOf(const QFont& font) {
    for (auto [w, q] : kWeights)
        if (font.weight() == q) return w;
    // A weight outside the table is judged by its side of Normal: Black gives semibold, Light
    // gives regular.
    return font.weight() > QFont::Normal ? FontWeight::semibold : FontWeight::regular;
}

const char* weightName(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return "regular";
        case FontWeight::medium: return "medium";
        case FontWeight::semibold: return "semibold";
        case FontWeight::bold: return "bold";
        case FontWeight::heavy: return "heavy";
    }
    return "regular";
}

}  // namespace platform
