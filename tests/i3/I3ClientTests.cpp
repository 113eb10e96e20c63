// SPDX-License-Identifier: GPL-3.0-or-later
// The backend's desktops against a private fake window manager: the layout it reads, the
// events it follows, the names it publishes (again when a workspace comes back), and what a
// broken answer does: one log line, then connections again on the virtual clock's backoff,
// with no name lost.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeI3.h"
#include "platform/NotificationCenter.h"
#include "platform/i3/I3WindowServer.h"

namespace platform::i3 {
namespace {

using i3test::FakeI3;

// Connects an I3Client and an I3WindowServer to a FakeI3 and checks both ends: what the server's
// layout shows and what the fake was told. Two kinds of time are at work: the fake answers in real
// time on its own thread, while retries wait on a virtual clock that moves when a test calls
// queue.runFor(). settle() bridges them by pumping Qt and the queue until a condition holds. In
// these tests a space's id is its workspace's number plus one, so workspace 1 is space 2 and
// workspace 3 is space 4. The tests at the end build their own client, as they need another setup
// before connecting.
class I3ClientTest : public testing::Test {
protected:
    void SetUp() override { start("ipc.sock"); }
    // A fresh window manager on its own socket and the program connected to it.
    void start(const std::string& socket) {
        // Taken down from the user to the used: the server holds a reference to the client, and
        // the client's socketPath reads `fake`.
        server.reset();
        client.reset();
        fake.reset();
        ASSERT_TRUE(dir.isValid());
        fake = std::make_unique<FakeI3>(dir.path().toStdString() + "/" + socket);
        I3Client::Options options;
        options.queue = &queue;
        // Looked up through `this` when called, so it gives the path of the fake that is current
        // then.
        options.socketPath = [this]() -> std::optional<std::string> { return fake->socketPath(); };
        options.log = [this](const std::string& line) { logged.push_back(line); };
        client = std::make_unique<I3Client>(std::move(options));
        // One pixel becomes one unit, so the expected rectangles can be written with the fake's
        // own numbers.
        server = std::make_unique<I3WindowServer>(*client, queue, center, identities,
                                                  [](const PixelRect& r) { return Rect{double(r.x), double(r.y), double(r.width), double(r.height)}; });
        // Set after the server exists, because both callbacks use it, and before connect(), so
        // that nothing reported while connecting goes unheard.
        client->setListener({[this] { server->refresh(); }, [this](const Event& e) { server->eventArrived(e); }});
        observation = center.addObserver(std::string(notifications::activeSpaceDidChange), [this] { ++announced; });
        std::string error;
        // A failed ASSERT leaves start() but not the test that called it; a test that calls
        // start() itself has to check the connection again.
        ASSERT_TRUE(client->connect(error)) << error;
    }
    // The client goes while the fake is still there to talk to; the fake itself goes with the
    // members.
    void TearDown() override {
        server.reset();
        client.reset();
    }

    // Takes what the sockets and the queue have now, until `done` or a real second has passed
    // (the fake answers on its own thread); the virtual clock does not move.
    bool settle(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents();
            // Zero seconds runs what is due now and leaves the retry timers where they are.
            queue.runFor(0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A last look, for a condition that came true during the final sleep.
        return done();
    }
    // Lets what is on its way arrive: the fake answers within milliseconds.
    void settle() {
        // A fixed wait, for tests that expect nothing more to happen and so have no condition to
        // wait for.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
        while (std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents();
            queue.runFor(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::optional<std::uint64_t> active() { return server->activeSpace(); }
    // The names as the window manager has them. Comparing these as well as the layout shows that a
    // rename really reached the other side.
    std::vector<std::string> fakeNames() {
        std::vector<std::string> out;
        for (auto& w : fake->workspaces()) out.push_back(w.name);
        return out;
    }
    // Asks the same identities the server uses, so a test can key a chosen name by the uuid the
    // server will look for.
    std::string uuidOf(int num) { return identities.forNumber(num); }

    // Declared first and so destroyed last, after the fake has removed its socket from the folder.
    QTemporaryDir dir;
    VirtualClock clock;
    MainQueue queue{clock};
    NotificationCenter center;
    // Predictable uuids: the first ends in 100000000001, the next in 100000000002. Starting from
    // 100000000000 keeps the last group at its twelve digits. The counter is static and runs on
    // from test to test.
    WorkspaceIdentities identities{std::nullopt, [] { static int n; return "00000000-0000-4000-8000-" + std::to_string(100000000000 + ++n); }};
    // Declared before the client and the server, so it outlives them if a test ends early.
    std::unique_ptr<FakeI3> fake;
    std::unique_ptr<I3Client> client;
    std::unique_ptr<I3WindowServer> server;
    std::vector<std::string> logged;
    Observation observation;
    int announced = 0;
};

TEST_F(I3ClientTest, OutputsAreDisplaysAndTheFocusedWorkspaceIsActive) {
    auto& layout = server->layout();
    ASSERT_EQ(layout.displays.size(), 2u);
    EXPECT_EQ(layout.displays[0].output, "A");
    EXPECT_EQ(layout.displays[1].output, "B");
    EXPECT_EQ(layout.displays[1].rect, (PixelRect{1000, 0, 800, 600}));
    EXPECT_EQ(active(), 2u);  // workspace 1
    // B shows workspace 2, which is space 3, although the focus is on A.
    EXPECT_EQ(layout.displays[1].current, 3u);
    EXPECT_TRUE(logged.empty());
}

TEST_F(I3ClientTest, AnOutsideSwitchIsFollowedFromTheEventsAndAnnounced) {
    fake->runCommand("workspace number 3");
    // Space 4 is workspace 3, which the fake had to create.
    ASSERT_TRUE(settle([&] { return active() == 4u; }));
    // The focus was on A, so the new workspace opened there.
    EXPECT_EQ(server->layout().displayOf(4)->output, "A");
    // A lower bound, because one switch may be announced in more than one step.
    EXPECT_GE(announced, 1);
    // Workspace 1 was empty: it is gone.
    EXPECT_EQ(server->layout().space(2), nullptr);
}

TEST_F(I3ClientTest, AWorkspaceMadeByTheSwitchIsListedOneTurnBeforeItIsActive) {
    std::vector<std::pair<bool, std::optional<std::uint64_t>>> seen;  // workspace 3 listed, active
    auto watch = center.addObserver(std::string(notifications::activeSpaceDidChange), [&] {
        seen.emplace_back(server->layout().space(4) != nullptr, server->activeSpace());
    });
    // Lets any announcement left from connecting arrive first, so that seen[0] belongs to the
    // switch.
    settle();
    seen.clear();
    fake->runCommand("workspace number 3");
    ASSERT_TRUE(settle([&] { return !seen.empty() && seen.back().second == 4u; }));
    ASSERT_GE(seen.size(), 2u);
    // First 3 is listed while workspace 1 (space 2) is still active; the next announcement has 3
    // active (space 4).
    EXPECT_EQ(seen[0], std::make_pair(true, std::optional<std::uint64_t>(2)));
    EXPECT_EQ(seen[1], std::make_pair(true, std::optional<std::uint64_t>(4)));
    // Back to a workspace that exists: at once.
    seen.clear();
    // Keeps workspace 3 when it is left, so this part is about the switch alone and not a
    // workspace vanishing.
    fake->setKept({"3"});
    server->switchTo(3);
    ASSERT_TRUE(settle([&] { return !seen.empty(); }));
    // The very first announcement already has the target active: workspace 2 was listed, so no
    // step in between is needed.
    EXPECT_EQ(seen.front().second, 3u);
}

TEST_F(I3ClientTest, ASwitchFromTheProgramIsAWorkspaceNumberCommand) {
    server->switchTo(3);
    ASSERT_TRUE(settle([&] { return active() == 3u; }));
    // switchTo() takes the space id 3, and the command names workspace 2. Comparing the whole list
    // also proves that it was sent once and that connecting sends no commands.
    EXPECT_EQ(fake->commandsReceived(), std::vector<std::string>{"workspace number 2"});
}

TEST_F(I3ClientTest, AChosenNameIsPublishedAndComesBackWithItsWorkspace) {
    // Without this the fake would drop workspace 2 when it is left, and the names below would
    // differ.
    fake->setKept({"2"});
    fake->runCommand("workspace number 3");
    ASSERT_TRUE(settle([&] { return active() == 4u; }));
    // Names are keyed by uuid; the workspace itself is renamed to its number, a colon and the
    // name.
    server->setChosenNames({{uuidOf(3), "Mail"}});
    ASSERT_TRUE(settle([&] { return server->layout().space(4) && server->layout().space(4)->name == "3:Mail"; }));
    EXPECT_EQ(fakeNames(), (std::vector<std::string>{"2", "3:Mail"}));

    // Left empty, it vanishes; brought back from outside as plain "3", it gets its name again.
    server->switchTo(3);
    ASSERT_TRUE(settle([&] { return server->layout().space(4) == nullptr; }));
    fake->runCommand("workspace number 3");
    ASSERT_TRUE(settle([&] { return server->layout().space(4) && server->layout().space(4)->name == "3:Mail"; }));
    EXPECT_EQ(fakeNames(), (std::vector<std::string>{"2", "3:Mail"}));
    // The uuid belongs to the number, so the workspace that came back is the same one to the
    // program.
    EXPECT_EQ(server->layout().space(4)->uuid, uuidOf(3));
}

TEST_F(I3ClientTest, ANameTakenBackGivesTheWorkspaceItsNumberAgain) {
    server->setChosenNames({{uuidOf(2), "Web"}});
    ASSERT_TRUE(settle([&] { return fakeNames() == std::vector<std::string>{"1", "2:Web"}; }));
    // An empty map takes every chosen name back, and "2:Web" has to become plain "2".
    server->setChosenNames({});
    EXPECT_TRUE(settle([&] { return fakeNames() == std::vector<std::string>{"1", "2"}; }));
}

// A rename made in another program is the workspace's chosen name from then on, announced by
// uuid and never turned back; the program's own renames coming back are no such rename.
TEST_F(I3ClientTest, AWorkspaceRenamedOutsideTakesThatNameAndKeepsIt) {
    // One outside rename and what must follow from it. `chosen` is published before the command
    // runs; `announced` is what the listener should hear, in order.
    struct Case {
        const char* what;
        std::map<std::string, std::string, std::less<>> chosen;  // by workspace number
        std::string command;                                     // another program's; "" none
        std::vector<std::pair<int, std::string>> announced;       // by workspace number; -1: named "Mail"
        std::vector<std::string> names;                           // the workspaces' after it
    };
    const Case cases[] = {
        {"a name given", {}, R"(rename workspace "2" to "2:Mail")", {{2, "Mail"}}, {"1", "2:Mail"}},
        {"a name over the chosen one", {{"2", "Web"}}, R"(rename workspace "2:Web" to "2:Post")", {{2, "Post"}},
         {"1", "2:Post"}},
        {"the name taken away", {{"2", "Web"}}, R"(rename workspace "2:Web" to "2")", {{2, ""}}, {"1", "2"}},
        {"spaces around it", {}, R"(rename workspace "2" to "2:  Mail ")", {{2, "Mail"}}, {"1", "2:  Mail "}},
        {"a new number", {}, R"(rename workspace "2" to "5:Mail")", {{5, "Mail"}}, {"1", "5:Mail"}},
        {"a new number that had a name of its own", {{"5", "Web"}}, R"(rename workspace "2" to "5:Mail")",
         {{5, "Mail"}}, {"1", "5:Mail"}},
        {"no number", {}, R"(rename workspace "2" to "Mail")", {{-1, "Mail"}}, {"1", "Mail"}},
        {"the program's own", {{"2", "Web"}}, "", {}, {"1", "2:Web"}},
        {"the name it already has", {{"2", "Web"}}, R"(rename workspace "2:Web" to "2:Web")", {}, {"1", "2:Web"}},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fake on a socket of its own, so no workspace or recorded command
        // carries over. `identities` does carry over, and a number keeps its uuid.
        start("case" + std::to_string(++n) + ".sock");
        // Needed because a failed ASSERT inside start() would not stop this loop.
        ASSERT_TRUE(client->isConnected());
        std::vector<std::pair<std::string, std::string>> heard;
        I3WindowServer::Listener listener;
        listener.outsideRename = [&](const std::string& uuid, const std::string& name) { heard.emplace_back(uuid, name); };
        server->addListener(std::move(listener));
        std::map<std::string, std::string, std::less<>> chosen;
        // The table writes workspace numbers; the server wants uuids.
        for (auto& [num, name] : c.chosen) chosen.emplace(uuidOf(std::stoi(num)), name);
        server->setChosenNames(chosen);
        std::vector<std::string> before{"1"};
        const bool twoNamed = c.chosen.count("2") > 0;
        before.push_back(twoNamed ? "2:" + c.chosen.at("2") : "2");
        // Waits for both sides: the fake must have the program's own rename and the layout must
        // show it. Otherwise that rename could still be on its way when the outside one is made.
        ASSERT_TRUE(settle([&] {
            auto* two = server->layout().space(3);
            return fakeNames() == before && two && two->name == before[1];
        }));
        if (!c.command.empty()) fake->runCommand(c.command);
        std::vector<std::pair<std::string, std::string>> expected;
        for (auto& [num, name] : c.announced)
            expected.emplace_back(num < 0 ? identities.forName("Mail") : uuidOf(num), name);
        // First waits for what is expected, then for a fixed time, so that a second announcement
        // or a rename back would be caught.
        if (!expected.empty()) settle([&] { return heard == expected; });
        settle();
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(fakeNames(), c.names);
        // Nothing was renamed back: the program sent no rename after its own.
        auto commands = fake->commandsReceived();
        // Outside renames go through runCommand() and are not recorded, so this counts the
        // program's own: one when "2:Web" was published, else none. The name chosen for workspace
        // 5 sends none, even when 2 becomes "5:Mail".
        EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](auto& t) { return t.starts_with("rename"); }),
                  twoNamed ? 1 : 0);
    }
}

// What each output leaves its shown workspace is asked when wanted: a bar sends no event.
TEST_F(I3ClientTest, EachOutputsUsableAreaIsItsShownWorkspaces) {
    // One area per output, A first. The 20 pixels of A's bar leave 780 of its 800.
    EXPECT_EQ(server->usableAreas(), (std::vector<PixelRect>{{0, 20, 1000, 780}, {1000, 0, 800, 600}}));
    fake->replaceNextReply(message::getWorkspaces, encode(message::getWorkspaces, "not json"));
    // An answer that cannot be read gives no areas at all, not old or partial ones.
    EXPECT_TRUE(server->usableAreas().empty());
}

// One way for the connection to go wrong. `cause` brings it about and `logged` must appear in the
// line it produces.
struct Fault {
    const char* what;
    std::function<void(FakeI3&, I3WindowServer&)> cause;
    const char* logged;  // part of the one log line
};

TEST_F(I3ClientTest, ABrokenAnswerIsOneLogLineAndAConnectionAgainAfterTheBackoffWithNoNameLost) {
    // Makes a cause that queues the bytes as the next reply and then has the server ask, so the
    // client meets them. The inner lambda captures by value because it outlives this call.
    auto refreshWith = [](std::uint32_t type, std::string bytes) {
        return [type, bytes](FakeI3& f, I3WindowServer& s) {
            f.replaceNextReply(type, bytes);
            s.refresh();
        };
    };
    // A frame with no payload whose length field, at offset 6, is overwritten to claim 2147483647
    // bytes. The client has to refuse it from the header, as the rest never comes.
    std::string tooLarge = encode(message::getWorkspaces, "");
    std::uint32_t huge = 0x7FFFFFFF;
    std::memcpy(tooLarge.data() + 6, &huge, 4);
    const Fault faults[] = {
        {"reply not JSON", refreshWith(message::getWorkspaces, encode(message::getWorkspaces, "<html>oops")),
         "get_workspaces reply is not JSON"},
        {"reply of another shape", refreshWith(message::getOutputs, encode(message::getOutputs, R"({"outputs": []})")),
         "get_outputs reply is not a list of outputs"},
        {"reply too large", refreshWith(message::getWorkspaces, tooLarge), "too large"},
        {"reply of another type", refreshWith(message::getWorkspaces, encode(message::getTree, "{}")),
         "answered with a get_tree"},
        {"reply without framing", refreshWith(message::getOutputs, "HTTP/1.0 400 Bad Request\r\n\r\n"),
         "does not start with \"i3-ipc\""},
        {"event not JSON", [](FakeI3& f, I3WindowServer&) { f.sendToSubscribers(encode(event::workspace, "{{{")); },
         "workspace event is not JSON"},
        {"connections closed", [](FakeI3& f, I3WindowServer&) { f.dropConnections(); }, "closed the socket"},
    };
    // Gives workspace 1 a name before the first fault, so that there is one to lose.
    server->setChosenNames({{uuidOf(1), "Home"}});
    ASSERT_TRUE(settle([&] { return fakeNames() == std::vector<std::string>{"1:Home", "2"}; }));
    for (auto& f : faults) {
        logged.clear();
        auto accepted = fake->connectionsAccepted();
        // A copy, to compare with the layout after the connection is lost.
        auto before = server->layout();
        f.cause(*fake, *server);
        ASSERT_TRUE(settle([&] { return !client->isConnected(); })) << f.what;
        // One line per fault, however many connections or requests it upset.
        ASSERT_EQ(logged.size(), 1u) << f.what;
        EXPECT_NE(logged[0].find(f.logged), std::string::npos) << f.what << ": " << logged[0];
        // The same first delay for each fault in the list: a successful connection starts the
        // backoff over.
        EXPECT_NE(logged[0].find("connecting again in 0.25 s"), std::string::npos) << logged[0];
        EXPECT_EQ(server->layout(), before) << f.what << ": the last layout stays until the next";

        // Stops 0.01 s short of the first delay and checks that nothing was tried; the next step
        // covers the rest.
        queue.runFor(I3Client::kFirstRetrySeconds - 0.01);
        settle();
        EXPECT_FALSE(client->isConnected()) << f.what;
        EXPECT_EQ(fake->connectionsAccepted(), accepted) << f.what;
        queue.runFor(0.01);
        ASSERT_TRUE(settle([&] { return client->isConnected(); })) << f.what;
        // Connecting takes exactly two sockets, so any other number means a missing or a repeated
        // attempt.
        EXPECT_EQ(fake->connectionsAccepted(), accepted + 2) << f.what;
        ASSERT_EQ(logged.size(), 2u) << f.what;
        EXPECT_NE(logged[1].find("connected again"), std::string::npos) << logged[1];
        EXPECT_EQ(server->layout().space(2)->uuid, uuidOf(1)) << f.what;
        EXPECT_EQ(fakeNames(), (std::vector<std::string>{"1:Home", "2"})) << f.what;
    }
}

// The delay starts at 0.25 s and doubles, so attempt 4 gives 0.25 x 16 = 4 s. From 5 on it stays
// at kLastRetrySeconds, even for a count as large as 1000.
TEST_F(I3ClientTest, ARestartedWindowManagerIsFoundOnTheDoublingBackoff) {
    EXPECT_EQ(I3Client::retryDelay(0), 0.25);
    EXPECT_EQ(I3Client::retryDelay(1), 0.5);
    EXPECT_EQ(I3Client::retryDelay(4), 4.0);
    EXPECT_EQ(I3Client::retryDelay(5), I3Client::kLastRetrySeconds);
    EXPECT_EQ(I3Client::retryDelay(1000), I3Client::kLastRetrySeconds);

    // Closes the listener as well, so attempts fail until listen() is called.
    fake->dropConnections(true);
    ASSERT_TRUE(settle([&] { return !client->isConnected(); }));
    // Attempts at 0.25, 0.75 and 1.75 s find no socket; the window manager is back at 2 s; the
    // attempt at 3.75 s finds it.
    queue.runFor(2.0);
    settle();
    EXPECT_EQ(client->reconnectAttempts(), 3);
    EXPECT_FALSE(client->isConnected());
    fake->listen();
    // Run while nobody is subscribed, so no event tells of it; the client has to find workspace 4
    // by reading the state when it connects.
    fake->runCommand("workspace number 4");
    // 2.0 + 1.74 = 3.74 s, just before the fourth attempt at 3.75.
    queue.runFor(1.74);
    settle();
    EXPECT_FALSE(client->isConnected());
    queue.runFor(0.01);
    ASSERT_TRUE(settle([&] { return client->isConnected(); }));
    EXPECT_EQ(active(), 5u);
    // Three failed attempts and the one that succeeded.
    EXPECT_NE(logged.back().find("after 4 attempts"), std::string::npos) << logged.back();
    // One line for the loss and one for the return: the failed attempts in between log nothing.
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(I3ClientTest, AnUnknownEventIsLoggedOnceAndSkipped) {
    // Three frames in a single send: two of one type the client does not follow and one of a type
    // it does not know.
    fake->sendToSubscribers(encode(event::window, R"({"change": "new"})") + encode(event::window, R"({"change": "close"})") +
                            encode(kEventBit | 0x15, "{}"));
    // An ordinary event after them proves that the stream was still read at the right frame
    // boundaries.
    fake->runCommand("workspace number 3");
    ASSERT_TRUE(settle([&] { return active() == 4u; }));
    EXPECT_TRUE(client->isConnected());
    // Two lines for three events, as the second window event repeats a type already logged. 0x15
    // is 21, the number shown once the event bit is taken off.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("window event"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("event type 21"), std::string::npos) << logged[1];
}

TEST_F(I3ClientTest, ARefusedCommandIsLoggedAndTheConnectionStays) {
    // The fake answers with a parse error. That is a valid reply, so the command fails but the
    // connection is kept.
    EXPECT_FALSE(client->command("frobnicate"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("refused `frobnicate`: unknown command"), std::string::npos) << logged[0];
    EXPECT_TRUE(client->isConnected());
}

TEST_F(I3ClientTest, TheWindowListComesFromTheTreeFocusedFirstAndOnScreenOnlyFromVisibleWorkspaces) {
    auto all = server->copyWindowListInfo(0, 0);
    ASSERT_TRUE(all);
    std::vector<std::int64_t> ids;
    for (auto& w : *all) ids.push_back(*w.number);
    // 32 has the focus and comes first; the others keep the order of the tree.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{32, 31, 33}));
    // Window 31 takes its owner from the class in window_properties; 32 has none and takes its
    // app_id.
    EXPECT_EQ((*all)[1].ownerName, "Mailer");
    EXPECT_EQ((*all)[0].ownerName, "term");
    EXPECT_EQ((*all)[1].bounds, (Rect{0, 0, 500, 800}));
    // Workspace 1 is visible in the fake's list and holds two of the windows; 33 is on workspace
    // 7.
    auto onScreen = server->copyWindowListInfo(windowlist::optionOnScreenOnly, 0);
    ASSERT_TRUE(onScreen);
    EXPECT_EQ(onScreen->size(), 2u);  // workspace 7 is not shown
    ASSERT_EQ(server->treeWindows().size(), 3u);
    EXPECT_EQ(server->treeWindows()[2].workspace, "7");
}

TEST_F(I3ClientTest, OutputEventsAreAskedForWhereTheyExist) { EXPECT_TRUE(client->hasOutputEvents()); }

TEST(I3ClientConnect, AWindowManagerWithoutOutputEventsIsFollowedByItsWorkspaces) {
    VirtualClock clock;
    MainQueue queue(clock);
    QTemporaryDir dir;
    FakeI3 fake(dir.path().toStdString() + "/ipc.sock");
    // Must come before connect(), when the subscription is asked for.
    fake.refuseOutputEvents();
    I3Client::Options options;
    options.queue = &queue;
    options.socketPath = [&]() -> std::optional<std::string> { return fake.socketPath(); };
    int events = 0;
    // The listener goes in through the constructor here. The first callback is left empty, as the
    // test just counts events.
    I3Client client(std::move(options), {{}, [&](const Event&) { ++events; }});
    std::string error;
    // The refused subscription must not fail the connection; the client goes on with the events it
    // can have.
    ASSERT_TRUE(client.connect(error)) << error;
    EXPECT_FALSE(client.hasOutputEvents());
    fake.runCommand("workspace number 3");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Pumps Qt alone and not the queue: events are handed over as the socket is read.
    while (events == 0 && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(events, 0);
}

TEST(I3ClientConnect, NoSocketIsAReasonNotARetry) {
    VirtualClock clock;
    MainQueue queue(clock);
    QTemporaryDir dir;
    I3Client::Options options;
    options.queue = &queue;
    // The folder exists but nothing listens under this name.
    options.socketPath = [&]() -> std::optional<std::string> { return dir.path().toStdString() + "/none.sock"; };
    I3Client client(std::move(options));
    std::string error;
    EXPECT_FALSE(client.connect(error));
    EXPECT_NE(error.find("cannot connect to"), std::string::npos) << error;
    // A first connection that fails is reported to the caller and leaves no retry waiting in the
    // queue; the backoff is for connections that were lost.
    EXPECT_FALSE(queue.hasPendingItems());

    I3Client::Options unset;
    unset.queue = &queue;
    // No path at all, unlike a path nobody answers on: the message then names the variables that
    // were looked for.
    unset.socketPath = [] { return std::optional<std::string>(); };
    I3Client nowhere(std::move(unset));
    EXPECT_FALSE(nowhere.connect(error));
    EXPECT_NE(error.find("I3SOCK, SWAYSOCK"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform::i3
