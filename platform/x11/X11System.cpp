/*
 * Connects the program's platform interfaces to Qt's application, screen and widget objects.
 * Screen signals and palette events come in from Qt, update a stored count or flag first, and then
 * go out through a notification centre, so whoever reacts reads the new state. Frames are computed
 * from Qt at each call, while the dark flag is kept between events. The application object must
 * exist before the screen and appearance objects are built, since their constructors connect to
 * it.
 */
#include "platform/x11/X11System.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include "platform/x11/X11Geometry.h"

namespace platform::x11 {

// Screens -------------------------------------------------------------------------------------

X11Screens::X11Screens(NotificationCenter& center) : center_(center) {
    countChangesWith(changes_);
    for (auto* screen : QGuiApplication::screens()) watch(screen);
    // A new screen needs its own geometry connection; the loop above reached only those present at
    // construction.
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        changed();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, this, &X11Screens::changed);
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &X11Screens::changed);
}

void X11Screens::watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, this, &X11Screens::changed);
}

void X11Screens::changed() {
    // Counted before posting, so code that runs during the post already finds the new count.
    ++changes_;
    center_.post(notifications::screenParametersDidChange);
}

std::vector<Rect> X11Screens::screenFrames() const {
    // One reference for all frames. Beside a 1920x1080 primary, a 1280x1024 screen whose top is
    // level with it has its bottom edge at y = 1080 - 1024 = 56.
    auto primary = primaryScreenGeometry();
    std::vector<Rect> out;
    // The main screen first, then the others in Qt's order.
    auto* main = QGuiApplication::primaryScreen();
    if (main) out.push_back(toGlobal(QRectF(main->geometry()), primary));
    for (auto* screen : QGuiApplication::screens())
        if (screen != main) out.push_back(toGlobal(QRectF(screen->geometry()), primary));
    return out;
}

std::optional<Rect> X11Screens::mainScreenFrame() const {
    auto* main = QGuiApplication::primaryScreen();
    if (!main) return std::nullopt;
    return toGlobal(QRectF(main->geometry()), main->geometry());
}

// Appearance ----------------------------------------------------------------------------------

X11Appearance::X11Appearance(NotificationCenter& distributed) : distributed_(distributed) {
    dark_ = isDarkPalette(QGuiApplication::palette());
    QCoreApplication::instance()->installEventFilter(this);
}

bool X11Appearance::isDarkPalette(const QPalette& palette) {
    // Lightness runs from 0 (black) to 1 (white): a window colour of 30, 30, 32 gives about 0.12,
    // so dark; exactly 0.5 counts as light.
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

bool X11Appearance::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees the events of other objects too, hence the check on
    // the receiver.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
        bool dark = isDarkPalette(QGuiApplication::palette());
        // A new palette on the same side of the threshold announces nothing.
        if (dark != dark_) {
            dark_ = dark;
            distributed_.post(notifications::interfaceThemeChanged);
        }
    }
    return false;
}

// Workspace -----------------------------------------------------------------------------------

bool X11Workspace::openURL(const std::string& url) {
    QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    // An address without a scheme, such as "example.com/page", parses as relative and is refused,
    // as is an empty one.
    if (!address.isValid() || address.isRelative()) return false;
    return QDesktopServices::openUrl(address);
}

// Application ---------------------------------------------------------------------------------

void X11Application::activateIgnoringOtherApps() {
    // The program's managed windows come forward; its labels and popups are not the WM's.
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        auto flags = widget->windowFlags();
        if (flags.testFlag(Qt::X11BypassWindowManagerHint) || widget->windowType() == Qt::Popup) continue;
        // Raising only restacks the window; keyboard focus is a separate request, which the window
        // manager may decline.
        widget->raise();
        widget->activateWindow();
    }
}

bool X11Application::isActive() const {
    // Qt keeps its application state active after a popup that held the keyboard closes, with
    // no window of ours focused: only a focused window makes the program the active one.
    return QGuiApplication::applicationState() == Qt::ApplicationActive && QGuiApplication::focusWindow() != nullptr;
}

void X11Application::terminate(int status) {
    terminated_ = true;
    // This only asks the event loop to return with the status, so the caller's next statements
    // still run.
    QCoreApplication::exit(status);
}

}  // namespace platform::x11
