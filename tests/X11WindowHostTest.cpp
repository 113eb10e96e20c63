// The X11 backend's program windows, checked on Qt's offscreen platform: the Qt window each
// one becomes, the Spaces it is kept on, when it is mapped, and its opacity and shape with and
// without a compositing manager. The same windows on a real X server: X11ContractTest.

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "platform/Window.h"
#include "platform/x11/X11Geometry.h"
#include "platform/x11/X11WindowHost.h"

namespace {

using platform::Rect;
using platform::Window;
using platform::x11::X11WindowHost;
namespace collection = platform::collection;
namespace stylemask = platform::stylemask;

// A panel with rounded corners, as a label's content paints itself.
class RoundedPanel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 40, 40);
        p.fillPath(path, QColor(230, 90, 40));
    }
};

// The same panel kept as a picture, counting how often it is painted and drawn.
class PicturedPanel : public QWidget, public platform::PicturedContent {
public:
    QImage picture() override {
        if (picture_.size() != size()) {
            picture_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
            picture_.fill(Qt::transparent);
            QPainter p(&picture_);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 40, 40);
            p.fillPath(path, QColor(230, 90, 40));
            ++draws;
        }
        return picture_;
    }
    int draws = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).drawImage(0, 0, picture());
    }

private:
    QImage picture_;
};

class X11WindowHostTest : public ::testing::Test {
protected:
    std::optional<std::uint64_t> current = 11;
    bool compositor = true;
    X11WindowHost host{{[this] { return current; }, [this] { return compositor; }}};

    std::shared_ptr<Window> label(Rect frame = {100, 100, 400, 200}) {
        auto w = std::make_shared<Window>(&host, frame, stylemask::borderless);
        w->setOpaque(false);
        w->setBackgroundColor(Qt::transparent);
        w->setIgnoresMouseEvents(true);
        w->setLevel(platform::windowlevel::floating);
        w->setContentView(new RoundedPanel);
        return w;
    }
    QWidget* native(const Window& w) const { return host.nativeWindow(w.windowNumber()); }
    bool shown(const Window& w) const { return host.isShown(w.windowNumber()); }
    std::vector<std::uint64_t> spaces(const Window& w) const { return *host.spacesOf(w.windowNumber()); }
    void switchTo(std::uint64_t space) {
        current = space;
        host.currentDesktopChanged();
    }
};

TEST(ScreenGeometry, ProgramCoordinatesTurnIntoQtsAndBack) {
    struct Case {
        QRect primary;
        Rect program;
        QRect qt;
    };
    const Case cases[] = {
        // Origin at the main screen's bottom-left, y up; Qt's at its top-left, y down.
        {{0, 0, 1280, 800}, {0, 0, 100, 50}, {0, 750, 100, 50}},
        {{0, 0, 1280, 800}, {100, 600, 400, 200}, {100, 0, 400, 200}},
        // A main screen that Qt places away from its origin.
        {{1920, 200, 1280, 800}, {10, 20, 30, 40}, {1930, 940, 30, 40}},
        // Above the main screen (a second screen on top of it).
        {{0, 1080, 1920, 1080}, {0, 1080, 1920, 1080}, {0, 0, 1920, 1080}},
        // Fractions round at the edges.
        {{0, 0, 1000, 1000}, {10.4, 20.6, 99.2, 50.5}, {10, 929, 100, 50}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::x11::toQt(c.program, c.primary), c.qt) << c.program.x << "," << c.program.y;
        Rect back = platform::x11::toGlobal(c.qt, c.primary);
        EXPECT_NEAR(back.x, c.program.x, 0.5);
        EXPECT_NEAR(back.maxY(), c.program.maxY(), 0.5);
    }
    QRect primary(0, 0, 1280, 800);
    EXPECT_EQ(platform::x11::toQt(platform::Point{5, 790}, primary), QPoint(5, 10));
    EXPECT_EQ(platform::x11::toGlobal(QPoint(5, 10), primary), (platform::Point{5, 790}));
}

TEST_F(X11WindowHostTest, BorderlessWindowsBypassTheWindowManagerAndTitledOnesDoNot) {
    auto sign = label();
    Qt::WindowFlags flags = native(*sign)->windowFlags();
    EXPECT_TRUE(flags & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(native(*sign)->testAttribute(Qt::WA_TranslucentBackground));
    sign->setIgnoresMouseEvents(false);
    EXPECT_FALSE(native(*sign)->windowFlags() & Qt::WindowTransparentForInput);

    auto prefs = std::make_shared<Window>(&host, Rect{0, 0, 600, 520}, stylemask::titled | stylemask::closable);
    prefs->setTitle("Zonelet Preferences");
    QWidget* w = native(*prefs);
    EXPECT_FALSE(w->windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_FALSE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w->windowTitle(), "Zonelet Preferences");
    // Not resizable: the window manager is told its one size.
    EXPECT_EQ(w->minimumSize(), QSize(600, 520));
    EXPECT_EQ(w->maximumSize(), QSize(600, 520));
    EXPECT_NE(sign->windowNumber(), prefs->windowNumber());
}

TEST_F(X11WindowHostTest, FrameBecomesTheQtGeometryOfTheMainScreen) {
    auto sign = label({100, 150, 400, 200});
    QRect primary = platform::x11::primaryScreenGeometry();
    EXPECT_EQ(native(*sign)->geometry(),
              QRect(primary.x() + 100, primary.y() + primary.height() - 350, 400, 200));
    sign->setFrame({0, 0, 300, 100});
    EXPECT_EQ(native(*sign)->geometry(), QRect(primary.x(), primary.y() + primary.height() - 100, 300, 100));
    EXPECT_EQ(sign->contentView()->geometry(), QRect(0, 0, 300, 100));
}

TEST_F(X11WindowHostTest, ShownOnlyWhileOneOfItsSpacesIsTheCurrentDesktop) {
    auto sign = label();
    sign->setAlphaValue(0.78);
    EXPECT_FALSE(shown(*sign));
    sign->orderFront();  // lands on the current desktop
    EXPECT_EQ(spaces(*sign), (std::vector<std::uint64_t>{11}));
    EXPECT_TRUE(shown(*sign));
    EXPECT_TRUE(native(*sign)->isVisible());

    switchTo(12);
    EXPECT_FALSE(shown(*sign));
    EXPECT_FALSE(native(*sign)->isVisible());
    ASSERT_TRUE(host.addToSpaces(sign->windowNumber(), {12}));
    EXPECT_EQ(spaces(*sign), (std::vector<std::uint64_t>{11, 12}));
    EXPECT_TRUE(shown(*sign));
    ASSERT_TRUE(host.removeFromSpaces(sign->windowNumber(), {12, 99}));
    EXPECT_EQ(spaces(*sign), (std::vector<std::uint64_t>{11}));
    EXPECT_FALSE(shown(*sign));
    switchTo(11);
    EXPECT_TRUE(shown(*sign));

    // No current desktop known: only windows on every desktop show.
    current.reset();
    host.currentDesktopChanged();
    EXPECT_FALSE(shown(*sign));
    sign->setCollectionBehavior(collection::canJoinAllSpaces | collection::stationary);
    EXPECT_TRUE(shown(*sign));
    switchTo(13);
    EXPECT_TRUE(shown(*sign));

    // Ordered out, a window leaves every desktop.
    sign->orderOut();
    EXPECT_FALSE(shown(*sign));
    EXPECT_TRUE(spaces(*sign).empty());
}

TEST_F(X11WindowHostTest, OrderedFrontOntoItsOwnSpaceStaysThere) {
    // Made on the current desktop, then moved to another before it is ordered front.
    auto sign = label();
    sign->setAlphaValue(0.78);
    host.addToSpaces(sign->windowNumber(), {12});
    sign->orderFront();
    EXPECT_EQ(spaces(*sign), (std::vector<std::uint64_t>{12}));
    EXPECT_FALSE(shown(*sign));
    switchTo(12);
    EXPECT_TRUE(shown(*sign));
}

TEST_F(X11WindowHostTest, UnknownWindowNumbersAreRefused) {
    auto sign = label();
    int unknown = sign->windowNumber() + 100;
    EXPECT_FALSE(host.addToSpaces(unknown, {11}));
    EXPECT_FALSE(host.removeFromSpaces(unknown, {11}));
    EXPECT_EQ(host.spacesOf(unknown), std::nullopt);
    EXPECT_EQ(host.nativeWindow(unknown), nullptr);
    int number = sign->windowNumber();
    sign.reset();
    EXPECT_EQ(host.spacesOf(number), std::nullopt);
    EXPECT_TRUE(host.windowNumbers().empty());
}

TEST_F(X11WindowHostTest, AlphaZeroUnmapsAndOtherAlphaBlendsWithACompositor) {
    auto sign = label();
    sign->orderFront();
    sign->setAlphaValue(0);
    EXPECT_FALSE(shown(*sign));
    sign->setAlphaValue(0.5);
    EXPECT_TRUE(shown(*sign));
    EXPECT_NEAR(native(*sign)->windowOpacity(), 0.5, 1.0 / 255);
    // With a compositor the corners blend: no shape.
    EXPECT_TRUE(native(*sign)->mask().isEmpty());
    sign->setAlphaValue(0.25);
    EXPECT_NEAR(native(*sign)->windowOpacity(), 0.25, 1.0 / 255);
}

TEST_F(X11WindowHostTest, WithoutACompositorAlphaShowsOpaqueInThePaintedShape) {
    compositor = false;
    host.currentDesktopChanged();
    auto sign = label({0, 0, 400, 200});
    sign->orderFront();
    sign->setAlphaValue(0.3);
    ASSERT_TRUE(shown(*sign));
    QWidget* w = native(*sign);
    EXPECT_DOUBLE_EQ(w->windowOpacity(), 1.0);
    QRegion shape = w->mask();
    ASSERT_FALSE(shape.isEmpty());
    // The rounded corners are cut away; the panel's body and edges stay.
    EXPECT_FALSE(shape.contains(QPoint(2, 2)));
    EXPECT_FALSE(shape.contains(QPoint(397, 197)));
    EXPECT_TRUE(shape.contains(QPoint(200, 100)));
    EXPECT_TRUE(shape.contains(QPoint(200, 1)));
    EXPECT_TRUE(shape.contains(QPoint(1, 100)));

    // The shape follows a new frame.
    sign->setFrame({0, 0, 200, 100});
    EXPECT_TRUE(w->mask().contains(QPoint(100, 50)));
    EXPECT_FALSE(w->mask().contains(QPoint(300, 50)));

    // A compositor that starts later takes over: alpha blends, the shape goes.
    compositor = true;
    host.currentDesktopChanged();
    EXPECT_NEAR(w->windowOpacity(), 0.3, 1.0 / 255);
    EXPECT_TRUE(w->mask().isEmpty());
}

// The shape read from a picture is the part a bitmap of its alpha at one half covers, as the
// toolkit makes it, for panels, rings, text, soft edges and nothing at all.
TEST(X11WindowShape, TheOpaquePartOfAPictureIsWhereItsAlphaIsAtLeastOneHalf) {
    auto picture = [](QSize size, const std::function<void(QPainter&)>& paint) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        return image;
    };
    struct Case {
        const char* name;
        QImage image;
    };
    const Case cases[] = {
        {"rounded panel", picture({400, 200}, [](QPainter& p) {
             QPainterPath path;
             path.addRoundedRect(QRectF(0, 0, 400, 200), 40, 40);
             p.fillPath(path, QColor(230, 90, 40, 200));
         })},
        {"ring", picture({120, 120}, [](QPainter& p) {
             p.setPen(QPen(Qt::black, 9));
             p.drawEllipse(QRectF(10, 10, 100, 100));
         })},
        {"text", picture({300, 90}, [](QPainter& p) {
             QFont font;
             font.setPixelSize(60);
             p.setFont(font);
             p.drawText(QRectF(0, 0, 300, 90), Qt::AlignCenter, "Mail 12");
         })},
        {"alpha 127 and 128", picture({4, 3}, [](QPainter& p) {
             p.setCompositionMode(QPainter::CompositionMode_Source);
             p.fillRect(QRect(0, 0, 2, 3), QColor(0, 0, 0, 127));
             p.fillRect(QRect(2, 0, 2, 3), QColor(0, 0, 0, 128));
         })},
        {"nothing", picture({50, 20}, [](QPainter&) {})},
    };
    for (auto& c : cases) {
        QRegion expected(QBitmap::fromImage(c.image.createAlphaMask(Qt::ThresholdAlphaDither)));
        QRegion got = X11WindowHost::opaquePart(c.image);
        EXPECT_TRUE(got.xored(expected).isEmpty()) << c.name << ": " << got.xored(expected).rectCount()
                                                   << " rectangles differ, first at " << got.xored(expected).boundingRect().y();
    }
    // At two pixels a point the shape is in points.
    QImage doubled = cases[0].image.scaled(800, 400);
    doubled.setDevicePixelRatio(2);
    QRegion shape = X11WindowHost::opaquePart(doubled);
    EXPECT_EQ(shape.boundingRect(), QRect(0, 0, 400, 200));
    EXPECT_FALSE(shape.contains(QPoint(2, 2)));
}

TEST_F(X11WindowHostTest, AContentWithAPictureGivesItsShapeWithoutBeingPaintedForIt) {
    compositor = false;
    host.currentDesktopChanged();
    auto sign = label({0, 0, 400, 200});
    auto* panel = new PicturedPanel;
    sign->setContentView(panel);
    sign->orderFront();
    sign->setAlphaValue(0.5);
    ASSERT_TRUE(shown(*sign));
    QRegion shape = native(*sign)->mask();
    EXPECT_EQ(shape, X11WindowHost::opaquePart(panel->picture()));
    EXPECT_FALSE(shape.contains(QPoint(2, 2)));
    EXPECT_EQ(panel->paints, 0);
    EXPECT_EQ(panel->draws, 1);

    // Away and back: mapped again in the same shape, from the same picture.
    switchTo(12);
    EXPECT_FALSE(shown(*sign));
    switchTo(11);
    ASSERT_TRUE(shown(*sign));
    EXPECT_EQ(native(*sign)->mask(), shape);
    EXPECT_EQ(panel->paints, 0);
    EXPECT_EQ(panel->draws, 1);

    // A new picture gives its own shape.
    sign->setFrame({0, 0, 200, 100});
    EXPECT_EQ(panel->draws, 2);
    EXPECT_EQ(native(*sign)->mask(), X11WindowHost::opaquePart(panel->picture()));
    EXPECT_TRUE(native(*sign)->mask().contains(QPoint(100, 50)));
    EXPECT_FALSE(native(*sign)->mask().contains(QPoint(300, 50)));
}

TEST_F(X11WindowHostTest, ContentViewsStayTheWindowsOwn) {
    auto sign = label();
    QPointer<QWidget> first = sign->contentView();
    EXPECT_EQ(first->parentWidget(), native(*sign));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 400, 200));
    auto* second = new RoundedPanel;
    sign->setContentView(second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second->parentWidget(), native(*sign));
    QPointer<QWidget> content = second;
    QPointer<QWidget> window = native(*sign);
    sign.reset();  // the window deletes its content once, the host its Qt window
    EXPECT_TRUE(content.isNull());
    EXPECT_TRUE(window.isNull());
}

TEST_F(X11WindowHostTest, TitledWindowsStayOnThroughDesktopSwitchesAndLetTheProgramQuit) {
    auto prefs = std::make_shared<Window>(&host, Rect{0, 0, 600, 520}, stylemask::titled | stylemask::closable);
    prefs->setContentView(new QWidget);
    prefs->orderFront();
    ASSERT_TRUE(shown(*prefs));
    // Its desktop is the window manager's business: it stays mapped on a desktop switch.
    switchTo(12);
    EXPECT_TRUE(shown(*prefs));
    // Qt closes every window when the program quits: that close is not refused. (The user's
    // close from the window manager only orders the window out: X11ContractTest.)
    EXPECT_TRUE(native(*prefs)->close());
}

}  // namespace
