// A program with one status item on the X11 status bar and nothing else, on the X server and
// the session bus it is given, for tests that need a process of its own: Qt decides once per process how its
// tray icons reach a tray, so what a program does with a tray that was there at its start is
// seen only in a fresh process. It prints, one line each:
//   READY                    the item exists
//   PLACE notifier|tray|bar  where the item is, whenever that changes
//   EMBEDDED                 its XEmbed tray icon is in a tray (once)
//   MENU x y w h             the item's menu opened there (Qt's screen coordinates)
//   CLOSED                   the menu closed
// and runs until it is ended (SIGTERM).

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "platform/Appearance.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/qt/QtMenuPresenter.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Geometry.h"
#include "platform/x11/X11StatusBar.h"

namespace {

class FixedAppearance : public platform::Appearance {
public:
    bool isDark() const override { return false; }
    QColor systemColor(platform::SystemColor c, bool d) const override { return platform::standardSystemColor(c, d); }
};

const char* placeName(platform::x11::X11StatusBar::Place place) {
    using Place = platform::x11::X11StatusBar::Place;
    switch (place) {
        case Place::notifier: return "notifier";
        case Place::tray: return "tray";
        case Place::bar: return "bar";
    }
    return "?";
}

void say(const QString& line) {
    std::fputs((line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FixedAppearance appearance;
    auto presenter = std::make_unique<platform::qt::QtMenuPresenter>(appearance);
    // The program's own connection: it hears of an XEmbed tray that comes or goes.
    auto connection = platform::x11::X11Connection::open();
    platform::x11::X11StatusBar bar(appearance, std::move(presenter), connection.get());
    auto& item = bar.statusItem(platform::StatusItem::variableLength);
    item.button()->setTitle("Desktop 1");
    auto menu = std::make_unique<platform::Menu>();
    for (const char* title : {"Mail", "Code", "Web", "Quit Zonelet"})
        menu->addItem(std::make_unique<platform::MenuItem>(title, [] {}, ""));
    item.setMenu(std::move(menu));
    say("READY");

    // Looked at every 10 ms: the test waits for the lines, not for a time.
    std::optional<platform::x11::X11StatusBar::Place> place;
    bool open = false, embedded = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto now = bar.placeOf(item);
        if (now != place) say(QStringLiteral("PLACE %1").arg(placeName(now)));
        place = now;
        auto* icon = bar.trayIcon(item);
        if (!embedded && icon && icon->isVisible() && icon->geometry().width() > 0) {
            embedded = true;
            say("EMBEDDED");
        }
        bool tracking = item.menu()->isTracking();
        if (tracking && !open) {
            auto frame = bar.presenter()->frame(*item.menu());
            QRect at = frame ? platform::x11::toQt(*frame) : QRect();
            say(QStringLiteral("MENU %1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()));
        } else if (!tracking && open) {
            say("CLOSED");
        }
        open = tracking;
    });
    look.start(10);
    return app.exec();
}
