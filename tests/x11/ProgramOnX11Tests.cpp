// The real program as a process on the private X desktop: the backend it picks, the names it
// publishes from the user's stored choices, the heat order an outside click changes, and a
// clean end. Its defaults live in a temporary config directory.

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <tuple>
#include <vector>

#include "X11Desk.h"
#include "platform/x11/DesktopSlots.h"

namespace x11test {
namespace {

const std::vector<std::string> kSlots{"11111111-aaaa-4aaa-8aaa-000000000001", "22222222-aaaa-4aaa-8aaa-000000000002",
                                      "33333333-aaaa-4aaa-8aaa-000000000003", "44444444-aaaa-4aaa-8aaa-000000000004"};

class ProgramOnX11 : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        config = temporary.path().toStdString() + "/zonelet";
        QDir().mkpath(QString::fromStdString(config));
        x = platform::x11::X11Connection::open();
        ASSERT_TRUE(x);
    }
    std::vector<std::string> rootStrings(const char* property) {
        auto bytes = x->rootBytes(x->atom(property), x->atom("UTF8_STRING"));
        return bytes ? platform::x11::splitNulList(*bytes) : std::vector<std::string>{};
    }
    void writeConfig(const std::string& file, const nlohmann::json& json) {
        std::ofstream(config + "/" + file) << json.dump();
    }
    nlohmann::json readConfig(const std::string& file) {
        std::ifstream in(config + "/" + file);
        return nlohmann::json::parse(in, nullptr, false);
    }

    // How often the program has drawn the label showing `name` since it started.
    int labelDrawings(const std::string& name) const { return count("label text drawn: " + name + " ("); }
    // How often it has painted that label's window.
    int labelPaints(const std::string& name) const { return count("label painted: " + name + "\n"); }
    int count(const std::string& line) const {
        int n = 0;
        for (auto at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1)) ++n;
        return n;
    }
    std::string config;
    std::unique_ptr<platform::x11::X11Connection> x;
};

TEST_F(ProgramOnX11, AutoPicksX11PublishesStoredNamesFollowsClicksAndEndsCleanly) {
    writeConfig("x11-desktops.json", {{"slots", kSlots}});
    writeConfig("app.zonelet.json", {{"SpaceNames", {{kSlots[2], "Mail"}}}});
    start();
    EXPECT_TRUE(waitFor([&] { return rootStrings("_ZONELET_DESKTOP_UUIDS") == kSlots; }, 10))
        << "the program did not take the remembered uuids; stderr:\n" << errors;
    EXPECT_TRUE(waitFor([&] {
        auto names = rootStrings("_NET_DESKTOP_NAMES");
        return names.size() >= 4 && names[2] == "Mail";
    }, 5)) << "the stored name is not in _NET_DESKTOP_NAMES";
    EXPECT_EQ(errors.find("simulated desktop"), std::string::npos) << errors;

    // Every label is bound at launch: no tour flips through the desktops.
    ASSERT_TRUE(waitFor([&] { return errors.find("labels bound to all 4 desktops") != std::string::npos; }, 25))
        << errors;
    waitFor([] { return false; }, 2);
    EXPECT_EQ(errors.find("tour start"), std::string::npos) << errors;
    EXPECT_EQ(x->rootCardinal(x->ewmh()->_NET_CURRENT_DESKTOP), 0u);

    // An outside switch, then a click outside the program: that desktop is the warmest.
    run("wmctrl", {"-s", "3"});
    ASSERT_TRUE(waitFor([&] { return x->rootCardinal(x->ewmh()->_NET_CURRENT_DESKTOP) == 3u; }, 3));
    waitFor([] { return false; }, 0.3);
    run("xdotool", {"click", "1"});
    EXPECT_TRUE(waitFor([&] {
        auto json = readConfig("app.zonelet.json");
        if (!json.is_object() || !json.contains("SpaceHeatRecency")) return false;
        auto& order = json["SpaceHeatRecency"];
        return order.is_array() && !order.empty() && order[0] == kSlots[3];
    }, 5)) << "the click did not make desktop 4 the most recent: " << readConfig("app.zonelet.json").dump()
             << "\nstderr:\n" << errors;

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(ProgramOnX11, NamesStayAttachedThroughKillsAtRandomMomentsAndDesktopCountChanges) {
    const std::vector<std::string> names{"Web", "Mail", "Code", "Music"};
    nlohmann::json stored;
    for (std::size_t i = 0; i < 4; ++i) stored[kSlots[i]] = names[i];
    writeConfig("x11-desktops.json", {{"slots", kSlots}});
    writeConfig("app.zonelet.json", {{"SpaceNames", stored}});
    // The window manager's names as they were, for the cases after this one.
    auto namesAtom = x->ewmh()->_NET_DESKTOP_NAMES;
    auto windowManagerNames = x->rootBytes(namesAtom, x->atom("UTF8_STRING"));
    struct Restore {
        std::function<void()> run;
        ~Restore() { run(); }
    } restore{[&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        run("wmctrl", {"-n", "4"});
        if (windowManagerNames)
            x->setRootBytes(namesAtom, x->atom("UTF8_STRING"), 8, windowManagerNames->data(),
                            static_cast<std::uint32_t>(windowManagerNames->size()));
    }};
    auto seed = static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Now and then a new X session: nothing left on the root window.
        if (round % 3 == 2) resetDesktop(between(1, 6));
        start();
        // The kill comes at a random moment: during the start, or just after a change of the
        // desktop count, while the program is taking it in.
        if (between(0, 1)) {
            waitFor([] { return false; }, between(0, 800) / 1000.0);
        } else {
            waitFor([&] { return errors.find("labels bound") != std::string::npos; }, 10);
            run("wmctrl", {"-n", std::to_string(between(1, 6))});
            waitFor([] { return false; }, between(0, 300) / 1000.0);
        }
        program.kill();
        ASSERT_TRUE(program.waitForFinished(5000));
        errors.clear();
    }
    run("wmctrl", {"-n", "4"});
    start();
    // Names a killed instance published can already be on the root: the uuids published beside
    // them are waited for too, not read at once.
    ASSERT_TRUE(waitFor([&] {
        auto shown = rootStrings("_NET_DESKTOP_NAMES");
        return shown.size() >= 4 && std::equal(names.begin(), names.end(), shown.begin()) &&
               rootStrings("_ZONELET_DESKTOP_UUIDS").size() >= 4;
    }, 10)) << "the names came off their desktops; the root shows "
            << nlohmann::json(rootStrings("_NET_DESKTOP_NAMES")).dump() << "; the slots file holds "
            << readConfig("x11-desktops.json").dump() << "\n" << errors;
    auto uuids = rootStrings("_ZONELET_DESKTOP_UUIDS");
    ASSERT_GE(uuids.size(), 4u);
    EXPECT_TRUE(std::equal(kSlots.begin(), kSlots.end(), uuids.begin())) << nlohmann::json(uuids).dump();
    EXPECT_EQ(readConfig("app.zonelet.json")["SpaceNames"], stored);
    auto file = platform::x11::readSlotsFile(config + "/x11-desktops.json");
    ASSERT_EQ(file.state, platform::x11::SlotsFileRead::State::read) << file.problem;
    EXPECT_TRUE(std::equal(kSlots.begin(), kSlots.end(), file.uuids.begin()));
}

// A label is drawn once for what it shows: an outside switch draws the label reached at most
// once, the one left not at all, and a label shown again as it was is only mapped.
TEST_F(ProgramOnX11, AnOutsideSwitchDrawsEachLabelAtMostOnce) {
    writeConfig("x11-desktops.json", {{"slots", kSlots}});
    writeConfig("app.zonelet.json", {{"SpaceNames", {{kSlots[0], "Web"}, {kSlots[1], "Mail"}, {kSlots[2], "Code"}}}});
    loggingRules = "zonelet.label.paint.debug=true";
    start();
    ASSERT_TRUE(waitFor([&] { return errors.find("labels bound to all 4 desktops") != std::string::npos; }, 25))
        << errors;
    waitFor([] { return false; }, 1.5);  // the first label's arrival fade
    int web = labelDrawings("Web"), mail = labelDrawings("Mail");
    auto drawnBefore = [&] { return std::pair{labelDrawings("Web"), labelDrawings("Mail")}; };

    auto switchTo = [&](std::uint32_t desktop) {
        run("wmctrl", {"-s", std::to_string(desktop)});
        ASSERT_TRUE(waitFor([&] { return x->rootCardinal(x->ewmh()->_NET_CURRENT_DESKTOP) == desktop; }, 3));
        waitFor([] { return false; }, 1.2);  // mapped, shaped, faded
    };
    // Each switch draws the label reached at most once and the one left not at all.
    switchTo(1);
    EXPECT_LE(labelDrawings("Mail") - mail, 1) << errors;
    EXPECT_EQ(labelDrawings("Web"), web) << "the label left was drawn again\n" << errors;
    std::tie(web, mail) = drawnBefore();
    switchTo(0);
    EXPECT_LE(labelDrawings("Web") - web, 1) << errors;
    EXPECT_EQ(labelDrawings("Mail"), mail) << "the label left was drawn again\n" << errors;
    // Both labels have been shown now, and the count saw them drawn.
    EXPECT_GE(labelDrawings("Mail"), 1) << errors;
    EXPECT_GE(labelDrawings("Web"), 1) << errors;

    // There and back again: both labels are shown as they were, and neither is drawn again.
    std::tie(web, mail) = drawnBefore();
    switchTo(1);
    switchTo(0);
    EXPECT_EQ(labelDrawings("Web"), web) << errors;
    EXPECT_EQ(labelDrawings("Mail"), mail) << errors;

    // Round three desktops, each label's heat changes twice while it is hidden and comes back
    // to what it was at its last arrival: the next two rounds draw no label, and a label is not
    // painted for the looks it passed through (a paint at every arrival). The desktop may still
    // have a label painted now and then on its own (icewm did once, a bottom panel twice in a
    // round), so the paints are counted over six arrivals and must stay fewer than those.
    for (std::uint32_t desktop : {1, 2, 0, 1, 2}) switchTo(desktop);
    auto drawings = [&] { return labelDrawings("Web") + labelDrawings("Mail") + labelDrawings("Code"); };
    auto paints = [&] { return labelPaints("Web") + labelPaints("Mail") + labelPaints("Code"); };
    int drawn = drawings(), painted = paints();
    EXPECT_GE(painted, 3) << "the paints are not counted\n" << errors;
    const std::vector<std::uint32_t> rounds{0, 1, 2, 0, 1, 2};
    for (std::uint32_t desktop : rounds) switchTo(desktop);
    EXPECT_EQ(drawings(), drawn) << errors;
    EXPECT_LT(paints() - painted, static_cast<int>(rounds.size()))
        << "labels painted again for looks they had while hidden\n" << errors;
}

TEST_F(ProgramOnX11, ExplicitX11WithoutAWindowManagerExitsOneWithAMessage) {
    QProcess p;
    auto env = environment();
    p.setProcessEnvironment(env);
    p.start(ZONELET_SOURCE_DIR "/scripts/x11-desktop", {"--wm", "none", "--", ZONELET_PATH, "--backend", "x11"});
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(p.waitForFinished(30000));
    auto err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 1) << err;
    EXPECT_NE(err.find("--backend x11: no EWMH window manager answers"), std::string::npos) << err;
}

// On a display without a window manager the program does not run an invisible desktop: it says
// why on standard error, shows the same words in a notice window and exits 1.
TEST_F(ProgramOnX11, AutoWithoutAWindowManagerShowsWhyAndExitsOne) {
    QProcess p;
    p.setProcessEnvironment(environment());
    // xdotool waits for the notice on that private display and prints its window's title.
    const char* script = "\"$0\" & pid=$!; timeout 30 xdotool search --sync --name '^Zonelet$' getwindowname; wait $pid";
    p.start(ZONELET_SOURCE_DIR "/scripts/x11-desktop", {"--wm", "none", "--", "sh", "-c", script, ZONELET_PATH});
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(p.waitForFinished(60000));
    auto err = p.readAllStandardError().toStdString();
    auto out = p.readAllStandardOutput().toStdString();
    EXPECT_EQ(p.exitCode(), 1) << err;
    EXPECT_NE(err.find(": X11: no window manager with EWMH desktops answers\n"), std::string::npos) << err;
    EXPECT_NE(err.find("x11: no EWMH window manager answers (_NET_SUPPORTING_WM_CHECK)"), std::string::npos) << err;
    EXPECT_EQ(err.find("simulated desktop:"), std::string::npos) << err;
    EXPECT_EQ(err.find("tour start"), std::string::npos) << err;
    EXPECT_EQ(out, "Zonelet\n") << "the notice window did not show";
}

TEST_F(ProgramOnX11, AnUnknownBackendIsAUsageError) {
    start({"--backend", "wayland"});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 2);
    auto err = program.readAllStandardError().toStdString();
    EXPECT_NE(err.find("unknown backend \"wayland\""), std::string::npos) << err;
    EXPECT_NE(err.find("Try 'zonelet --help'"), std::string::npos) << err;
}

}  // namespace
}  // namespace x11test
