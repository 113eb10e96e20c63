// SPDX-License-Identifier: GPL-3.0-or-later
// The program's labels on a private X desktop whose screens change while it runs: after the
// root window is resized and after a monitor is added and removed (RandR), the current
// desktop's label is mapped, centred and painted on every monitor.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "AppContext.h"
#include "SpaceManager.h"
#include "SpaceSignWindowController.h"
#include "X11Desk.h"
#include "platform/Workspace.h"

namespace x11test {
namespace {

// The whole root window, every monitor, as `import` reads it back (Qt's grab covers the
// primary monitor only).
QImage rootPicture(const QTemporaryDir& folder) {
    QString file = folder.filePath("root.png");
    if (run("import", {"-window", "root", file.toStdString()}) != 0) return {};
    return QImage(file);
}

class ScreenChange : public testing::Test {
protected:
    void SetUp() override {
        if (!privateDesktop()) GTEST_SKIP() << "no private X desktop (run under scripts/x11-desktop)";
        resetDesktop(4);
        baseSize = QGuiApplication::primaryScreen()->geometry().size();
        mode = std::to_string(baseSize.width() * 3 / 4) + "x" + std::to_string(baseSize.height() * 3 / 4);
        auto w = std::to_string(baseSize.width() * 3 / 4), h = std::to_string(baseSize.height() * 3 / 4);
        run("xrandr", {"--newmode", mode, "60", w, w, w, w, h, h, h, h}, true);
        run("xrandr", {"--addmode", "screen", mode}, true);
        // A desktop colour no label has, so that a label's panel is told from the desktop.
        run("xsetroot", {"-solid", "#3f7fbf"});
        desk = std::make_unique<X11Desk>();
        ASSERT_TRUE(desk->backend);
        context = std::make_unique<zonelet::AppContext>(desk->services());
        zonelet::SpaceManager::shared().reload();
        reload = desk->services().workspace->notificationCenter().addObserver(
            std::string(platform::notifications::activeSpaceDidChange), [] { zonelet::SpaceManager::shared().reload(); });
        signs = std::make_unique<zonelet::SpaceSignWindowController>();
        signs->bindAllSigns();
    }
    void TearDown() override {
        if (!desk) return;
        signs.reset();
        reload.reset();
        context.reset();
        // The desktop as the next cases expect it: one monitor, the first size.
        run("xrandr", {"--delmonitor", "zonelet-left"}, true);
        run("xrandr", {"--delmonitor", "zonelet-right"}, true);
        auto size = std::to_string(baseSize.width()) + "x" + std::to_string(baseSize.height());
        run("xrandr", {"--output", "screen", "--mode", size, "--fb", size}, true);
        desk->waitFor([&] { return QGuiApplication::primaryScreen()->geometry().size() == baseSize; }, 3);
        run("xsetroot", {"-solid", "black"});
    }

    // The current desktop's label, held visible (its arrival fade would end it within half a
    // second, faster than a look at the screen on a busy machine).
    platform::Window* showCurrentLabel() {
        auto id = zonelet::SpaceManager::shared().activeSpaceID();
        auto* sign = signs->signFor(id);
        if (!sign) return nullptr;
        sign->setAlphaValue(1);
        return sign;
    }
    bool screensAre(std::size_t count, QSize first) {
        auto screens = QGuiApplication::screens();
        return static_cast<std::size_t>(screens.size()) == count && screens.front()->geometry().size() == first;
    }

    std::unique_ptr<X11Desk> desk;
    std::unique_ptr<zonelet::AppContext> context;
    std::unique_ptr<zonelet::SpaceSignWindowController> signs;
    platform::Observation reload;
    QSize baseSize;
    std::string mode;
    QTemporaryDir shots;
};

TEST_F(ScreenChange, TheLabelIsMappedCentredAndPaintedOnEveryMonitorAfterEachChange) {
    desk->outsideSwitch(2);
    ASSERT_TRUE(desk->waitFor([] { return zonelet::SpaceManager::shared().activeSpaceID() == 3; }, 3));
    const QSize small(baseSize.width() * 3 / 4, baseSize.height() * 3 / 4);
    const int half = small.width() / 2;
    struct Change {
        const char* what;
        std::vector<std::vector<std::string>> commands;
        std::size_t monitors;
        QSize first;
    };
    const std::string size = std::to_string(small.width()) + "x" + std::to_string(small.height());
    const std::string halfGeometry = std::to_string(half) + "/300x" + std::to_string(small.height()) + "/300+";
    const Change changes[] = {
        {"the root resized", {{"--output", "screen", "--mode", mode, "--fb", size}}, 1, small},
        {"a monitor added",
         {{"--setmonitor", "zonelet-left", halfGeometry + "0+0", "screen"},
          {"--setmonitor", "zonelet-right", halfGeometry + std::to_string(half) + "+0", "none"}},
         2,
         {half, small.height()}},
        {"the monitor removed", {{"--delmonitor", "zonelet-right"}}, 1, {half, small.height()}},
    };
    for (auto& change : changes) {
        SCOPED_TRACE(change.what);
        for (auto& command : change.commands) ASSERT_EQ(run("xrandr", command), 0);
        ASSERT_TRUE(desk->waitFor([&] { return screensAre(change.monitors, change.first); }, 5))
            << "Qt did not see the change";
        desk->runFor(0.3);
        auto* sign = showCurrentLabel();
        ASSERT_TRUE(sign);
        desk->runFor(0.3);
        auto& host = desk->backend->windows;
        std::vector<QWidget*> shown{host.nativeWindow(sign->windowNumber())};
        for (auto* mirror : host.mirrorWindows(sign->windowNumber())) shown.push_back(mirror);
        ASSERT_EQ(shown.size(), change.monitors) << "not one label window per monitor";
        QImage picture = rootPicture(shots);
        ASSERT_FALSE(picture.isNull());
        ASSERT_EQ(picture.width(), small.width()) << "the picture is not of the whole root";
        auto screens = QGuiApplication::screens();
        for (auto* screen : screens) {
            auto monitor = screen->geometry();
            auto on = std::find_if(shown.begin(), shown.end(), [&](QWidget* w) { return monitor.contains(w->geometry().center()); });
            ASSERT_NE(on, shown.end()) << "no label on " << screen->name().toStdString();
            QWidget* w = *on;
            EXPECT_TRUE(w->isVisible());
            EXPECT_LE(std::abs(w->geometry().center().x() - monitor.center().x()), 1) << screen->name().toStdString();
            EXPECT_LE(std::abs(w->geometry().center().y() - monitor.center().y()), 1) << screen->name().toStdString();
            EXPECT_LE(w->width(), monitor.width()) << "wider than its monitor";
            // Painted: the label's panel colour a little inside its left edge (over the desktop
            // where a compositor blends it), not the desktop's own.
            QColor fill = static_cast<zonelet::SignView*>(sign->contentView())->fillColor();
            QColor desktop = picture.pixelColor(monitor.left() + 5, monitor.bottom() - 5);
            QColor blended = zonelet::SignView::blend(desktop, QColor(fill.red(), fill.green(), fill.blue()), fill.alphaF());
            QPoint probe(w->geometry().left() + 12, w->geometry().center().y());
            QColor seen = picture.pixelColor(probe);
            auto distance = [&](const QColor& c) {
                return std::abs(seen.red() - c.red()) + std::abs(seen.green() - c.green()) + std::abs(seen.blue() - c.blue());
            };
            EXPECT_LT(std::min(distance(fill), distance(blended)), 30)
                << "not painted on " << screen->name().toStdString() << ": " << seen.name().toStdString() << " for "
                << fill.name(QColor::HexArgb).toStdString() << " over " << desktop.name().toStdString();
            EXPECT_GT(distance(desktop), 30) << "the desktop shows where the label should be";
        }
    }
}

}  // namespace
}  // namespace x11test
