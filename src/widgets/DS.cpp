// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DS.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "AppContext.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"

namespace zonelet {

namespace {

// Builds the fonts and the light or dark palette that widgets use. Both font makers pass a family
// through sized, which applies size and weight; sizeOf turns a font back into the same unit. The
// two directions share this DPI, with 96 standing in when there is no screen, so a size survives
// the round trip. The palette is built separately, from system colours.
double logicalDpi() {
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Pixel sizes are integers in Qt, so 12.5 would lose its fraction. At 96 DPI it is set as 12.5 *
// 72 / 96 = 9.375 points instead, which sizeOf turns back into 12.5.
QFont sized(QFont font, double size, QFont::Weight weight) {
    // Whole sizes as pixels keep metrics exact; a fractional size goes through the point size.
    if (std::floor(size) == size)
        font.setPixelSize(static_cast<int>(size));
    else
        font.setPointSizeF(size * 72.0 / logicalDpi());
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

QFont DS::systemFont(double size, QFont::Weight weight) { return sized(platform::generalSystemFont(), size, weight); }

QFont DS::monospacedSystemFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The hint steers Qt towards another fixed-pitch font if the family cannot be matched.
    font.setStyleHint(QFont::Monospace);
    return sized(font, size, weight);
}

// Qt reports a pixel size of -1 for a font set in points, so only a positive value is taken
// directly; otherwise the point size is converted.
double DS::sizeOf(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    return font.pointSizeF() * logicalDpi() / 72.0;
}

// Made afresh: the system font's family is the composition root's choice.
QFont DS::headerFont() { return systemFont(13, QFont::DemiBold); }
QFont DS::noteFont() { return systemFont(11, QFont::Normal); }

// The label is made without a parent, so it belongs to the caller until a layout or a parent
// widget takes it.
QLabel* DS::label(const std::string& text) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setFont(systemFont(13));
    // Left to detect the format itself, QLabel could take text containing tags for rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The appearance's palette -------------------------------------------------------------------

QPalette appearancePalette(bool dark) {
    // Prefers the running program's appearance service and falls back to the standard colours, so
    // a palette can be made before the context exists.
    auto color = [dark](platform::SystemColor c) {
        if (AppContext::exists() && services().appearance) return services().appearance->systemColor(c, dark);
        return platform::standardSystemColor(c, dark);
    };
    using platform::SystemColor;
    QColor window = color(SystemColor::windowBackground);
    QColor text = color(SystemColor::label);
    // Secondary text (notes, status lines) stays secondary but reads at 4.5:1 or more on every
    // card: the system's own secondary colour is too faint for small type on white.
    QColor secondary = color(SystemColor::secondaryLabel);
    // This only raises the opacity: an alpha of 0.5 becomes 0.64, while 0.8 stays as it is.
    secondary.setAlphaF(std::max(secondary.alphaF(), 0.64f));
    QColor base = color(SystemColor::textBackground);
    QColor accent = color(SystemColor::controlAccent);
    QColor button = dark ? QColor(90, 90, 92) : QColor(255, 255, 255);
    QPalette p;
    // Active and inactive windows get identical colours, so a window does not change its look when
    // it loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::PlaceholderText, secondary);
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, color(SystemColor::link));
        p.setColor(group, QPalette::Light, dark ? QColor(120, 120, 122) : QColor(255, 255, 255));
        p.setColor(group, QPalette::Midlight, dark ? QColor(80, 80, 82) : QColor(235, 235, 235));
        p.setColor(group, QPalette::Mid, dark ? QColor(60, 60, 62) : QColor(200, 200, 200));
        p.setColor(group, QPalette::Dark, dark ? QColor(30, 30, 32) : QColor(160, 160, 160));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, dark ? 160 : 80));
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
    }
    // Disabled text reuses the secondary colour after its opacity was raised. Roles not set for
    // this group, such as Highlight and Link, keep what the default palette gives them.
    QColor disabled = secondary;
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, button);
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, disabled);
    return p;
}

}  // namespace zonelet
