// SPDX-License-Identifier: GPL-3.0-or-later
// The running instance's answers to commands, on the simulated desktop: what each command does
// to the program and what it answers, refusals and how often they are logged, and the stream of
// `current --follow`.

#include <algorithm>
#include <fstream>
#include <set>
#include <cmath>

#include "AppDelegate.h"
#include "CommandServer.h"
#include "ControlProtocol.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "platform/Window.h"
#include "platform/qt/QtMenuPresenter.h"

namespace {

using nlohmann::json;
using zonelet::CommandServer;
using zonelet::SpaceManager;
namespace control = zonelet::control;

// A connection as the server sees it: what it was sent, and whether it was closed.
class RecordingChannel : public platform::InstanceChannel {
public:
    void send(std::string line) override {
        // A line sent after the close is dropped, as a closed connection would lose it, so `lines`
        // holds only what a client could have received.
        if (open) lines.push_back(std::move(line));
    }
    // Only the flag changes. What was sent before stays readable, which the tests need because
    // most commands close the channel as soon as they have answered.
    void close() override { open = false; }
    bool isOpen() const override { return open; }

    // The answers, parsed.
    std::vector<control::Answer> answers() const {
        // A line that does not parse fails the test and is left out, so the size of the result
        // counts valid answers only.
        std::vector<control::Answer> out;
        for (auto& l : lines) {
            auto parsed = control::parseAnswer(l);
            EXPECT_TRUE(std::holds_alternative<control::Answer>(parsed)) << l;
            if (auto* a = std::get_if<control::Answer>(&parsed)) out.push_back(*a);
        }
        return out;
    }
    std::vector<std::string> lines;
    // Public so that a test can clear it directly and play a client that went away, without the
    // server having closed anything.
    bool open = true;
};

// Starts the program on a simulated display with four desktops and puts a CommandServer in front
// of it. Tests hand requests straight to the server and read the recorded channel; whatever the
// program does later happens only when the test runs the simulated world on.
class CommandServerTest : public testing_support::SimTest {
protected:
    void SetUp() override {
        // The display and its desktops are there before the program launches, so the launch
        // already finds all four.
        addDisplay(4);
        context();
        auto entry = zonelet::runEntrySequence();
        delegate = entry.delegate;
        delegate->applicationDidFinishLaunching();
        world->runFor(30);  // past the tour
        server = std::make_unique<CommandServer>(delegate);
    }
    // Runs before the fixture's members are destroyed, so the server goes while the delegate it
    // was given is still alive.
    void TearDown() override { server.reset(); }

    // Sends the command's words as a command line would, returns its channel.
    std::shared_ptr<RecordingChannel> ask(std::vector<std::string> words) {
        // Needs at least one word. The first is the command and the rest its arguments: {"switch",
        // "3"} becomes command "switch" with arguments {"3"}. The words do not pass through
        // CommandLine, so the server meets ones that its parse would have refused.
        control::Request request{words.front(), {words.begin() + 1, words.end()}};
        return askLine(control::encode(request));
    }
    std::shared_ptr<RecordingChannel> askLine(const std::string& line, bool tooLarge = false) {
        // Shared with the server, so the test can still read the lines after the server has let
        // the channel go.
        auto channel = std::make_shared<RecordingChannel>();
        server->receive(line, tooLarge, channel);
        return channel;
    }
    // The one answer of a finished command.
    control::Answer only(const std::shared_ptr<RecordingChannel>& channel) {
        auto answers = channel->answers();
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? control::Answer{false, nullptr, "no answer"} : answers.front();
    }
    // The current desktop's position among the ordinary ones, counted from 1 as the commands
    // count. It gives 0 if the active space is not among them, which matches no expected number.
    int activeNumber() {
        auto desktops = world->desktop.ordinaryDesktops();
        auto active = world->desktop.activeSpace();
        for (std::size_t i = 0; i < desktops.size(); ++i)
            if (desktops[i].id == active) return static_cast<int>(i) + 1;
        return 0;
    }
    // Returns the log lines containing the text, so that the size tells how often something was
    // logged.
    std::vector<std::string> logged(const std::string& text) const {
        std::vector<std::string> out;
        for (auto& l : logLines())
            if (l.find(text) != std::string::npos) out.push_back(l);
        return out;
    }

    std::shared_ptr<zonelet::AppDelegate> delegate;
    // Declared after the delegate, so it is also destroyed before it when TearDown has not run.
    std::unique_ptr<CommandServer> server;
};

TEST_F(CommandServerTest, ListAnswersEveryDesktopWithTheCurrentOneMarked) {
    // Index 1 is desktop number 2; naming it shows that given names and default ones appear side
    // by side.
    SpaceManager::shared().setName("Mail", SpaceManager::shared().ordinarySpaces()[1]);
    auto channel = ask({"list", "--json"});
    auto answer = only(channel);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_FALSE(channel->open) << "a finished command's connection stays open";
    auto& desktops = answer.result["desktops"];
    ASSERT_EQ(desktops.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        auto& d = desktops[static_cast<std::size_t>(i)];
        EXPECT_EQ(d["number"], i + 1);
        EXPECT_EQ(d["current"], i == 0);
        EXPECT_EQ(d["display"], 1);
        EXPECT_EQ(d["displayName"], "Display");
        // A "#" and six digits make seven characters, as in "#112233". The digits themselves are
        // not checked.
        EXPECT_TRUE(d["color"].is_string() && d["color"].get<std::string>().size() == 7) << d.dump();
        EXPECT_EQ(d["uuid"], SpaceManager::shared().ordinarySpaces()[static_cast<std::size_t>(i)].uuid);
    }
    EXPECT_EQ(desktops[0]["name"], "Desktop 1");
    EXPECT_EQ(desktops[1]["name"], "Mail");
}

// The members a desktop's JSON has are the ones the manual page's table lists, no more, no less.
TEST_F(CommandServerTest, TheJSONIsTheOneTheManualPageDocuments) {
    // ZONELET_SOURCE_DIR is a string literal that the compiler joins to the path, so the page is
    // found whatever directory the test runs in.
    std::ifstream page(ZONELET_SOURCE_DIR "/data/zonelet.1.in");
    ASSERT_TRUE(page) << "no manual page";
    std::set<std::string> documented;
    // The page is read as a small state machine. Between .TS and .TE only lines with a tab count,
    // which passes over the table's format lines; the first such line is the titles, and from the
    // others the text before the first tab is taken as a member name.
    bool inTable = false, header = true;
    for (std::string line; std::getline(page, line);) {
        // The comma puts both assignments under the condition, so the title row is skipped anew in
        // each table.
        if (line == ".TS") inTable = true, header = true;
        else if (line == ".TE") inTable = false;
        else if (inTable && line.find('\t') != std::string::npos) {
            if (header) header = false;  // the row of column titles
            else documented.insert(line.substr(0, line.find('\t')));
        }
    }
    // Both producers are checked, since list and current could drift apart. Comparing sets finds
    // missing and surplus members alike and ignores their order.
    for (auto& desktop : {CommandServer::listJSON()["desktops"][0], CommandServer::currentJSON()}) {
        std::set<std::string> members;
        for (auto& [key, value] : desktop.items()) members.insert(key);
        EXPECT_EQ(members, documented);
    }
}

TEST_F(CommandServerTest, SwitchReachesTheDesktopAsTheMenuDoesByNumberNameAndStep) {
    auto& manager = SpaceManager::shared();
    manager.setName("Mail", manager.ordinarySpaces()[2]);
    struct Case {
        std::vector<std::string> words;
        int reaches;
    };
    // The rows build on each other, starting from desktop 1. The second "next" is asked on 4, the
    // last one, and stays there; "prev" on 1 stays as well, so steps do not wrap around. "desktop
    // 2" finds the default name "Desktop 2" although the case differs.
    for (auto& c : {Case{{"switch", "3"}, 3}, Case{{"switch", "next"}, 4}, Case{{"switch", "next"}, 4},
                    Case{{"switch", "prev"}, 3}, Case{{"switch", "1"}, 1}, Case{{"switch", "prev"}, 1},
                    Case{{"switch", "Mail"}, 3}, Case{{"switch", "desktop 2"}, 2}}) {
        auto answer = only(ask(c.words));
        EXPECT_TRUE(answer.ok) << c.words[1] << ": " << answer.error;
        // The answer arrives before the simulated time for the switch has passed, so the world is
        // run on before the position is read.
        world->runFor(3);
        EXPECT_EQ(activeNumber(), c.reaches) << c.words[1];
    }
    // The label of the desktop switched to came with it.
    auto* sign = delegate->signs->signFor(world->desktop.activeSpace());
    ASSERT_NE(sign, nullptr);
}

TEST_F(CommandServerTest, SwitchToWhatIsNotThereIsRefusedWithAReason) {
    auto& manager = SpaceManager::shared();
    // Two pairs that differ only in case. "same" equals neither "Same" nor "SAME" exactly, so it
    // is ambiguous and refused; "twin" is exactly the name of desktop 3 and is therefore accepted
    // further down.
    manager.setName("Twin", manager.ordinarySpaces()[1]);
    manager.setName("twin", manager.ordinarySpaces()[2]);
    manager.setName("Same", manager.ordinarySpaces()[3]);
    manager.setName("SAME", manager.ordinarySpaces()[0]);
    struct Case {
        std::vector<std::string> words;
        const char* says;
    };
    // The last three rows are mistakes the command line parse refuses too. The server has to
    // refuse them itself, because a request can arrive without having gone through that parse.
    for (auto& c : {Case{{"switch", "9"}, "no desktop 9 (there are 4)"},
                    Case{{"switch", "Nowhere"}, "no desktop is named \"Nowhere\""},
                    Case{{"switch", "same"}, "2 desktops are named \"same\"; give its number"},
                    Case{{"rename", "5", "X"}, "no desktop 5"},
                    Case{{"switch", "0"}, "is not a desktop number"},
                    Case{{"frobnicate"}, "unknown command \"frobnicate\""},
                    Case{{"list", "--follow"}, "unknown option"}}) {
        auto channel = ask(c.words);
        auto answer = only(channel);
        EXPECT_FALSE(answer.ok) << c.says;
        EXPECT_NE(answer.error.find(c.says), std::string::npos) << answer.error;
        EXPECT_FALSE(channel->open);
    }
    // An exact name wins over one equal but for case.
    EXPECT_TRUE(only(ask({"switch", "twin"})).ok);
    world->runFor(3);
    EXPECT_EQ(activeNumber(), 3);
    EXPECT_EQ(activeNumber(), 3);
}

TEST_F(CommandServerTest, RenameNamesTheDesktopOrTheCurrentOneAndAnEmptyNameClearsIt) {
    auto& manager = SpaceManager::shared();
    // The spaces around the name are trimmed before it is stored, and the answer already carries
    // the trimmed name.
    auto answer = only(ask({"rename", "2", "  Mail "}));
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.result["name"], "Mail");
    EXPECT_EQ(manager.displayName(manager.ordinarySpaces()[1]), "Mail");
    // With a single word there is no number, so the current desktop is meant, here still the
    // first.
    EXPECT_TRUE(only(ask({"rename", "Home"})).ok);
    EXPECT_EQ(manager.displayName(manager.ordinarySpaces()[0]), "Home");
    EXPECT_TRUE(only(ask({"rename", "2", ""})).ok);
    EXPECT_EQ(manager.displayName(manager.ordinarySpaces()[1]), "Desktop 2");
    // Kept as the menu keeps a rename: in the settings.
    auto stored = world->defaults->object(SpaceManager::defaultsKey);
    ASSERT_NE(stored.asDictionary(), nullptr);
    // Desktop 2 was named and then cleared, so only "Home" is left. A cleared name has to be
    // removed, not stored as an empty one.
    EXPECT_EQ(stored.asDictionary()->size(), 1u);
}

TEST_F(CommandServerTest, FollowAnswersAtOnceThenOnceAtEveryChangeOfTheCurrentDesktop) {
    auto follower = ask({"current", "--follow", "--json"});
    EXPECT_TRUE(follower->open);
    // The first answer is there before the world has run at all: a follower learns the current
    // state without waiting for a change.
    ASSERT_EQ(follower->answers().size(), 1u);
    EXPECT_EQ(follower->answers()[0].result["number"], 1);
    EXPECT_EQ(server->followerCount(), 1u);

    // Outside switches, each with every notification the program posts about it.
    auto desktops = world->desktop.ordinaryDesktops();
    for (int to : {2, 4, 3}) {
        world->desktop.makeCurrent(desktops[static_cast<std::size_t>(to - 1)].id);
        world->runFor(2);
    }
    // A change that leaves the current desktop as it was prints nothing; its rename does.
    SpaceManager::shared().setName("Other", SpaceManager::shared().ordinarySpaces()[0]);
    SpaceManager::shared().setName("Here", SpaceManager::shared().ordinarySpaces()[2]);
    // Reloading with nothing changed must not add an answer, even though it makes the program read
    // its desktops again.
    SpaceManager::shared().reload();
    auto answers = follower->answers();
    // One answer at the start, three for the switches and one for renaming desktop 3 while it is
    // current make five. The rename of desktop 1 adds none, which is why the numbers end in 3, 3.
    ASSERT_EQ(answers.size(), 5u) << follower->lines.back();
    std::vector<int> numbers;
    for (auto& a : answers) numbers.push_back(a.result["number"].get<int>());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 4, 3, 3}));
    EXPECT_EQ(answers.back().result["name"], "Here");

    // A follower that has gone gets nothing more and is let go.
    follower->open = false;
    world->desktop.makeCurrent(desktops[0].id);
    world->runFor(2);
    EXPECT_EQ(server->followerCount(), 0u);
}

TEST_F(CommandServerTest, FollowersAreBounded) {
    // Holds on to the channels so that the test can close one of them later.
    std::vector<std::shared_ptr<RecordingChannel>> followers;
    for (std::size_t i = 0; i < CommandServer::maxFollowers; ++i) followers.push_back(ask({"current", "--follow"}));
    // One more than the bound. It is refused with an answer and then closed, so the client learns
    // the reason.
    auto refused = ask({"current", "--follow"});
    EXPECT_FALSE(only(refused).ok);
    EXPECT_FALSE(refused->open);
    // No desktop change follows, so the free place has to be found when the next follower asks,
    // not only when an answer is sent.
    followers.front()->open = false;  // one goes: room for one
    EXPECT_TRUE(ask({"current", "--follow"})->open);
}

TEST_F(CommandServerTest, BrokenRequestsGetAClearAnswerAndAreLoggedOncePerKind) {
    struct Case {
        std::string line;
        bool tooLarge;
        const char* says;
    };
    // The first row's line is empty, which alone would be "not JSON"; the flag must win over the
    // content.
    const Case cases[] = {
        {"", true, "request: too large"},
        {"garbage", false, "malformed request: not JSON"},
        {R"({"v":9,"command":"list"})", false, "protocol version 9 is not spoken here"},
    };
    // Three rounds of three kinds are nine refusals. Each gets its answer, but the log ends up
    // with one line per kind, so a client that keeps sending broken requests cannot fill it.
    for (int round = 0; round < 3; ++round) {
        for (auto& c : cases) {
            auto channel = askLine(c.line, c.tooLarge);
            auto answer = only(channel);
            EXPECT_FALSE(answer.ok);
            EXPECT_NE(answer.error.find(c.says), std::string::npos) << answer.error;
            EXPECT_FALSE(channel->open);
        }
    }
    for (const char* kind : {"too large", "malformed", "of an unknown version"})
        EXPECT_EQ(logged(std::string("refused a command request that is ") + kind).size(), 1u) << kind;
    // And the instance still answers.
    EXPECT_TRUE(only(ask({"current"})).ok);
}

TEST_F(CommandServerTest, LabelsDoWhatTheHotCornerDoes) {
    int approached = 0;
    auto original = delegate->hot->onApproach;
    // The original handler is wrapped, not replaced: the counter shows that the command goes
    // through the hot corner's callback, and the call to the original makes the labels really
    // appear.
    delegate->hot->onApproach = [&] {
        ++approached;
        original();
    };
    EXPECT_TRUE(only(ask({"labels"})).ok);
    EXPECT_EQ(approached, 1);
    EXPECT_TRUE(delegate->signs->isShowing());
}

TEST_F(CommandServerTest, MenuOpensAtThePointerInsideTheScreen) {
    // The frame measured below comes from this presenter, so it has to be in place before the
    // first menu opens.
    world->statusBar.setPresenter(std::make_unique<platform::qt::QtMenuPresenter>(world->appearance));
    const platform::Rect screen{0, 0, 1440, 900};
    // In the middle, and in the corners, where a menu hanging from the pointer would leave it.
    for (platform::Point pointer : {platform::Point{700, 450}, platform::Point{1438, 2}, platform::Point{2, 898},
                                    platform::Point{1439, 899}}) {
        world->events.movePointer(pointer);
        EXPECT_TRUE(only(ask({"menu"})).ok);
        // The answer has arrived while the menu is still open, so the command does not wait for
        // the user to choose.
        auto* menu = world->statusBar.openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu, delegate->menuBar->statusItem().menu());
        auto frame = world->statusBar.presenter()->frame(*menu);
        ASSERT_TRUE(frame.has_value());
        EXPECT_TRUE(frame->minX() >= screen.minX() && frame->maxX() <= screen.maxX() &&
                    frame->minY() >= screen.minY() && frame->maxY() <= screen.maxY())
            << pointer.x << "," << pointer.y << ": " << frame->x << "," << frame->y << " " << frame->width << "x"
            << frame->height;
        // At the pointer: a corner of the menu is next to it.
        double dx = std::min(std::abs(frame->minX() - pointer.x), std::abs(frame->maxX() - pointer.x));
        double dy = std::min(std::abs(frame->minY() - pointer.y), std::abs(frame->maxY() - pointer.y));
        EXPECT_LE(std::max(dx, dy), 8.0) << pointer.x << "," << pointer.y;
        // Closed again so that the next round has to open a menu at its own pointer position.
        menu->cancelTracking();
    }
}

TEST_F(CommandServerTest, PreferencesOpenOnTheTabAsked) {
    EXPECT_TRUE(only(ask({"preferences", "theme"})).ok);
    auto& preferences = zonelet::PreferencesWindowController::shared();
    EXPECT_TRUE(preferences.isOpen());
    // Tabs are counted from 0, so "theme" is the fourth.
    EXPECT_EQ(preferences.selectedTabIndex, 3);
    EXPECT_EQ(logged("another start asked for the preferences window").size(), 1u);
}

TEST_F(CommandServerTest, QuitEndsTheProgramAfterAnsweringAndKeepsTheConnectionToTheEnd) {
    auto channel = ask({"quit"});
    EXPECT_TRUE(only(channel).ok);
    // Unlike other finished commands, quit leaves closing to the end of the program, which a
    // waiting client can take as the sign that it is gone.
    EXPECT_TRUE(channel->open) << "the command returns once the instance has gone";
    EXPECT_FALSE(world->application.isTerminated()) << "the answer goes first";
    // The end is only scheduled by the command and happens once the world runs, which gives the
    // answer time to go out.
    world->runFor(0.1);
    EXPECT_TRUE(world->application.isTerminated());
    EXPECT_EQ(world->application.exitStatus, 0);
}

}  // namespace
