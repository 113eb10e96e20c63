// What only a real X11 desktop has: slot uuids kept on the root window and in the config
// directory, names published for the window manager's pager, the hot corner's barriers and the
// pointer read only while asked for, the window list of managed windows, the screens as Qt sees
// them.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <fstream>
#include <gtest/gtest.h>
#include <xcb/xinput.h>

#include "platform/x11/DesktopSlots.h"
#include "platform/x11/PopupsOffTaskbar.h"

#include "X11Desk.h"

namespace x11test {
namespace {

// Checks the X11 backend against a live X server and window manager, with wmctrl, xprop and
// xdotool playing the outside world. Each case starts on four desktops with a fresh config
// directory and builds its desk with open(). The root window and the slots file both outlive a
// desk, so closing one and opening another on the same directory stands for a restart of the
// program. Outside changes arrive asynchronously, so a case acts, lets the desk run through
// waitFor or runFor, and then compares what the backend reports with the root window, the file or
// the log.
class X11Desktop : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so the reset below never touches a desktop that
        // is not the private one.
        if (!privateDesktop()) GTEST_SKIP() << "no private X desktop (run under scripts/x11-desktop)";
        resetDesktop(4);
        config = temporary.path().toStdString();
    }
    // EXPECT is used because the ASSERT macros need a function returning void. A failure here
    // therefore does not stop the case, and callers assert desk->backend themselves before using
    // it.
    std::unique_ptr<X11Desk> open() {
        auto desk = std::make_unique<X11Desk>(config);
        EXPECT_TRUE(desk->backend) << "no usable window manager";
        return desk;
    }
    // Dereferences the backend, so it may be called only once desk->backend has been asserted.
    static platform::x11::X11WindowServer& server(X11Desk& d) { return d.backend->windowServer; }

    QTemporaryDir temporary;
    std::string config;
};

// `first` carries the expected uuids from block to block. Each block closes its desk at the end,
// so the next one has to recover the list from what was stored.
TEST_F(X11Desktop, SlotUUIDsSurviveARestartANewSessionAndARemovedLastDesktop) {
    std::vector<std::string> first;
    {
        auto desk = open();
        ASSERT_TRUE(desk->backend);
        first = server(*desk).desktopSlots();
        ASSERT_EQ(first.size(), 4u);
    }
    {
        SCOPED_TRACE("a restart of the program");
        auto desk = open();
        ASSERT_TRUE(desk->backend);
        EXPECT_EQ(server(*desk).desktopSlots(), first);

        SCOPED_TRACE("the last desktop removed and added back");
        // The count must be seen at 3 before 4 is asked for. If both changes passed between two
        // looks at the desktop, the count would seem not to have moved and the removal would go
        // untested.
        run("wmctrl", {"-n", "3"});
        ASSERT_TRUE(desk->waitFor([&] { return server(*desk).desktopCount() == 3; }, 3));
        run("wmctrl", {"-n", "4"});
        ASSERT_TRUE(desk->waitFor([&] { return server(*desk).desktopCount() == 4; }, 3));
        EXPECT_EQ(server(*desk).desktopSlots(), first);
        auto displays = server(*desk).copyManagedDisplaySpaces(0);
        // Spaces are listed in desktop order, so spaces[3] is the fourth desktop and has to carry
        // the uuid of slot 3. `displays` stays a named local because this reference is reached
        // through it.
        auto& spaces = *(*displays.asArray())[0]["Spaces"].asArray();
        EXPECT_EQ(*spaces[3]["uuid"].asString(), first[3]);

        SCOPED_TRACE("a fifth desktop is new");
        run("wmctrl", {"-n", "5"});
        ASSERT_TRUE(desk->waitFor([&] { return server(*desk).desktopCount() == 5; }, 3));
        auto slotList = server(*desk).desktopSlots();
        ASSERT_EQ(slotList.size(), 5u);
        // The new uuid must differ from the four known ones: a desktop never seen before may not
        // take over another's identity.
        EXPECT_TRUE(std::find(first.begin(), first.end(), slotList[4]) == first.end());
        // From here the expected list has five entries, which the new-session block below relies
        // on.
        first = slotList;
    }
    {
        SCOPED_TRACE("a new X session: nothing on the root, the config directory remembers");
        resetDesktop(4);
        auto desk = open();
        ASSERT_TRUE(desk->backend);
        // Five uuids are expected although only four desktops exist now. A slot outlives its
        // desktop, which is what lets a desktop that is removed and added back get its old uuid
        // again.
        EXPECT_EQ(server(*desk).desktopSlots(), first);
    }
}

TEST_F(X11Desktop, AChosenNameIsPublishedAndAnUnnamedDesktopKeepsTheWindowManagersName) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    auto& s = server(*desk);
    auto wmNames = s.desktopNames();
    // At least four rather than exactly four, since a window manager may publish more names than
    // there are desktops. The case indexes no further than 3.
    ASSERT_GE(wmNames.size(), 4u);
    auto slotList = s.desktopSlots();

    // Names are keyed by uuid, not by position. The escaped bytes are one character outside ASCII,
    // so the name also has to come through as UTF-8.
    s.setChosenNames({{slotList[1], "Mail \xE2\x9C\x89"}});
    auto named = wmNames;
    named[1] = "Mail \xE2\x9C\x89";
    EXPECT_EQ(s.desktopNames(), named);

    SCOPED_TRACE("after a restart the name stays and clearing it brings back the window manager's");
    // The old desk must be gone before the new one is built; a plain assignment would construct
    // the second while the first still ran. The reference `s` dangles from here on, hence
    // server(*desk) below.
    desk.reset();
    desk = open();
    ASSERT_TRUE(desk->backend);
    EXPECT_EQ(server(*desk).desktopNames(), named);
    // The call replaces the whole set of chosen names, so an empty one clears them all.
    server(*desk).setChosenNames({});
    EXPECT_EQ(server(*desk).desktopNames(), wmNames);

    SCOPED_TRACE("a named last desktop removed and added back shows its name again");
    server(*desk).setChosenNames({{slotList[3], "Music"}});
    run("wmctrl", {"-n", "3"});
    ASSERT_TRUE(desk->waitFor([&] { return server(*desk).desktopCount() == 3; }, 3));
    run("wmctrl", {"-n", "4"});
    ASSERT_TRUE(desk->waitFor([&] { return server(*desk).desktopCount() == 4; }, 3));
    // The desktop count can reach 4 before the names have been published again, so the desk runs a
    // little longer before they are read.
    desk->runFor(0.1);
    auto names = server(*desk).desktopNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[3], "Music");
    server(*desk).setChosenNames({});
}

// Lines of the desk's log that contain `text`.
int logged(X11Desk& desk, const std::string& text) {
    int n = 0;
    // The log belongs to the desk's own world, so a count covers that desk alone and starts from
    // zero after each open().
    for (auto& e : desk.world->log.entries())
        if (e.message.find(text) != std::string::npos) ++n;
    return n;
}

// Stands in for another client by replacing the property directly, without telling the window
// server object. The uuids travel as one string of NUL-separated bytes, hence the 8-bit format.
void writeRootSlots(X11Desk& desk, const std::vector<std::string>& uuids) {
    auto& x = *desk.backend->connection;
    auto data = platform::x11::joinNulList(uuids);
    x.setRootBytes(x.atom(platform::x11::X11WindowServer::kSlotsProperty), x.atom("UTF8_STRING"), 8, data.data(),
                   static_cast<std::uint32_t>(data.size()));
}

// Reads the property itself rather than the window server's idea of it, so a case can tell what is
// stored on the root from what the program believes. A missing property gives an empty list.
std::vector<std::string> rootSlots(X11Desk& desk) {
    auto& x = *desk.backend->connection;
    auto bytes = x.rootBytes(x.atom(platform::x11::X11WindowServer::kSlotsProperty), x.atom("UTF8_STRING"));
    return bytes ? platform::x11::splitNulList(*bytes) : std::vector<std::string>{};
}

// Returns the file byte for byte; one that cannot be opened gives an empty string.
std::string slotsFileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every list written here is well formed as a property, so it has to be refused for its content:
// the wrong count, repeated uuids, or the right uuids in another order.
TEST_F(X11Desktop, AForeignSlotListIsIgnoredLoggedOnceAndTheProgramsStayOnTheRootAndInTheFile) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    auto ours = server(*desk).desktopSlots();
    ASSERT_EQ(ours.size(), 4u);
    auto fileBefore = slotsFileText(desk->slotsFile());
    std::vector<std::string> thirtyThousand;
    for (int i = 0; i < 30000; ++i) {
        char uuid[40];
        // A uuid takes 36 characters and the terminator, which fits the 40-byte buffer. The padded
        // number makes each one distinct, from ...000000000000 to ...000000029999.
        std::snprintf(uuid, sizeof uuid, "ffffffff-0000-4000-8000-%012d", i);
        thirtyThousand.push_back(uuid);
    }
    // The first four entries are the program's own, so a check of the leading uuids alone would
    // accept this list.
    auto five = ours;
    five.push_back("eeeeeeee-0000-4000-8000-000000000005");
    struct Case {
        const char* what;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"five uuids for four desktops", five},
        {"thirty thousand", thirtyThousand},
        {"copies of one uuid", {ours[0], ours[0], ours[0], ours[0]}},
        {"another order", {ours[3], ours[2], ours[1], ours[0]}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeRootSlots(*desk, c.written);
        // The write and the reads share one connection and are handled in order, so the wait
        // cannot succeed on the list from before the write. It ends once the program has put its
        // own list back.
        EXPECT_TRUE(desk->waitFor([&] { return rootSlots(*desk) == ours; }, 3)) << "the root keeps the foreign list";
        EXPECT_EQ(server(*desk).desktopSlots(), ours);
        auto displays = server(*desk).copyManagedDisplaySpaces(0);
        auto& spaces = *(*displays.asArray())[0]["Spaces"].asArray();
        ASSERT_EQ(spaces.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(*spaces[i]["uuid"].asString(), ours[i]);
    }
    EXPECT_EQ(slotsFileText(desk->slotsFile()), fileBefore) << "the foreign list reached the file";
    // Four lists were refused in this desk's lifetime, yet one line is expected, so a client that
    // keeps rewriting the property cannot fill the log.
    EXPECT_EQ(logged(*desk, "ignored a _ZONELET_DESKTOP_UUIDS list"), 1);
}

TEST_F(X11Desktop, TheFileWinsOverAForeignListWrittenWhileTheProgramWasNotRunning) {
    std::vector<std::string> ours;
    {
        auto desk = open();
        ASSERT_TRUE(desk->backend);
        ours = server(*desk).desktopSlots();
    }
    {
        auto desk = open();  // only to write the root as another client would
        std::vector<std::string> foreign;
        for (int i = 0; i < 6; ++i) foreign.push_back("ffffffff-0000-4000-8000-00000000000" + std::to_string(i));
        // Nothing runs the desk after this write; it closes at the end of the block, leaving the
        // foreign list on the root for the next start to find.
        writeRootSlots(*desk, foreign);
    }
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    EXPECT_EQ(server(*desk).desktopSlots(), ours);
    // The start must also repair the root, not merely ignore what it holds.
    EXPECT_EQ(rootSlots(*desk), ours);
}

// The root window keeps the good list through the loop, as nothing resets it there, so each
// damaged file has a sound copy to be recovered from. The last part takes that copy away too.
TEST_F(X11Desktop, ADamagedSlotsFileIsKeptAsideLoggedAndRecoveredFromTheRootWindow) {
    std::vector<std::string> ours;
    std::string file;
    {
        auto desk = open();
        ASSERT_TRUE(desk->backend);
        ours = server(*desk).desktopSlots();
        file = desk->slotsFile();
    }
    struct Case {
        const char* what;
        std::string text;
    };
    // The padded text is still valid JSON, since trailing spaces are allowed, so only its size can
    // get it refused. The last text parses as JSON but holds numbers where uuids belong.
    const Case cases[] = {
        {"cut short", "{\"slots\": [\"" + ours[0].substr(0, 10)},
        {"padded past the size bound", platform::x11::encodeSlotsFile(ours) + std::string(platform::x11::kMaxSlotsFileBytes, ' ')},
        {"a list of something else", "{\"slots\": [1, 2, 3, 4]}"},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before open() reads it. Binary mode keeps the bytes as written for the
        // comparison with the kept copy.
        std::ofstream(file, std::ios::trunc | std::ios::binary) << c.text;
        auto desk = open();
        ASSERT_TRUE(desk->backend);
        EXPECT_EQ(server(*desk).desktopSlots(), ours) << "not recovered from the root window";
        EXPECT_EQ(logged(*desk, "is unreadable"), 1);
        // The files set aside in earlier rounds are still there, so each round needs a new name:
        // .unreadable, then .unreadable-1, then .unreadable-2. None may overwrite another.
        std::string aside = file + (n == 0 ? ".unreadable" : ".unreadable-" + std::to_string(n));
        EXPECT_EQ(slotsFileText(aside), c.text) << "the damaged file was not kept as it was";
        // Goes through the backend's own reader, so the rewritten file is shown to be acceptable
        // at the next start and not merely present.
        auto rewritten = platform::x11::readSlotsFile(file);
        EXPECT_EQ(rewritten.uuids, ours) << "the recovered list was not written back";
        ++n;
    }
    SCOPED_TRACE("a new X session with a damaged file: new uuids, and the file kept aside");
    std::ofstream(file, std::ios::trunc) << "junk";
    // Clears the root as well, which leaves neither source to recover from.
    resetDesktop(4);
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    EXPECT_EQ(server(*desk).desktopSlots().size(), 4u);
    EXPECT_EQ(logged(*desk, "the desktops get new uuids"), 1);
}

// The property holds the names of all desktops at once, so even a rename of one desktop rewrites
// the whole list, and the receiver has to work out which entries changed.
void writeRootNames(X11Desk& desk, const std::vector<std::string>& names) {
    auto& x = *desk.backend->connection;
    auto data = platform::x11::joinNulList(names);
    x.setRootBytes(x.ewmh()->_NET_DESKTOP_NAMES, x.atom("UTF8_STRING"), 8, data.data(),
                   static_cast<std::uint32_t>(data.size()));
}

TEST_F(X11Desktop, AnOutsideRenameIsReportedButTheWindowManagersOwnNamesNeverReplaceTheUsers) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    auto& s = server(*desk);
    std::vector<std::pair<std::string, std::string>> renames;
    platform::x11::X11WindowServer::Listener listener;
    // Only records what it is told. Taking the new name over is left to the listener's owner,
    // which the case plays later by calling setChosenNames.
    listener.outsideRename = [&](const std::string& uuid, const std::string& name) { renames.emplace_back(uuid, name); };
    int id = s.addListener(std::move(listener));
    auto uuids = s.desktopSlots();
    auto wmNames = s.desktopNames();
    ASSERT_GE(wmNames.size(), 4u);
    s.setChosenNames({{uuids[1], "Mail"}});
    desk->runFor(3.5);  // past the time a window manager's start is given

    SCOPED_TRACE("another program renames the desktop the user named, and an unnamed one");
    // Starting from the current names leaves the other desktops' entries unchanged, so exactly two
    // renames should be told, in desktop order.
    auto seen = s.desktopNames();
    seen[1] = "Post";
    seen[2] = "Notes";
    writeRootNames(*desk, seen);
    ASSERT_TRUE(desk->waitFor([&] { return renames.size() == 2; }, 3));
    EXPECT_EQ(renames[0], (std::pair<std::string, std::string>{uuids[1], "Post"}));
    EXPECT_EQ(renames[1], (std::pair<std::string, std::string>{uuids[2], "Notes"}));
    // Gives the program time to write the previous names back, so that the check below shows the
    // outside names were really left alone.
    desk->runFor(0.2);
    EXPECT_EQ(s.desktopNames(), seen) << "the outside names did not stay";

    SCOPED_TRACE("the window manager restarts and writes its configured names");
    renames.clear();
    s.setChosenNames({{uuids[1], "Post"}, {uuids[2], "Notes"}});
    // These are the names noted before any were chosen. A list that returns to them must count as
    // the window manager speaking, not as the user renaming desktops 1 and 2.
    writeRootNames(*desk, wmNames);
    desk->runFor(0.3);
    EXPECT_TRUE(renames.empty());
    auto names = s.desktopNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[1], "Post") << "the user's name was replaced";
    EXPECT_EQ(names[2], "Notes");
    EXPECT_EQ(names[0], wmNames[0]);
    // The callback refers to `renames`, which is destroyed before `desk` because locals go in
    // reverse order, so the listener is taken off first.
    s.removeListener(id);
    s.setChosenNames({});
}

// The hot corner comes from pointer barriers on the corner's edges: a push into the corner is
// told as a move to it and the next move away as one past it, with the pointer never read and
// its motion never heard.
TEST_F(X11Desktop, APushIntoTheCornerIsHeardThroughBarriersWithoutFollowingThePointer) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    auto& events = desk->backend->events;
    run("xdotool", {"mousemove", "300", "300"});
    std::vector<platform::Point> seen;
    auto monitor = events.addCornerMonitor([&](const platform::InputEvent& e) { seen.push_back(e.location); });
    ASSERT_TRUE(events.cornerBarriersPlaced()) << "the server placed no pointer barriers";
    EXPECT_EQ(events.selectedEvents() & XCB_INPUT_XI_EVENT_MASK_RAW_MOTION, 0u) << "pointer motion is heard";
    // The counter runs on for the life of the desk, so only its change from this point matters.
    auto readsBefore = events.pointerReads();
    // The double dash ends xdotool's options; without it -40 would be read as one. The pointer
    // goes from 300,300 to 260,260, still far from the corner.
    run("xdotool", {"mousemove_relative", "--", "-40", "-40"});
    desk->runFor(0.3);
    EXPECT_TRUE(seen.empty()) << "a move away from the corner was told";

    // Into the corner and on against it, as a hand on a mouse goes on pushing: the server tells of
    // a push against the barrier from the edge.
    run("xdotool", {"mousemove", "3", "3"});
    run("xdotool", {"mousemove_relative", "--", "-20", "-20"});
    run("xdotool", {"mousemove_relative", "--", "-20", "-20"});
    ASSERT_TRUE(desk->waitFor([&] { return !seen.empty(); }, 3)) << "the push into the corner was not heard";
    // Event locations count y upwards from the bottom of the screen while X counts down from the
    // top, so X's corner 0,0 is told as 0,height.
    auto height = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(seen[0].x, 0);
    EXPECT_EQ(seen[0].y, height);
    // Pushing on while there is the same visit.
    run("xdotool", {"mousemove_relative", "--", "-5", "-5"});
    run("xdotool", {"mousemove_relative", "40", "40"});
    ASSERT_TRUE(desk->waitFor([&] { return seen.size() >= 2; }, 3)) << "leaving the corner was not heard";
    // The wait accepts two or more, and this asks for exactly two, so the extra push made inside
    // the corner is caught if it was told as a visit of its own.
    EXPECT_EQ(seen.size(), 2u);
    // The pointer is not read, so no exact place is expected, only one more than five pixels from
    // the corner on both axes.
    EXPECT_GT(seen[1].x, 5);
    EXPECT_LT(seen[1].y, height - 5);
    // A second visit counts again: along the top edge and on into the corner.
    run("xdotool", {"mousemove", "60", "0"});
    run("xdotool", {"mousemove_relative", "--", "-80", "0"});
    EXPECT_TRUE(desk->waitFor([&] { return seen.size() == 3; }, 3)) << "the second push was not heard";
    EXPECT_EQ(events.pointerReads(), readsBefore) << "the pointer was read";
    // The returned handle is what keeps the monitor alive, and dropping it must remove the
    // barriers from the server too.
    monitor.reset();
    EXPECT_FALSE(events.cornerBarriersPlaced()) << "the barriers outlived their monitor";
}

// Moves are heard only while a monitor asks for them, and then a burst of them becomes a few
// reads of the pointer, not one round trip each.
TEST_F(X11Desktop, PointerMovesAreHeardOnlyWhileAskedForAndReadAtAModestRate) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    auto& events = desk->backend->events;
    EXPECT_EQ(events.selectedEvents() & XCB_INPUT_XI_EVENT_MASK_RAW_MOTION, 0u);
    run("xdotool", {"mousemove", "300", "300"});
    std::vector<platform::Point> seen;
    auto monitor = events.addGlobalMonitor(platform::nsevent::maskMouseMoved,
                                           [&](const platform::InputEvent& e) { seen.push_back(e.location); });
    EXPECT_NE(events.selectedEvents() & XCB_INPUT_XI_EVENT_MASK_RAW_MOTION, 0u);
    auto reads = events.pointerReads();
    constexpr int kMoves = 30;
    std::vector<std::string> burst;
    // All thirty moves go to one xdotool process as a chain of commands. A process for each move
    // would space them out, and there would be no burst to thin.
    for (int i = 0; i < kMoves; ++i) burst.insert(burst.end(), {"mousemove_relative", "2", "1"});
    run("xdotool", burst);
    auto height = QGuiApplication::primaryScreen()->geometry().height();
    // Thirty moves of 2,1 from 300,300 end at 360,330 in X's terms, told as 360,height-330.
    // However many moves are merged, the final place must still arrive.
    EXPECT_TRUE(desk->waitFor([&] { return !seen.empty() && seen.back().x == 300 + 2 * kMoves && seen.back().y == height - 300 - kMoves; }, 3))
        << "the last place was not told";
    auto made = events.pointerReads() - reads;
    // Raw motion says that the pointer moved, not where it is on the screen, so at least one read
    // is needed to tell a place.
    EXPECT_GE(made, 1u);
    // With 30 moves the limit is fewer than 10 reads, which leaves room for timing while still
    // ruling out one read per move.
    EXPECT_LT(made, static_cast<std::uint64_t>(kMoves / 3)) << "the pointer was read for every move";
    monitor.reset();
    EXPECT_EQ(events.selectedEvents() & XCB_INPUT_XI_EVENT_MASK_RAW_MOTION, 0u) << "motion still heard";
}

TEST_F(X11Desktop, TheWindowListHoldsManagedWindowsWithOwnerAndBounds) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    QWidget window;
    window.setWindowTitle("contract window");
    window.resize(320, 240);
    window.show();
    // Asking for winId makes Qt create the native window if it has none yet; on xcb it is the X
    // window id, the number the list is searched for.
    auto id = static_cast<std::int64_t>(window.winId());
    std::optional<platform::WindowInfo> found;
    auto listed = [&] {
        auto list = server(*desk).copyWindowListInfo(platform::windowlist::optionOnScreenOnly, 0);
        // Cleared on every call so that an entry from an earlier call cannot pass for a current
        // one. The match is copied out because the list dies with the lambda.
        found.reset();
        if (list)
            for (auto& w : *list)
                if (w.number == id) found = w;
        return found.has_value();
    };
    ASSERT_TRUE(desk->waitFor(listed, 3)) << "the window never showed in _NET_CLIENT_LIST_STACKING";
    ASSERT_TRUE(found->ownerName && found->bounds);
    EXPECT_FALSE(found->ownerName->empty());
    // Qt's resize sets the size without the window manager's frame, so the bounds are expected to
    // leave the frame out as well.
    EXPECT_EQ(found->bounds->width, 320.0);
    EXPECT_EQ(found->bounds->height, 240.0);
    // On another desktop it is not on screen.
    desk->outsideSwitch(2);
    // Waiting for the switch on its own keeps a failed switch from looking like a window wrongly
    // left in the list.
    ASSERT_TRUE(desk->waitFor([&] { return server(*desk).currentIndex() == 2u; }, 3));
    EXPECT_TRUE(desk->waitFor([&] { return !listed(); }, 3));
}

// Where the menu and the overview are managed windows (on a Wayland compositor's X server),
// each is marked at every showing as one for neither the task bar nor the pager; the program's
// other windows (the preferences) are not.
TEST_F(X11Desktop, ManagedPopupsAreKeptOffTheTaskBarAndThePagerAtEveryShowing) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    auto& x = *desk->backend->connection;
    // It is given the connection but neither of the widgets, so it has to tell the popup from the
    // preferences by itself. It is in place before the first showing.
    platform::x11::PopupsOffTaskbar popups(x);
    // Asks the server for the window's _NET_WM_STATE, so the result is what the window manager and
    // pagers see, not what Qt has stored.
    auto states = [&](QWidget& w) {
        std::vector<xcb_atom_t> out;
        auto* c = x.connection();
        auto* e = x.ewmh();
        platform::x11::Reply reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, static_cast<xcb_window_t>(w.winId()), e->_NET_WM_STATE, XCB_ATOM_ATOM, 0, 32),
            nullptr));
        // A window without the property answers with format 0 and so gives an empty list. The
        // value length is in bytes and an atom takes four, hence the division.
        if (reply && reply->format == 32) {
            auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.p));
            out.assign(atoms, atoms + xcb_get_property_value_length(reply.p) / 4);
        }
        return out;
    };
    auto has = [](const std::vector<xcb_atom_t>& list, xcb_atom_t a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    auto* e = x.ewmh();
    // The frameless and stay-on-top flags are what set this window apart from the plain one below.
    QWidget popup(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    popup.resize(200, 150);
    QWidget preferences;
    preferences.resize(300, 200);
    // Two rounds are needed because a window manager drops _NET_WM_STATE when a window is
    // withdrawn, so marks set once would be missing at the next showing.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        popup.show();
        preferences.show();
        // The stay-on-top state shows that the popup's window states have been set, so the skip
        // marks are read only after it appears.
        ASSERT_TRUE(desk->waitFor([&] { return has(states(popup), e->_NET_WM_STATE_ABOVE); }, 3))
            << "the popup never showed above the others";
        auto shown = states(popup);
        EXPECT_TRUE(has(shown, e->_NET_WM_STATE_SKIP_TASKBAR));
        EXPECT_TRUE(has(shown, e->_NET_WM_STATE_SKIP_PAGER));
        EXPECT_FALSE(has(states(preferences), e->_NET_WM_STATE_SKIP_TASKBAR));
        popup.hide();
        preferences.hide();
        // Lets the hiding take effect, so the next round does not find the state left from this
        // one.
        desk->runFor(0.2);
    }
}

TEST_F(X11Desktop, ScreensAreQtsInLogicalPixelsWithThePrimaryAtTheOrigin) {
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    // Qt gives geometry in device-independent pixels, so on a scaled screen the frames below must
    // be in those units, not in the server's.
    auto geometry = QGuiApplication::primaryScreen()->geometry();
    auto main = desk->backend->screens.mainScreenFrame();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->x, 0);
    EXPECT_EQ(main->y, 0);
    EXPECT_EQ(main->width, geometry.width());
    EXPECT_EQ(main->height, geometry.height());
    EXPECT_EQ(desk->backend->screens.currentMainScreenFrame(), main);
    ASSERT_FALSE(desk->backend->screens.screenFrames().empty());
    // The primary screen must also come first in the list.
    EXPECT_EQ(desk->backend->screens.screenFrames().front().width, geometry.width());
}

TEST_F(X11Desktop, AMissingCurrentDesktopIsTheFirstUntilTheWindowManagerSetsIt) {
    // As mutter starts: the desktops announced, no current desktop on the root.
    ASSERT_EQ(run("xprop", {"-root", "-remove", "_NET_CURRENT_DESKTOP"}), 0);
    // Opened only after the property is gone, so the backend has to start without it rather than
    // notice it vanish.
    auto desk = open();
    ASSERT_TRUE(desk->backend);
    EXPECT_EQ(server(*desk).currentIndex(), 0u);
    // The active Space must follow the same fallback as the index, or the two would disagree
    // during startup.
    EXPECT_EQ(server(*desk).getActiveSpace(0), platform::x11::X11WindowServer::spaceID(0));
    desk->outsideSwitch(2);
    // Switching makes the window manager write the property again, which has to end the fallback.
    EXPECT_TRUE(desk->waitFor([&] { return server(*desk).currentIndex() == 2u; }, 5));
}

}  // namespace
}  // namespace x11test
