// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content of a desktop label's window: the panel, its heat tint and the desktop's name.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/NotificationCenter.h"
#include "platform/Window.h"

namespace zonelet {

class SignView;

// The text field of a sign: its text, font and colour. The sign view draws it.
class SignLabel {
public:
    explicit SignLabel(SignView& owner) : owner_(owner) {}
    const std::string& stringValue() const { return text_; }
    void setStringValue(std::string text);
    const QFont& font() const { return font_; }
    void setFont(QFont font);
    QColor textColor() const { return color_; }
    void setTextColor(QColor color);

private:
    SignView& owner_;
    std::string text_;
    QFont font_;
    QColor color_ = Qt::white;
};

// The content of a sign window: a rounded panel filled between the heat palette's cold and hot
// colours by `heat`, with a rim that grows with it, and the name in heavy type, black or white
// by the fill's luminance, cut off at its end inside 40-point margins. The sign is drawn once for
// what it shows (text, font, colours, rim, size, pixel ratio) into a picture that every paint,
// the window's shape and the Wayland surfaces take; it is drawn again only when one of those
// changes, and not before it is next shown. A change of look repaints the view only while it
// is on screen; a hidden one repaints when its picture is next asked for (as a host does before
// it shows the window again), so the looks it passes through while hidden cost nothing.
class SignView : public QWidget, public platform::PicturedContent {
public:
    static constexpr double cornerRadius = 40;
    static constexpr double horizontalMargin = 40;
    static constexpr double noBorderUpTo = 0.05;
    static constexpr double minimumBorder = 2;
    static constexpr double borderPerHeat = 4;
    static constexpr double blackTextAbove = 0.6;

    explicit SignView(const std::string& text);

    SignLabel label;
    double heat = 0;

    // Recomputes fill, border and text colour from `heat` and the current heat palette.
    void applyHeat();
    // PreferencesStoreDidChange: the font from the text size, then the colours.
    void prefsChanged();

    QColor fillColor() const { return fill_; }
    double borderWidth() const { return borderWidth_; }
    QColor borderColor() const { return borderColor_; }
    // Where the label sits in the view and the text it shows after truncation.
    QRectF labelRect() const;
    QString displayedText() const;

    // The system font at the sign text size, heavy.
    static QFont signFont();
    static QColor blend(const QColor& a, const QColor& b, double t);
    static double luminance(const QColor& c);
    // Black on a fill lighter than 0.6, white otherwise.
    static QColor textColorFor(const QColor& fill);

    // The current look's picture; a window that shows an older one is painted again.
    QImage picture() override;
    // How many times this view has drawn its picture (and so its text).
    int pictureDraws() const { return pictureDraws_; }
    // Something the picture is drawn from changed.
    void lookChanged();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Everything the picture is drawn from: an equal look draws an equal picture.
    struct Look {
        std::string text;
        QFont font;
        QColor textColor, fill, borderColor;
        double borderWidth;
        QSize size;
        qreal scale;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    void draw(QPainter& p) const;
    // The picture of the current look, drawn now if the look changed.
    const QImage& currentPicture();
    // Whether the view's window is on screen now (mapped and exposed).
    bool onScreen() const;

    std::optional<Look> drawnLook_;
    // The look of the picture the last paint put into the window.
    std::optional<Look> paintedLook_;
    QImage picture_;
    int pictureDraws_ = 0;
    QColor fill_;
    double borderWidth_ = 0;
    QColor borderColor_;
    platform::Observation prefsObservation_;
};

}  // namespace zonelet
