// The real program on the private X desktop: it finds the desktop by itself, puts its status
// item in the tray (or its own bar), binds its labels without a tour, shows the label of a
// desktop another program switches to and lets it fade, opens its overview from the hot corner
// and switches from it, and leaves nothing behind when it is stopped.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>

#include <algorithm>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "X11Desk.h"

namespace x11test {
namespace {

// The sizes of the windows `xwininfo` lists whose class is the program's.
std::vector<QSize> programWindows() {
    QProcess p;
    p.start("xwininfo", {"-root", "-tree"});
    p.waitForFinished(5000);
    std::vector<QSize> out;
    static const QRegularExpression size(R"( (\d+)x(\d+)\+)");
    for (const auto& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (!line.contains("(\"zonelet\" \"zonelet\")")) continue;
        auto m = size.match(line);
        if (m.hasMatch()) out.emplace_back(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return out;
}

// A tray icon is a small square; the status bar is as high as a menu bar.
bool hasWindow(const std::function<bool(QSize)>& kind) {
    auto sizes = programWindows();
    return std::any_of(sizes.begin(), sizes.end(), kind);
}

// Whether the overview (the program's window titled "Desktops") is mapped.
bool overviewShows() {
    QProcess p;
    p.start("xwininfo", {"-name", "Desktops"});
    p.waitForFinished(3000);
    return QString::fromUtf8(p.readAllStandardOutput()).contains("IsViewable");
}

// Whether the middle row of the screen (where labels show) is all the desktop's own colour,
// the colour near a corner. The root window is read in this process: a label fades within half
// a second of its desktop's arrival, and a screenshot program started per look can miss that on
// a busy machine.
std::optional<bool> middleIsClear() {
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    QImage shot = screen->grabWindow(0).toImage();
    if (shot.isNull()) return std::nullopt;
    QRgb desktop = shot.pixel(20, shot.height() - 20);
    for (int x = 0; x < shot.width(); ++x)
        if (shot.pixel(x, shot.height() / 2) != desktop) return false;
    return true;
}

class EndToEnd : public ProgramTest {
protected:
    std::string logSoFar() {
        errors += program.readAllStandardError().toStdString();
        return errors;
    }
};

TEST_F(EndToEnd, TheProgramRunsOnTheDesktopAndShowsTheLabelOfAnOutsideSwitch) {
    start();
    ASSERT_TRUE(waitFor([&] { return logged("labels bound to all 4 desktops"); }, 30)) << errors;
    EXPECT_FALSE(logged("simulated desktop")) << "auto did not pick the X11 desktop: " << errors;
    // The status item: a tray icon when a tray runs, else its bar.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        EXPECT_TRUE(waitFor([] { return hasWindow([](QSize s) { return s.width() == s.height() && s.width() > 8 && s.width() <= 48; }); }, 5))
            << "no icon in the tray";
    else
        EXPECT_TRUE(waitFor([] { return hasWindow([](QSize s) { return s.height() == 24 && s.width() > 24; }); }, 5))
            << "no status bar of its own";

    // Nothing in the middle: no tour, no overlay.
    auto clear = [] { return middleIsClear().value_or(false); };
    ASSERT_TRUE(waitFor(clear, 5)) << "something stays in the middle of the screen";
    // The other desktops' labels are primed at once and twice a second after.
    QThread::msleep(1000);
    run("wmctrl", {"-s", "2"});
    EXPECT_TRUE(waitFor([&] { return !clear(); }, 4)) << "no label after the switch; the program's log:\n" << logSoFar();
    // It fades once its desktop has arrived.
    EXPECT_TRUE(waitFor(clear, 3)) << "the label did not fade; the program's log:\n" << logSoFar();

    EXPECT_FALSE(logged("tour start")) << "the desktops flipped through a tour";

    // The hot corner opens the overview; the arrows and Enter switch from it.
    run("xdotool", {"mousemove", "300", "300"});
    QThread::msleep(300);
    // Pushed into the corner and on against it, as a mouse does (a warp alone meets no barrier).
    run("xdotool", {"mousemove", "3", "3"});
    run("xdotool", {"mousemove_relative", "--", "-20", "-20"});
    run("xdotool", {"mousemove_relative", "--", "-20", "-20"});
    ASSERT_TRUE(waitFor([&] { return logged("overview open: 4 desktops"); }, 5))
        << "the corner opened no overview; the program's log:\n" << logSoFar();
    EXPECT_TRUE(waitFor(overviewShows, 3)) << "no overview window";
    run("xdotool", {"key", "Right"});
    run("xdotool", {"key", "Return"});
    auto current = [] {
        QProcess p;
        p.start("xprop", {"-root", "_NET_CURRENT_DESKTOP"});
        p.waitForFinished(3000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    EXPECT_TRUE(waitFor([&] { return current().endsWith("= 3"); }, 5))
        << "no switch to the desktop right of the current one: " << current().toStdString() << "\n" << logSoFar();
    EXPECT_TRUE(waitFor([] { return !overviewShows(); }, 3)) << "the overview stayed open";
    // The pointer leaves the corner, where it would open the overview of the next program run.
    run("xdotool", {"mousemove", "300", "300"});

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << "the program's log:\n" << logSoFar();
    EXPECT_TRUE(programWindows().empty()) << "windows left behind";
}

}  // namespace
}  // namespace x11test
