// The status item on an X11 desktop, checked on Qt's offscreen platform (which has no tray):
// what the tray icon shows of the item, and the bar of its own that holds it while no tray
// runs. The tray itself on a real X server: X11ContractTest.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/StatusBar.h"
#include "platform/qt/QtMenuPresenter.h"
#include "platform/x11/X11Geometry.h"
#include "platform/x11/StatusIcon.h"
#include "platform/x11/X11StatusBar.h"

namespace {

using platform::StatusItem;
using namespace platform::x11;

class FixedAppearance : public platform::Appearance {
public:
    bool dark = false;
    bool isDark() const override { return dark; }
    QColor systemColor(platform::SystemColor c, bool d) const override { return platform::standardSystemColor(c, d); }
};

bool near(QColor a, QColor b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels at least half covered, close to `color`.
int count(const QImage& image, QColor color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (c.alpha() >= 128 && near(c, color)) ++n;
        }
    return n;
}

// A 2 x 2 grid of black squares, as the program's names-off icon.
QImage gridImage() {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (QPointF o : {QPointF(0, 0), QPointF(8.75, 0), QPointF(0, 8.75), QPointF(8.75, 8.75)})
        p.fillRect(QRectF(o, QSizeF(7.25, 7.25)), Qt::black);
    return image;
}

void nameMode(StatusItem& item, const std::string& name, std::optional<QColor> background, QColor text) {
    auto* b = item.button();
    b->setWantsLayer(true);
    b->setImage(std::nullopt);
    b->setLayerBackgroundColor(background);
    b->setLayerCornerRadius(3);
    b->setAttributedTitle({" " + name + " ", text});
}

TEST(StatusIcon, GlyphIsTheNumberOrTheFirstCharacter) {
    struct Case {
        const char* title;
        const char* glyph;
    };
    const Case cases[] = {
        {" Desktop 3 ", "3"},   {"Desktop 12", "12"}, {"7", "7"},           {" mail ", "M"},
        {"Écrire", "É"},        {"Project 2026", "P"}, {"Room 4 B", "R"},   {"Desktops", "D"},
        {"😀 Fun", "😀"},       {"", ""},              {"   ", ""},         {"日本語", "日"},
    };
    for (const auto& c : cases) EXPECT_EQ(statusGlyph(c.title), QString::fromUtf8(c.glyph)) << c.title;
}

TEST(StatusIcon, ToolTipIsTheWholeTitleOrTheApplicationsName) {
    StatusItem item(StatusItem::variableLength);
    nameMode(item, "Mail and Calendar", QColor(255, 181, 194), Qt::black);
    EXPECT_EQ(statusToolTip(item), "Mail and Calendar");
    item.button()->setAttributedTitle({});
    EXPECT_EQ(statusToolTip(item), QGuiApplication::applicationDisplayName());
}

TEST(StatusIcon, NameModePaintsARoundedSquareInTheDesktopsColours) {
    StatusItem item(StatusItem::variableLength);
    const QColor pink(255, 181, 194);
    nameMode(item, "Desktop 2", pink, Qt::black);
    for (int size : {16, 22, 48}) {
        QImage icon = paintStatusIcon(item, size, Qt::white);
        ASSERT_EQ(icon.size(), QSize(size, size));
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << "rounded corner, size " << size;
        EXPECT_TRUE(near(icon.pixelColor(2, size / 2), pink, 2)) << size;
        // The glyph in the title's colour, not the fallback's.
        EXPECT_GT(count(icon, Qt::black), size / 2) << size;
        EXPECT_EQ(count(icon, Qt::white), 0) << size;
    }
}

TEST(StatusIcon, ForegroundModeRingsTheGlyphInItsColour) {
    StatusItem item(StatusItem::variableLength);
    const QColor blue(40, 90, 230);
    nameMode(item, "Mail", std::nullopt, blue);
    QImage icon = paintStatusIcon(item, 22, Qt::white);
    EXPECT_TRUE(near(icon.pixelColor(1, 11), blue)) << "ring";
    EXPECT_EQ(icon.pixelColor(4, 11).alpha(), 0) << "no fill inside the ring";
    EXPECT_GT(count(icon, blue), 40);
    EXPECT_EQ(count(icon, Qt::white), 0);
}

TEST(StatusIcon, IconModeTintsTheTemplateImage) {
    StatusItem item(StatusItem::squareLength);
    auto* b = item.button();
    b->setAttributedTitle({});
    b->setImage(gridImage());
    b->setImageIsTemplate(true);
    const QColor ink(220, 220, 225);
    QImage icon = paintStatusIcon(item, 22, ink);
    // One square of the grid in each quarter, in the tint; nothing black is left.
    for (QPoint q : {QPoint(7, 7), QPoint(15, 7), QPoint(7, 15), QPoint(15, 15)})
        EXPECT_TRUE(near(icon.pixelColor(q), ink, 10)) << q.x() << "," << q.y();
    EXPECT_EQ(count(icon, Qt::black), 0);
    EXPECT_EQ(icon.pixelColor(1, 1).alpha(), 0);
}

TEST(StatusIcon, ItemWidthFollowsItsLength) {
    StatusItem item(StatusItem::variableLength);
    nameMode(item, "Desktop 1", QColor(255, 181, 194), Qt::black);
    double text = QFontMetricsF(platform::menuBarFont()).horizontalAdvance(" Desktop 1 ");
    EXPECT_DOUBLE_EQ(statusItemWidth(item, 24), std::ceil(text) + 8);
    item.setLength(140);
    EXPECT_DOUBLE_EQ(statusItemWidth(item, 24), 140);
    item.setLength(StatusItem::squareLength);
    EXPECT_DOUBLE_EQ(statusItemWidth(item, 24), 24);
}

class X11StatusBarTest : public ::testing::Test {
protected:
    FixedAppearance appearance;
    // No bus: the item is never a StatusNotifierItem here (StatusNotifierTest has those).
    X11StatusBar bar{appearance, std::make_unique<platform::qt::QtMenuPresenter>(appearance), nullptr, std::nullopt};

    static platform::Menu& addMenu(StatusItem& item) {
        auto menu = std::make_unique<platform::Menu>();
        menu->addItem(std::make_unique<platform::MenuItem>("Quit Zonelet", [] {}, "q"));
        item.setMenu(std::move(menu));
        return *item.menu();
    }
};

TEST_F(X11StatusBarTest, WithoutATrayTheItemHasABarAtTheTopRight) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    auto& item = bar.statusItem(StatusItem::variableLength);
    nameMode(item, "Desktop 1", QColor(255, 181, 194), Qt::black);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(bar.placeOf(item), X11StatusBar::Place::bar);
    QWidget* window = bar.barWindow(item);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(bar.trayIcon(item)->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect g = window->geometry();
    EXPECT_EQ(g.width(), static_cast<int>(std::ceil(statusItemWidth(item, 24))));
    EXPECT_EQ(g.height(), 24);
    EXPECT_EQ(g.right(), area.right());
    EXPECT_EQ(g.top(), area.top());

    // A longer title widens the bar; it keeps to the right edge.
    nameMode(item, "A much longer desktop name", QColor(255, 181, 194), Qt::black);
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(window->geometry().width(), g.width());
    EXPECT_EQ(window->geometry().right(), area.right());

    // The bar draws the button: its background colour fills the face.
    QImage picture = window->grab().toImage();
    EXPECT_TRUE(near(picture.pixelColor(picture.width() / 2, 3), QColor(255, 181, 194), 2));
    EXPECT_GT(count(picture, Qt::black), 20);
}

TEST_F(X11StatusBarTest, TrayIconCarriesTheItemsPictureAndName) {
    auto& item = bar.statusItem(StatusItem::variableLength);
    nameMode(item, "Mail", QColor(40, 90, 230), Qt::white);
    QCoreApplication::sendPostedEvents();
    auto* icon = bar.trayIcon(item);
    EXPECT_EQ(icon->toolTip(), "Mail");
    QImage picture = icon->icon().pixmap(22, 22).toImage();
    EXPECT_TRUE(near(picture.pixelColor(2, 11), QColor(40, 90, 230), 2));
    EXPECT_GT(count(picture, Qt::white), 10);
}

// A title, colours and width set one after the other at every desktop switch: the icon is
// replaced only when what it shows changes, and it draws itself at the size a tray asks for
// (an icon of ready pictures per switch kept piling up in Qt's pixmap cache).
TEST_F(X11StatusBarTest, TheTrayIconIsReplacedOnlyWhenItsLookChangesAndDrawsAtAnySize) {
    auto& item = bar.statusItem(StatusItem::variableLength);
    auto* tray = bar.trayIcon(item);
    const QColor pink(255, 181, 194), blue(40, 90, 230);
    nameMode(item, "Desktop 1", pink, Qt::black);
    QCoreApplication::sendPostedEvents();
    const qint64 first = tray->icon().cacheKey();
    const QColor text = appearance.systemColor(platform::SystemColor::label, false);
    for (int side : {16, 22, 37, 64}) {
        QImage drawn = tray->icon().pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(drawn, paintStatusIcon(item, side, text)) << side;
    }
    EXPECT_TRUE(tray->icon().availableSizes().contains(QSize(22, 22)));

    // The same look again, as a switch to the same desktop sets it: the same icon.
    nameMode(item, "Desktop 1", pink, Qt::black);
    item.setLength(StatusItem::variableLength);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(tray->icon().cacheKey(), first);
    // Another desktop: another icon, with its own picture.
    nameMode(item, "Desktop 2", blue, Qt::white);
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(tray->icon().cacheKey(), first);
    EXPECT_TRUE(near(tray->icon().pixmap(22, 22).toImage().pixelColor(2, 11), blue, 2));
    EXPECT_EQ(tray->toolTip(), "Desktop 2");
}

TEST_F(X11StatusBarTest, AClickOpensTheMenuUnderTheBarAndASecondClosesIt) {
    auto& item = bar.statusItem(StatusItem::variableLength);
    nameMode(item, "Desktop 1", QColor(255, 181, 194), Qt::black);
    auto& menu = addMenu(item);
    QCoreApplication::sendPostedEvents();
    bar.click(item);
    ASSERT_TRUE(menu.isTracking());
    auto frame = bar.presenter()->frame(menu);
    ASSERT_TRUE(frame);
    platform::Rect under = toGlobal(bar.barWindow(item)->geometry(), primaryScreenGeometry());
    EXPECT_DOUBLE_EQ(frame->maxY(), under.minY());
    EXPECT_LE(frame->maxX(), under.maxX() + 1);
    bar.click(item);
    EXPECT_FALSE(menu.isTracking());
    // An item without a menu does nothing on a click.
    auto& plain = bar.statusItem(StatusItem::variableLength);
    bar.click(plain);
    EXPECT_FALSE(menu.isTracking());
}

TEST_F(X11StatusBarTest, BarsOfSeveralItemsLineUpLeftwards) {
    auto& first = bar.statusItem(40);
    auto& second = bar.statusItem(60);
    QCoreApplication::sendPostedEvents();
    QRect a = bar.barWindow(first)->geometry(), b = bar.barWindow(second)->geometry();
    EXPECT_EQ(a.width(), 40);
    EXPECT_EQ(b.width(), 60);
    EXPECT_EQ(b.right() + 1, a.left());
}

}  // namespace
