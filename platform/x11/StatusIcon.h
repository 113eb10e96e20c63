#pragma once
// Drawing a status item where the desktop has no menu bar: as a small square tray icon, and
// as a button in a bar of its own. Everything comes from what the program set on the item:
// title, colours, image.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <string_view>

#include "platform/StatusBar.h"

namespace platform::x11 {

// What a square icon shows of a title: the number of a numbered one ("Desktop 3" -> "3": one
// word and a number of up to two digits), else its first character, upper-cased ("mail" ->
// "M"); empty for an empty title.
QString statusGlyph(std::string_view title);

// The item's full title without surrounding blanks, or the application's name when it has none.
QString statusToolTip(const StatusItem& item);

// The tray icon, `size` pixels square: a rounded square in the button's background colour (a
// ring in the text colour when it has none) holding the glyph in the title's colour; or the
// button's image, tinted with `text` when it is a template. `text` is the colour of a title
// that carries none.
QImage paintStatusIcon(const StatusItem& item, int size, const QColor& text);

// The item's button as a menu bar draws it, in `face` (the background with its corner
// radius, then the image or the title, centred).
void paintStatusButton(QPainter& painter, const QRectF& face, const StatusItem& item, const QColor& text);

// The width a bar gives the item: its length in points, `thickness` for a square item, the
// width of its image or title plus padding for a variable one.
double statusItemWidth(const StatusItem& item, double thickness);

}  // namespace platform::x11
