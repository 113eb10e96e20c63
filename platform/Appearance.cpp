/*
 * Holds a fixed light and dark value for each system colour and turns an appearance's colours into
 * a Qt palette. The palette asks the appearance it is given, not the table here, so an
 * implementation that answers with other colours changes the palette too.
 */
#include "platform/Appearance.h"

namespace platform {

QColor standardSystemColor(SystemColor color, bool dark) {
    switch (color) {
        case SystemColor::controlAccent: return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
        // The fourth number is alpha: 217 of 255 is about 85% opaque, so text blends with whatever
        // lies beneath it.
        case SystemColor::label: return dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
        case SystemColor::secondaryLabel: return dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
        case SystemColor::separator: return dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
        case SystemColor::textBackground: return dark ? QColor(30, 30, 30) : QColor(255, 255, 255);
        case SystemColor::windowBackground: return dark ? QColor(50, 50, 50) : QColor(236, 236, 236);
        case SystemColor::link: return dark ? QColor(65, 156, 255) : QColor(9, 79, 209);
    }
    // Reached only with a value outside the enumeration; the result is an invalid QColor.
    return {};
}

QPalette appearancePalette(const Appearance& appearance, bool dark) {
    // Passes `dark` on instead of asking isDark(), so a palette can be built for the mode not
    // currently in force.
    auto color = [&](SystemColor c) { return appearance.systemColor(c, dark); };
    QPalette p;
    // The groups get identical colours, so disabled controls are not dimmed by this palette.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, color(SystemColor::windowBackground));
        p.setColor(group, QPalette::WindowText, color(SystemColor::label));
        p.setColor(group, QPalette::Text, color(SystemColor::label));
        p.setColor(group, QPalette::ButtonText, color(SystemColor::label));
        p.setColor(group, QPalette::Base, color(SystemColor::textBackground));
        p.setColor(group, QPalette::Button, color(SystemColor::windowBackground));
        p.setColor(group, QPalette::PlaceholderText, color(SystemColor::secondaryLabel));
        p.setColor(group, QPalette::Highlight, color(SystemColor::controlAccent));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Mid, color(SystemColor::separator));
        p.setColor(group, QPalette::Link, color(SystemColor::link));
    }
    return p;
}

}  // namespace platform
