// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The overview of the desktops: a panel with one tile per desktop, in rows. A tile carries the
// desktop's number and name on a band in its colour, and below it the titles of the windows on
// that desktop over the fill its label has (the heat tint, with the label's rim). The current
// desktop wears a ring; the highlighted one (pointer or arrows) an accent ring. A click or
// Enter chooses the highlighted tile; Escape dismisses.

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "SpaceManager.h"

namespace zonelet {

struct OverviewTile {
    SpaceInfo space;
    int number = 0;  // the desktop's number on its display
    std::string name;
    QColor band, bandText;  // the desktop's own colours
    QColor fill, fillText;  // the label's heat fill and its text colour
    double heat = 0;
    QColor rim;  // the heat rim, its alpha the heat
    std::vector<std::string> titles;
    bool current = false;
};

class OverviewView : public QWidget {
public:
    static constexpr int tileWidth = 240;
    static constexpr int tileHeight = 150;
    static constexpr int minimumTileWidth = 120;
    static constexpr int gap = 16;
    static constexpr int margin = 20;
    static constexpr int headerHeight = 34;
    static constexpr int bandHeight = 40;
    static constexpr double cornerRadius = 10;
    // The share of the screen the panel may take at most.
    static constexpr double screenShare = 0.9;
    // The panel's texts, in English; shown translated (context "Overview"). The title is also
    // the window's.
    static constexpr const char* title = QT_TRANSLATE_NOOP("Overview", "Desktops");
    static constexpr const char* hint = QT_TRANSLATE_NOOP("Overview", "Arrows move \u00b7 Enter switches \u00b7 Esc closes");
    static constexpr const char* noWindows = QT_TRANSLATE_NOOP("Overview", "No windows");

    explicit OverviewView(QWidget* parent = nullptr);

    // What to show: the tiles, the appearance, the highlighted tile (the current one when none).
    void setContent(std::vector<OverviewTile> tiles, bool dark);
    const std::vector<OverviewTile>& tiles() const { return tiles_; }
    bool isDark() const { return dark_; }

    // The layout for a screen of that size: columns, tile size and the panel's size.
    struct Layout {
        int columns = 1, rows = 1;
        QSize tile, panel;
    };
    static Layout layoutFor(int count, QSize screen);
    // Lays the tiles out for that screen and takes the panel's size.
    void fitTo(QSize screen);
    const Layout& layout() const { return layout_; }
    QRect tileRect(int index) const;
    // The tile under a point of the view, or -1.
    int tileAt(QPoint point) const;

    int highlighted() const { return highlighted_; }
    void setHighlighted(int index);
    // Moves the highlight as an arrow key does (dx columns, dy rows), kept inside the tiles.
    void moveHighlight(int dx, int dy);

    // Set by the owner.
    std::function<void(int index)> onChoose;
    std::function<void()> onDismiss;
    // Told when the view stops showing, however it was closed (a click outside a popup too).
    std::function<void()> onHidden;
    // Shown as a window the window manager gives the keyboard, not as a popup: it is dismissed
    // when another window gets the keyboard (a click elsewhere), as a popup would be.
    bool dismissedWhenDeactivated = false;

    // The lines a tile's body shows for its titles within `lines` lines: the titles, the last
    // line saying how many more there are when they do not all fit.
    static std::vector<std::string> bodyLines(const std::vector<std::string>& titles, int lines);
    // The font a tile's name is drawn in, for a band `band` pixels high and `width` wide: the
    // band's own size, smaller (down to three quarters of it) while the name does not fit; a
    // name too long even then is elided at the smallest.
    static QFont nameFont(const std::string& name, int band, int width);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void paintTile(class QPainter& p, const OverviewTile& tile, const QRect& r, bool highlighted) const;

    std::vector<OverviewTile> tiles_;
    bool dark_ = false;
    Layout layout_;
    int highlighted_ = -1;
};

}  // namespace zonelet
