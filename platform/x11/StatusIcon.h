#pragma once
// Drawing a status item where the desktop has no menu bar: as a small square tray icon, and
// as a button in a bar of its own. Everything comes from what the program set on the item:
// title, colours, image.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QString>
#include <optional>
#include <string_view>

#include "platform/StatusBar.h"

namespace platform::x11 {

// What a square icon shows of a title: the number of a numbered one ("Desktop 3" -> "3": one
// word and a number of up to two digits), else its first character, upper-cased ("mail" ->
// "M"); empty for an empty title.
QString statusGlyph(std::string_view title);

// The item's full title without surrounding blanks, or the application's name when it has none.
QString statusToolTip(const StatusItem& item);

// What the tray icon shows of an item, all of it: equal looks draw equal icons at every size.
struct StatusIconLook {
    std::optional<QImage> image;  // the button's image, tinted when it is a template
    QString glyph;
    QColor ink;                         // the glyph's and the ring's colour
    std::optional<QColor> background;   // the rounded square's, if filled
    bool operator==(const StatusIconLook&) const = default;
};
// `text` is the colour of a title that carries none.
StatusIconLook statusIconLook(const StatusItem& item, const QColor& text);

// The tray icon, `size` pixels square: a rounded square in the button's background colour (a
// ring in the ink when it has none) holding the glyph in the title's colour; or the button's
// image.
QImage paintStatusIcon(const StatusIconLook& look, int size);
inline QImage paintStatusIcon(const StatusItem& item, int size, const QColor& text) {
    return paintStatusIcon(statusIconLook(item, text), size);
}

// An icon that draws the look at whatever size it is asked for, when it is asked (a tray wants
// one size), and keeps what it drew for the icon's life. Unlike an icon of ready pictures it
// puts nothing into Qt's process-wide pixmap cache, which would otherwise keep every past
// icon's pictures (one per desktop switch) until it is full.
QIcon statusIcon(const StatusIconLook& look);
// The sizes such an icon offers to a tray that takes pictures (StatusNotifier).
inline constexpr int statusIconSizes[] = {16, 22, 24, 32, 48, 64};

// The item's button as a menu bar draws it, in `face` (the background with its corner
// radius, then the image or the title, centred).
void paintStatusButton(QPainter& painter, const QRectF& face, const StatusItem& item, const QColor& text);

// The width a bar gives the item: its length in points, `thickness` for a square item, the
// width of its image or title plus padding for a variable one.
double statusItemWidth(const StatusItem& item, double thickness);

}  // namespace platform::x11
