// SPDX-License-Identifier: GPL-3.0-or-later
// Commands for the running program on the private X desktop, as a window manager's key binding
// or a status bar runs them: a switch reaches its desktop with its label, a rename is published
// for the pager, `current --follow` prints a line per outside switch, and `quit` ends the
// program cleanly. The program's files and its socket live in a temporary directory.

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "X11Desk.h"
#include "platform/x11/DesktopSlots.h"
#include "platform/x11/X11Connection.h"

namespace x11test {
namespace {

class CommandsOnX11 : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = platform::x11::X11Connection::open();
        ASSERT_TRUE(x);
        start({"--backend", "x11"});
        if (HasFatalFailure()) return;
        // Up once it answers a command.
        ASSERT_TRUE(waitFor([&] { return command({"current"}).status == 0; }, 30)) << errors;
    }

    struct Ran {
        int status;
        std::string out, err;
    };
    // A command, run to its end.
    Ran command(const QStringList& arguments) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(ZONELET_PATH, arguments);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return {-1, "", "did not finish"};
        }
        return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    }

    std::optional<std::uint32_t> currentDesktop() { return x->rootCardinal(x->atom("_NET_CURRENT_DESKTOP")); }
    std::vector<std::string> desktopNames() {
        auto bytes = x->rootBytes(x->atom("_NET_DESKTOP_NAMES"), x->atom("UTF8_STRING"));
        return bytes ? platform::x11::splitNulList(*bytes) : std::vector<std::string>{};
    }

    std::unique_ptr<platform::x11::X11Connection> x;
};

// Whether the middle row of the screen, where labels show, has something on it other than the
// desktop's own colour near a corner.
bool somethingInTheMiddle() {
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    QImage shot = screen->grabWindow(0).toImage();
    if (shot.isNull()) return false;
    QRgb desktop = shot.pixel(20, shot.height() - 20);
    for (int x = 0; x < shot.width(); ++x)
        if (shot.pixel(x, shot.height() / 2) != desktop) return true;
    return false;
}

TEST_F(CommandsOnX11, SwitchReachesTheDesktopWithItsLabel) {
    ASSERT_TRUE(waitFor([] { return !somethingInTheMiddle(); }, 10)) << "the screen's middle is not clear to begin with";
    auto ran = command({"switch", "3"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_TRUE(waitFor([&] { return currentDesktop() == 2u; }, 10)) << errors;
    EXPECT_TRUE(waitFor(somethingInTheMiddle, 3)) << "no label came with desktop 3";
    auto now = command({"current", "--json"});
    auto json = nlohmann::json::parse(now.out, nullptr, false);
    ASSERT_TRUE(json.is_object()) << now.out;
    EXPECT_EQ(json["number"], 3);
    EXPECT_TRUE(json["name"].is_string() && !json["name"].get<std::string>().empty()) << now.out;
    // One that is not there is said so.
    auto missing = command({"switch", "9"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no desktop 9 (there are 4)"), std::string::npos) << missing.err;
}

TEST_F(CommandsOnX11, RenameIsPublishedForThePager) {
    auto ran = command({"rename", "2", "Mail"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(waitFor([&] {
        auto names = desktopNames();
        return names.size() >= 2 && names[1] == "Mail";
    }, 5)) << "_NET_DESKTOP_NAMES does not carry the new name";
    auto list = command({"list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find(" Mail\n"), std::string::npos) << list.out;
}

TEST_F(CommandsOnX11, FollowPrintsOneLinePerOutsideSwitch) {
    QProcess follow;
    follow.setProcessEnvironment(environment());
    follow.start(ZONELET_PATH, {"current", "--follow"});
    ASSERT_TRUE(follow.waitForStarted(5000));
    std::string out;
    auto lines = [&] {
        follow.waitForReadyRead(50);
        out += follow.readAllStandardOutput().toStdString();
        return std::count(out.begin(), out.end(), '\n');
    };
    ASSERT_TRUE(waitFor([&] { return lines() == 1; }, 10)) << out;
    long expected = 1;
    for (int to : {1, 3, 0}) {
        run("wmctrl", {"-s", std::to_string(to)});
        ASSERT_TRUE(waitFor([&] { return currentDesktop() == static_cast<std::uint32_t>(to); }, 5));
        ++expected;
        EXPECT_TRUE(waitFor([&] { return lines() >= expected; }, 5)) << "no line for the switch: " << out;
        // Time for any further line the switch might wrongly bring.
        QThread::msleep(500);
        lines();
    }
    // Each line is the number, then the name.
    std::vector<std::string> numbers;
    for (auto& line : QString::fromStdString(out).split('\n', Qt::SkipEmptyParts))
        numbers.push_back(line.section(' ', 0, 0).toStdString());
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "4", "1"})) << out;
    // The follower ends with the program.
    EXPECT_EQ(command({"quit"}).status, 0);
    ASSERT_TRUE(follow.waitForFinished(10000));
    EXPECT_EQ(follow.exitCode(), 0) << follow.readAllStandardError().toStdString();
}

TEST_F(CommandsOnX11, QuitEndsTheProgramWithExitZero) {
    auto ran = command({"quit"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // The command returns once the program has gone.
    ASSERT_TRUE(program.waitForFinished(2000)) << "still running after quit answered";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    auto after = command({"current"});
    EXPECT_EQ(after.status, 1);
    EXPECT_NE(after.err.find("Zonelet is not running"), std::string::npos) << after.err;
}

}  // namespace
}  // namespace x11test
