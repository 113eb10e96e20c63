// The program's windows and its status item on a desktop. The Space road (a window ordered
// front lands on the current desktop, the window server moves it, it shows only there) runs on
// the simulated and the X11 desktop alike; what only a real X server can show (override-redirect,
// clicks going through, blending with and without a compositor, the tray and the bar) runs on
// the private X desktop and skips elsewhere.

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "X11Desk.h"
#include "platform/Menu.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "platform/x11/X11Geometry.h"

namespace x11test {
namespace {

using platform::Rect;
using platform::Value;
using platform::Window;

const QColor kSignColor(230, 90, 40);
const QColor kUnderColor(40, 80, 200);

// A rounded panel, as a label paints itself; counts the clicks that reach it.
class Panel : public QWidget {
public:
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 40, 40);
        p.fillPath(path, kSignColor);
    }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A normal managed window of another kind, underneath the labels.
class Under : public QWidget {
public:
    Under() { setWindowTitle("under"); }
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kUnderColor); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

bool near(QColor a, QColor b, int tolerance = 16) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string rgb(QColor c) {
    return "rgb(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + ")";
}

bool installed(const char* tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

// A program this test starts and stops again, by its own handle.
class Helper {
public:
    explicit Helper(const QString& program, const QStringList& arguments = {}) {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start();
        process_.waitForStarted(5000);
    }
    ~Helper() { stop(); }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

private:
    QProcess process_;
};

class X11Fixture : public testing::Test {
protected:
    void SetUp() override {
        if (!privateDesktop()) GTEST_SKIP() << "no private X desktop (run under scripts/x11-desktop)";
        resetDesktop(4);
        desk = std::make_unique<X11Desk>();
        ASSERT_TRUE(desk->backend) << "no usable window manager";
        c = desk->backend->connection->connection();
    }

    xcb_get_window_attributes_reply_t attributes(QWidget* w) {
        auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(w->winId())), nullptr);
        xcb_get_window_attributes_reply_t out{};
        if (reply) out = *reply;
        std::free(reply);
        return out;
    }
    bool mapped(QWidget* w) { return w->internalWinId() && attributes(w).map_state == XCB_MAP_STATE_VIEWABLE; }
    int inputRectangles(QWidget* w) {
        auto* reply = xcb_shape_get_rectangles_reply(
            c, xcb_shape_get_rectangles(c, static_cast<xcb_window_t>(w->winId()), XCB_SHAPE_SK_INPUT), nullptr);
        int n = reply ? xcb_shape_get_rectangles_rectangles_length(reply) : -1;
        std::free(reply);
        return n;
    }
    xcb_window_t activeWindow() {
        xcb_window_t w = 0;
        auto* e = desk->backend->connection->ewmh();
        xcb_ewmh_get_active_window_reply(e, xcb_ewmh_get_active_window(e, 0), &w, nullptr);
        return w;
    }

    // The root window as `import` reads it back.
    QImage screenshot() {
        QString file = shots_.filePath("root.png");
        EXPECT_EQ(run("import", {"-window", "root", file.toStdString()}), 0);
        return QImage(file);
    }
    void settle(double seconds = 0.3) { desk->runFor(seconds); }

    // A managed window at a known place, and a label's frame (global coordinates) inside it.
    void showUnder() {
        under = std::make_unique<Under>();
        under->setGeometry(100, 100, 700, 450);
        under->show();
        ASSERT_TRUE(desk->waitFor([&] { return mapped(under.get()); }, 3));
        settle();
        QRect g = under->geometry();
        signQt = QRect(g.x() + 150, g.y() + 100, 440, 160);
    }
    std::shared_ptr<Window> makeSign() {
        auto w = std::make_shared<Window>(&desk->backend->windows, platform::x11::toGlobal(QRectF(signQt)),
                                          platform::stylemask::borderless);
        w->setOpaque(false);
        w->setBackgroundColor(Qt::transparent);
        w->setIgnoresMouseEvents(true);
        w->setLevel(platform::windowlevel::floating);
        w->setContentView(new Panel);
        return w;
    }
    QWidget* native(const Window& w) { return desk->backend->windows.nativeWindow(w.windowNumber()); }

    void TearDown() override {
        // The window below was made active: leave the desktop to the other applications again,
        // as the next cases expect (global monitors hear only them).
        under.reset();
        if (desk) {
            EXPECT_TRUE(desk->waitFor([&] { return !desk->backend->application.isActive(); }, 2))
                << "the program still counts as the active application";
        }
    }

    std::unique_ptr<X11Desk> desk;
    xcb_connection_t* c = nullptr;
    std::unique_ptr<Under> under;
    QRect signQt;
    QTemporaryDir shots_;
};

TEST_F(X11Fixture, LabelIsOverrideRedirectClickThroughAndShownOnlyOnItsDesktop) {
    showUnder();
    auto sign = makeSign();
    sign->setAlphaValue(1);
    sign->orderFront();
    QWidget* w = native(*sign);
    ASSERT_TRUE(desk->waitFor([&] { return mapped(w); }, 3));
    EXPECT_TRUE(attributes(w).override_redirect);
    EXPECT_EQ(inputRectangles(w), 0);
    settle();
    QImage shot = screenshot();
    QPoint inside = signQt.topLeft() + QPoint(30, 80);
    EXPECT_TRUE(near(shot.pixelColor(inside), kSignColor)) << rgb(shot.pixelColor(inside));

    // A click on the label lands on the window under it; the label takes no focus.
    run("xdotool", {"mousemove", std::to_string(inside.x()), std::to_string(inside.y()), "click", "1"});
    EXPECT_TRUE(desk->waitFor([&] { return under->presses == 1; }, 3)) << [&] {
        QProcess where;
        where.start("xdotool", {"getmouselocation", "--shell"});
        where.waitForFinished(3000);
        return "the click landed elsewhere: " + QString::fromUtf8(where.readAllStandardOutput()).simplified().toStdString() +
               "; the window under it is " + std::to_string(under->winId()) + " at " +
               std::to_string(under->geometry().x()) + "," + std::to_string(under->geometry().y()) +
               (under->isActiveWindow() ? " (active)" : "");
    }();
    EXPECT_EQ(static_cast<Panel*>(sign->contentView())->presses, 0);
    EXPECT_NE(activeWindow(), static_cast<xcb_window_t>(w->winId()));

    // Raising the window below keeps the label above it.
    run("xdotool", {"windowactivate", "--sync", std::to_string(under->winId())});
    run("xdotool", {"windowraise", std::to_string(under->winId())});
    settle();
    shot = screenshot();
    EXPECT_TRUE(near(shot.pixelColor(inside), kSignColor)) << "after raising the window below: " << rgb(shot.pixelColor(inside));

    // Another program switches desktops: the label goes, and comes back with its desktop.
    desk->outsideSwitch(2);
    EXPECT_TRUE(desk->waitFor([&] { return !mapped(w); }, 3));
    desk->outsideSwitch(0);
    EXPECT_TRUE(desk->waitFor([&] { return mapped(w); }, 3));
}

TEST_F(X11Fixture, OpaqueInItsShapeWithoutACompositorAndBlendedWithOne) {
    showUnder();
    auto sign = makeSign();
    sign->setAlphaValue(0.5);
    sign->orderFront();
    QWidget* w = native(*sign);
    ASSERT_TRUE(desk->waitFor([&] { return mapped(w); }, 3));
    QPoint inside = signQt.topLeft() + QPoint(30, 80);
    QPoint corner = signQt.topLeft() + QPoint(3, 3);  // outside the rounded panel
    QColor mean((kSignColor.red() + kUnderColor.red()) / 2, (kSignColor.green() + kUnderColor.green()) / 2,
                (kSignColor.blue() + kUnderColor.blue()) / 2);

    std::unique_ptr<Helper> compositor;
    if (!desk->backend->connection->compositorRunning()) {
        settle();
        QImage shot = screenshot();
        EXPECT_TRUE(near(shot.pixelColor(inside), kSignColor)) << "opaque: " << rgb(shot.pixelColor(inside));
        EXPECT_TRUE(near(shot.pixelColor(corner), kUnderColor)) << "corner: " << rgb(shot.pixelColor(corner));
        if (!installed("xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed: the blended case is not checked";
        compositor = std::make_unique<Helper>("xcompmgr");
        ASSERT_TRUE(desk->waitFor([&] { return desk->backend->connection->compositorRunning(); }, 3));
        // The host asks again when it maps a window.
        sign->setAlphaValue(0);
        sign->setAlphaValue(0.5);
        ASSERT_TRUE(desk->waitFor([&] { return mapped(w); }, 3));
    }
    EXPECT_TRUE(desk->backend->windows.composited());
    // The compositor draws in its own time: look until the picture settles.
    QImage shot;
    desk->waitFor([&] {
        shot = screenshot();
        return near(shot.pixelColor(inside), mean, 12);
    }, 3);
    EXPECT_TRUE(near(shot.pixelColor(inside), mean, 12)) << "blended: " << rgb(shot.pixelColor(inside)) << " want " << rgb(mean);
    EXPECT_TRUE(near(shot.pixelColor(corner), kUnderColor)) << "corner: " << rgb(shot.pixelColor(corner));
}

// Whether a compositor runs is asked on every map of a label: the answer comes from the
// selection's events, so asking sends nothing to the server, and a compositor that starts or
// stops is seen all the same.
TEST_F(X11Fixture, TheCompositorIsFollowedThroughItsSelectionWithoutARequestPerQuestion) {
    auto& x = *desk->backend->connection;
    // The number of requests sent between two of ours: one more than the ones in between.
    auto requestsDuring = [&](const std::function<void()>& work) {
        auto first = xcb_get_input_focus(c);
        work();
        auto last = xcb_get_input_focus(c);
        xcb_discard_reply(c, first.sequence);
        xcb_discard_reply(c, last.sequence);
        return static_cast<int>(last.sequence - first.sequence) - 1;
    };
    bool running = x.compositorRunning();
    int asked = requestsDuring([&] {
        for (int i = 0; i < 20; ++i) EXPECT_EQ(x.compositorRunning(), running);
    });
    EXPECT_EQ(asked, 0) << "requests sent for 20 answers";
    if (running) return;  // the desktop's own compositor: not this test's to stop
    if (!installed("xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed: a compositor's start is not checked";
    {
        Helper compositor("xcompmgr");
        EXPECT_TRUE(desk->waitFor([&] { return x.compositorRunning(); }, 3)) << "the start was not seen";
    }
    EXPECT_TRUE(desk->waitFor([&] { return !x.compositorRunning(); }, 3)) << "the end was not seen";
    EXPECT_EQ(requestsDuring([&] { x.compositorRunning(); }), 0);
}

TEST_F(X11Fixture, TitledWindowIsManagedAndItsCloseButtonOnlyOrdersItOut) {
    auto prefs = std::make_shared<Window>(&desk->backend->windows, Rect{100, 100, 600, 520},
                                          platform::stylemask::titled | platform::stylemask::closable);
    prefs->setTitle("Zonelet Preferences");
    prefs->setContentView(new QWidget);
    prefs->orderFront();
    QWidget* w = native(*prefs);
    ASSERT_TRUE(desk->waitFor([&] { return mapped(w); }, 3));
    EXPECT_FALSE(attributes(w).override_redirect);
    // The window manager's close (as its title bar's button sends it) hides the window only.
    run("wmctrl", {"-c", "Zonelet Preferences"});
    EXPECT_TRUE(desk->waitFor([&] { return !prefs->isVisible(); }, 3)) << "the close did not order it out";
    EXPECT_TRUE(desk->waitFor([&] { return !mapped(w); }, 3));
    EXPECT_EQ(native(*prefs), w);
    prefs->orderFront();
    EXPECT_TRUE(desk->waitFor([&] { return mapped(w); }, 3));
}

// The status item with a menu of one row, in the program's colours.
platform::StatusItem& makeItem(platform::StatusBar& bar, const std::string& title) {
    auto& item = bar.statusItem(platform::StatusItem::variableLength);
    auto* b = item.button();
    b->setWantsLayer(true);
    b->setLayerBackgroundColor(QColor(255, 181, 194));
    b->setLayerCornerRadius(3);
    b->setAttributedTitle({" " + title + " ", QColor(Qt::black)});
    auto menu = std::make_unique<platform::Menu>();
    menu->addItem(std::make_unique<platform::MenuItem>("Quit Zonelet", [] {}, "q"));
    item.setMenu(std::move(menu));
    return item;
}

void clickAt(QPoint p) { run("xdotool", {"mousemove", std::to_string(p.x()), std::to_string(p.y()), "click", "1"}); }

TEST_F(X11Fixture, TrayIconOpensTheProgramsOwnMenuBesideIt) {
    std::unique_ptr<Helper> tray;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!installed("trayer")) GTEST_SKIP() << "no tray runs and trayer is not installed";
        tray = std::make_unique<Helper>("trayer", QStringList{"--edge", "top", "--align", "right", "--widthtype",
                                                              "request", "--height", "24"});
        ASSERT_TRUE(desk->waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5));
        desk->backend->statusBar.trayAvailabilityChanged();
    }
    auto& bar = desk->backend->statusBar;
    auto& item = makeItem(bar, "Desktop 2");
    ASSERT_EQ(bar.placeOf(item), platform::x11::X11StatusBar::Place::tray);
    auto* icon = bar.trayIcon(item);
    ASSERT_TRUE(desk->waitFor([&] { return icon->geometry().isValid() && icon->geometry().width() > 0; }, 5))
        << "the icon was not embedded";
    settle();
    EXPECT_FALSE(bar.barWindow(item)->isVisible());
    EXPECT_EQ(icon->toolTip().toStdString(), "Desktop 2");
    QRect g = icon->geometry();
    QImage shot = screenshot();
    EXPECT_TRUE(near(shot.pixelColor(g.x() + 2, g.center().y()), QColor(255, 181, 194), 24))
        << "icon face " << rgb(shot.pixelColor(g.x() + 2, g.center().y()));

    clickAt(g.center());
    auto* menu = item.menu();
    ASSERT_TRUE(desk->waitFor([&] { return menu->isTracking(); }, 3)) << "a click on the icon opened no menu";
    QWidget* popup = bar.presenter()->window(*menu);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
    EXPECT_TRUE(desk->waitFor([&] { return mapped(popup); }, 3));
    // Beside the icon (under it in a top panel, above it in a bottom one), on the screen.
    EXPECT_FALSE(popup->geometry().intersects(g));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(popup->geometry()));
    // A second click on the icon closes it, and it stays closed.
    clickAt(g.center());
    EXPECT_TRUE(desk->waitFor([&] { return !menu->isTracking(); }, 3));
    settle();
    EXPECT_FALSE(menu->isTracking()) << "the click that closed the menu opened it again";
    // A click elsewhere closes it too.
    clickAt(g.center());
    ASSERT_TRUE(desk->waitFor([&] { return menu->isTracking(); }, 3));
    clickAt(QPoint(400, 600));
    EXPECT_TRUE(desk->waitFor([&] { return !menu->isTracking(); }, 3));
}

TEST_F(X11Fixture, WithoutATrayTheItemHasItsOwnBarUntilATrayComes) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "a tray runs on this desktop: the bar is not needed";
    auto& bar = desk->backend->statusBar;
    auto& item = makeItem(bar, "Desktop 1");
    ASSERT_EQ(bar.placeOf(item), platform::x11::X11StatusBar::Place::bar);
    QWidget* window = bar.barWindow(item);
    ASSERT_TRUE(desk->waitFor([&] { return mapped(window); }, 3));
    EXPECT_TRUE(attributes(window).override_redirect);
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->geometry().right(), area.right());
    EXPECT_EQ(window->geometry().top(), area.top());
    settle();
    QImage shot = screenshot();
    QPoint face(window->geometry().center());
    EXPECT_TRUE(near(shot.pixelColor(face.x(), window->geometry().top() + 4), QColor(255, 181, 194), 24));

    clickAt(face);
    ASSERT_TRUE(desk->waitFor([&] { return item.menu()->isTracking(); }, 3)) << "a click on the bar opened no menu";
    clickAt(QPoint(400, 600));
    EXPECT_TRUE(desk->waitFor([&] { return !item.menu()->isTracking(); }, 3));

    if (!installed("trayer")) GTEST_SKIP() << "trayer is not installed: a tray coming later is not checked";
    auto tray = std::make_unique<Helper>("trayer", QStringList{"--edge", "top", "--align", "right", "--widthtype",
                                                               "request", "--height", "24"});
    ASSERT_TRUE(desk->waitFor([&] { return bar.placeOf(item) == platform::x11::X11StatusBar::Place::tray; }, 5))
        << "the tray that came was not used";
    EXPECT_TRUE(desk->waitFor([&] { return !mapped(window); }, 3));
    auto* icon = bar.trayIcon(item);
    EXPECT_TRUE(desk->waitFor([&] { return icon->geometry().isValid() && icon->geometry().width() > 0; }, 5));
    tray->stop();
    EXPECT_TRUE(desk->waitFor([&] { return bar.placeOf(item) == platform::x11::X11StatusBar::Place::bar; }, 5))
        << "the tray went, the bar did not come back";
    EXPECT_TRUE(desk->waitFor([&] { return mapped(window); }, 3));
}

// Where the panel with the tray is, the menu opens away from it and inside the work area the
// panel leaves; it takes the keyboard: Down and Return perform the first item, Escape closes.
// Without a tray of the desktop's own, trayer stands at each edge in turn; with one, its edge is
// checked as it is.
TEST_F(X11Fixture, TheMenuOpensInsideTheWorkAreaAtEveryPanelEdgeAndTakesTheKeyboard) {
    const bool ownTray = QSystemTrayIcon::isSystemTrayAvailable();
    if (!ownTray && !installed("trayer")) GTEST_SKIP() << "no tray runs and trayer is not installed";
    auto& bar = desk->backend->statusBar;
    auto& item = makeItem(bar, "Desktop 2");
    int performed = 0;
    item.menu()->removeAllItems();
    item.menu()->addItem(std::make_unique<platform::MenuItem>("First", [&] { ++performed; }));
    item.menu()->addItem(std::make_unique<platform::MenuItem>("Quit Zonelet", [] {}, "q"));
    auto* icon = bar.trayIcon(item);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QStringList edges = ownTray ? QStringList{"the desktop's own"} : QStringList{"top", "bottom", "left", "right"};
    for (const QString& edge : edges) {
        SCOPED_TRACE(edge.toStdString() + " panel");
        std::unique_ptr<Helper> tray;
        if (!ownTray) {
            tray = std::make_unique<Helper>("trayer", QStringList{"--edge", edge, "--align", "right", "--widthtype",
                                                                  "request", "--height", "24", "--SetPartialStrut", "true"});
            ASSERT_TRUE(desk->waitFor([&] { return bar.placeOf(item) == platform::x11::X11StatusBar::Place::tray; }, 5))
                << "the tray was not used";
            // The panel's strut reaches the work area.
            ASSERT_TRUE(desk->waitFor([&] { return screen->availableGeometry() != screen->geometry(); }, 5))
                << "the window manager reserved no room for the panel";
        }
        ASSERT_TRUE(desk->waitFor([&] { return icon->geometry().isValid() && icon->geometry().width() > 0; }, 5))
            << "the icon was not embedded";
        settle();
        const QRect g = icon->geometry(), work = screen->availableGeometry();

        clickAt(g.center());
        auto* menu = item.menu();
        ASSERT_TRUE(desk->waitFor([&] { return menu->isTracking(); }, 3)) << "a click on the icon opened no menu";
        QWidget* popup = bar.presenter()->window(*menu);
        ASSERT_TRUE(popup);
        ASSERT_TRUE(desk->waitFor([&] { return mapped(popup); }, 3));
        // Where the server has it, not only where it was asked for.
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(popup->winId())), nullptr);
        auto* origin = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(popup->winId()), desk->backend->connection->root(), 0, 0),
            nullptr);
        ASSERT_TRUE(geometry && origin);
        const QRect shown(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        std::free(geometry);
        std::free(origin);
        std::printf("  %s panel: icon %d,%d %dx%d, work area %d,%d %dx%d, menu %d,%d %dx%d\n", edge.toUtf8().constData(),
                    g.x(), g.y(), g.width(), g.height(), work.x(), work.y(), work.width(), work.height(), shown.x(),
                    shown.y(), shown.width(), shown.height());
        EXPECT_TRUE(work.contains(shown)) << "the menu leaves the work area";
        if (edge == "top") {
            EXPECT_GE(shown.top(), g.bottom());
        } else if (edge == "bottom") {
            EXPECT_LE(shown.bottom(), g.top());
        } else if (edge == "left") {
            EXPECT_GE(shown.left(), g.right());
        } else if (edge == "right") {
            EXPECT_LE(shown.right(), g.left());
        }

        // The keyboard: Down highlights the first item, Return performs it.
        run("xdotool", {"key", "Down", "Return"});
        EXPECT_TRUE(desk->waitFor([&] { return performed == 1 && !menu->isTracking(); }, 3))
            << "Down and Return did not perform the first item";
        performed = 0;
        settle();
        clickAt(g.center());
        ASSERT_TRUE(desk->waitFor([&] { return menu->isTracking(); }, 3)) << "the icon did not open the menu again";
        ASSERT_TRUE(desk->waitFor([&] { return mapped(bar.presenter()->window(*menu)); }, 3));
        run("xdotool", {"key", "Escape"});
        EXPECT_TRUE(desk->waitFor([&] { return !menu->isTracking(); }, 3)) << "Escape did not close the menu";
        if (tray) {
            tray->stop();
            ASSERT_TRUE(desk->waitFor([&] { return screen->availableGeometry() == screen->geometry(); }, 5));
        }
    }
}

// The Space road, on both desktops ---------------------------------------------------------------

class WindowSpacesContract : public ContractTest {
protected:
    // Whether the window is on screen now.
    bool onScreen(const Window& w) {
        if (GetParam() == "sim") {
            auto& desktop = static_cast<SimDesk&>(*desk).world.desktop;
            auto* sw = desktop.findWindow(w.windowNumber());
            return sw && desktop.isVisible(*sw);
        }
        return static_cast<X11Desk&>(*desk).backend->windows.isShown(w.windowNumber());
    }
    std::vector<std::uint64_t> spacesOf(const Window& w) {
        auto* server = services.windowServer;
        auto answer = server->copySpacesForWindows(server->mainConnectionID(), 7,
                                                   Value(Value::Array{Value(std::int64_t{w.windowNumber()})}));
        std::vector<std::uint64_t> out;
        if (auto* list = answer.asArray())
            for (auto& v : *list) out.push_back(v.asUInt64().value_or(0));
        return out;
    }
    std::uint64_t spaceAt(int index) {
        auto* server = services.windowServer;
        auto displays = server->copyManagedDisplaySpaces(server->mainConnectionID());
        auto* spaces = (*displays.asArray())[0]["Spaces"].asArray();
        return (*spaces)[static_cast<std::size_t>(index)]["ManagedSpaceID"].asUInt64().value_or(0);
    }
};

TEST_P(WindowSpacesContract, AWindowShowsOnlyOnTheSpacesItIsOn) {
    auto* server = services.windowServer;
    int connection = server->mainConnectionID();
    auto w = std::make_shared<Window>(services.windows, Rect{100, 100, 300, 120}, platform::stylemask::borderless);
    w->setIgnoresMouseEvents(true);
    w->setContentView(new Panel);
    w->orderFront();
    const std::uint64_t first = spaceAt(0), third = spaceAt(2);
    EXPECT_EQ(spacesOf(*w), (std::vector<std::uint64_t>{first}));
    EXPECT_TRUE(desk->waitFor([&] { return onScreen(*w); }, 2));

    // Moved to the third desktop through the window server: gone from this one.
    Value number(Value::Array{Value(std::int64_t{w->windowNumber()})});
    server->addWindowsToSpaces(connection, number, Value(Value::Array{Value(third)}));
    server->removeWindowsFromSpaces(connection, number, Value(Value::Array{Value(first)}));
    EXPECT_EQ(spacesOf(*w), (std::vector<std::uint64_t>{third}));
    EXPECT_TRUE(desk->waitFor([&] { return !onScreen(*w); }, 2));

    desk->outsideSwitch(2);
    EXPECT_TRUE(desk->waitFor([&] { return onScreen(*w); }, 3)) << "not shown on its desktop";
    desk->outsideSwitch(1);
    EXPECT_TRUE(desk->waitFor([&] { return !onScreen(*w); }, 3)) << "shown on another desktop";

    // Ordered out it leaves every Space; joining all Spaces, it shows on every desktop.
    w->orderOut();
    EXPECT_TRUE(spacesOf(*w).empty());
    desk->outsideSwitch(2);
    EXPECT_TRUE(desk->waitFor([&] { return !onScreen(*w); }, 2));
    w->setCollectionBehavior(platform::collection::canJoinAllSpaces);
    w->orderFront();
    EXPECT_TRUE(desk->waitFor([&] { return onScreen(*w); }, 2));
    desk->outsideSwitch(3);
    desk->runFor(0.2);
    EXPECT_TRUE(onScreen(*w));
}

INSTANTIATE_TEST_SUITE_P(Desks, WindowSpacesContract, testing::Values("sim", "x11"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace x11test
