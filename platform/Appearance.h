#pragma once

#include <QColor>
#include <QPalette>

namespace platform {

enum class SystemColor {
    controlAccent,
    label,
    secondaryLabel,
    separator,
    textBackground,
    windowBackground,
    link,
};

// The system's light or dark appearance and the colours it gives controls in each. A switch is
// announced on the distributed centre as "AppleInterfaceThemeChangedNotification".
class Appearance {
public:
    virtual ~Appearance() = default;
    virtual bool isDark() const = 0;
    virtual QColor systemColor(SystemColor color, bool dark) const = 0;
    QColor systemColor(SystemColor color) const { return systemColor(color, isDark()); }
};

// The system colours as a well-made desktop shows them; the simulated and the Qt appearance
// both use this table.
QColor standardSystemColor(SystemColor color, bool dark);

// A widget tree drawn in the dark or light appearance: window text is the label colour,
// placeholder text the secondary label colour, highlight the accent, mid the separator.
QPalette appearancePalette(const Appearance& appearance, bool dark);

}  // namespace platform
