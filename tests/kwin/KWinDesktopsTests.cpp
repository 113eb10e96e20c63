// SPDX-License-Identifier: GPL-3.0-or-later
// KWin's desktops as the program sees them: the list with KWin's ids, the current desktop
// followed from KWin's signals, switching and renaming through KWin, and desktops removed and
// added by someone else. Against the stand-in, or the real KWin under scripts/kwin-desktop.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDeadlineTimer>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <gtest/gtest.h>
#include <memory>

#include "../EventLoopWait.h"
#include "KWinStandIn.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/kwin/KWinDesktopFeatures.h"
#include "platform/kwin/KWinDesktops.h"
#include "platform/kwin/KWinWindowServer.h"
#include "platform/x11/X11WindowServer.h"

using platform::kwin::KWinDesktop;
using platform::kwin::KWinDesktops;
using platform::kwin::KWinWindowServer;
using testing_support::processEventsUntil;

namespace {

std::vector<std::string> namesOf(const std::vector<KWinDesktop>& list) {
    std::vector<std::string> out;
    for (auto& d : list) out.push_back(d.name);
    return out;
}

std::vector<std::string> idsOf(const std::vector<KWinDesktop>& list) {
    std::vector<std::string> out;
    for (auto& d : list) out.push_back(d.id);
    return out;
}

class KWinDesktopsTest : public testing::Test {
protected:
    void SetUp() override {
        if (kwintest::realKWin())
            outside.reset();
        else
            standIn = std::make_unique<kwintest::StandIn>();
        desktops = std::make_unique<KWinDesktops>(QDBusConnection::sessionBus());
        server = std::make_unique<KWinWindowServer>(*desktops, queue, workspace, nullptr);
        observation = workspace.addObserver(std::string(platform::notifications::activeSpaceDidChange),
                                            [this] { ++notified; });
    }
    void TearDown() override {
        server.reset();
        desktops.reset();
        standIn.reset();
    }
    // Runs Qt's events and the main queue until `done` holds.
    template <class Done>
    bool until(Done done) {
        return processEventsUntil([&] {
            queue.runFor(0);
            return done();
        });
    }

    // Lets calls and signals that should change nothing arrive (a round trip to KWin and back).
    void settle() {
        outside.list();
        QDeadlineTimer deadline(100);
        while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        queue.runFor(0);
    }

    platform::VirtualClock clock;
    platform::MainQueue queue{clock};
    platform::NotificationCenter workspace;
    std::unique_ptr<kwintest::StandIn> standIn;
    kwintest::Outside outside;
    std::unique_ptr<KWinDesktops> desktops;
    std::unique_ptr<KWinWindowServer> server;
    platform::Observation observation;
    int notified = 0;
};

TEST_F(KWinDesktopsTest, ListsKWinsDesktopsWithItsIdsAsTheSpacesUUIDs) {
    ASSERT_TRUE(KWinDesktops::available(QDBusConnection::sessionBus()));
    ASSERT_TRUE(desktops->isValid());
    auto kwin = outside.list();
    EXPECT_EQ(namesOf(desktops->desktops()), (std::vector<std::string>{"Mail", "Code", "Web", "Chat"}));
    EXPECT_EQ(idsOf(desktops->desktops()), idsOf(kwin));
    EXPECT_EQ(desktops->current(), outside.current());

    auto displays = server->copyManagedDisplaySpaces(0);
    auto* spaces = (*displays.asArray())[0].asDictionary()->at("Spaces").asArray();
    ASSERT_EQ(spaces->size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(*(*spaces)[i].asDictionary()->at("uuid").asString(), kwin[i].id);
    EXPECT_EQ(server->getActiveSpace(0), server->spaceID(kwin[0].id));
}

TEST_F(KWinDesktopsTest, FollowsAnOutsideSwitchFromKWinsSignal) {
    auto kwin = outside.list();
    int told = 0;
    server->onCurrentChanged = [&] { ++told; };
    outside.setCurrent(kwin[2].id);
    ASSERT_TRUE(until([&] { return notified > 0; }));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(desktops->current(), kwin[2].id);
    EXPECT_EQ(server->getActiveSpace(0), server->spaceID(kwin[2].id));
}

TEST_F(KWinDesktopsTest, SwitchingSetsKWinsCurrentDesktop) {
    auto kwin = outside.list();
    server->managedDisplaySetCurrentSpace(0, KWinWindowServer::kDisplayIdentifier, server->spaceID(kwin[3].id));
    ASSERT_TRUE(until([&] { return desktops->current() == kwin[3].id; }));
    EXPECT_EQ(outside.current(), kwin[3].id);
    // Another display's name, or a Space that is no desktop, moves nothing.
    server->managedDisplaySetCurrentSpace(0, "X11 Screen", server->spaceID(kwin[1].id));
    server->managedDisplaySetCurrentSpace(0, KWinWindowServer::kDisplayIdentifier, 999);
    settle();
    EXPECT_EQ(outside.current(), kwin[3].id);
}

TEST_F(KWinDesktopsTest, ChosenNamesReachKWinOnceAndKWinsOwnStayElsewhere) {
    auto kwin = outside.list();
    server->setChosenNames({{kwin[1].id, "Research \xE2\x9C\x8E"}, {"not-a-desktop", "Lost"}});
    ASSERT_TRUE(until([&] { return desktops->find(kwin[1].id)->name == "Research \xE2\x9C\x8E"; }));
    EXPECT_EQ(namesOf(outside.list()), (std::vector<std::string>{"Mail", "Research \xE2\x9C\x8E", "Web", "Chat"}));
    // The same names again ask KWin for nothing more.
    if (standIn) {
        int calls = standIn->renameCalls;
        server->setChosenNames({{kwin[1].id, "Research \xE2\x9C\x8E"}});
        settle();
        EXPECT_EQ(standIn->renameCalls, calls);
    }
    // A name taken back leaves KWin's as it is.
    server->setChosenNames({});
    settle();
    EXPECT_EQ(outside.list()[1].name, "Research \xE2\x9C\x8E");
}

// A desktop renamed in Plasma (the pager, KWin's settings) is told once per rename, with KWin's
// id; the program's own renames and a desktop created with a name are no such rename.
TEST_F(KWinDesktopsTest, ARenameByAnotherProgramIsToldOnceButNotTheProgramsOwn) {
    using Renames = std::vector<std::pair<std::string, std::string>>;
    Renames told;
    server->onOutsideRename = [&](const std::string& id, const std::string& name) { told.emplace_back(id, name); };
    auto kwin = outside.list();

    server->setChosenNames({{kwin[1].id, "Zeta"}});
    ASSERT_TRUE(until([&] { return desktops->find(kwin[1].id)->name == "Zeta"; }));
    outside.create(4, "Extra");
    ASSERT_TRUE(until([&] { return desktops->desktops().size() == 5; }));
    settle();
    EXPECT_TRUE(told.empty());

    outside.rename(kwin[2].id, "Music");
    ASSERT_TRUE(until([&] { return told.size() == 1; }));
    outside.rename(kwin[2].id, "Radio");
    ASSERT_TRUE(until([&] { return told.size() == 2; }));
    EXPECT_EQ(told, (Renames{{kwin[2].id, "Music"}, {kwin[2].id, "Radio"}}));

    // Later changes tell nothing more.
    server->setChosenNames({{kwin[1].id, "Zeta"}, {kwin[3].id, "Talk"}, {kwin[2].id, "Radio"}});
    ASSERT_TRUE(until([&] { return desktops->find(kwin[3].id)->name == "Talk"; }));
    settle();
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(KWinDesktopsTest, DesktopsKeepTheirSpacesWhenAnotherIsRemovedOrAdded) {
    auto kwin = outside.list();
    std::vector<std::uint64_t> before;
    for (auto& d : kwin) before.push_back(server->spaceID(d.id));
    outside.setCurrent(kwin[2].id);
    ASSERT_TRUE(until([&] { return desktops->current() == kwin[2].id; }));

    outside.remove(kwin[1].id);
    ASSERT_TRUE(until([&] { return desktops->desktops().size() == 3; }));
    EXPECT_EQ(namesOf(desktops->desktops()), (std::vector<std::string>{"Mail", "Web", "Chat"}));
    EXPECT_EQ(server->spaceID(kwin[0].id), before[0]);
    EXPECT_EQ(server->spaceID(kwin[2].id), before[2]);
    EXPECT_EQ(server->spaceID(kwin[3].id), before[3]);
    EXPECT_EQ(server->desktopOf(before[1]), nullptr);
    // KWin keeps the current position: Chat is current now, and the program agrees.
    ASSERT_TRUE(until([&] { return desktops->current() == outside.current(); }));
    EXPECT_EQ(server->getActiveSpace(0), server->spaceID(outside.current()));

    outside.create(1, "New");
    ASSERT_TRUE(until([&] { return desktops->desktops().size() == 4; }));
    auto added = desktops->desktops()[1];
    EXPECT_EQ(added.name, "New");
    auto fresh = server->spaceID(added.id);
    for (auto s : before) EXPECT_NE(fresh, s);
    EXPECT_EQ(server->neighbour(before[0], true), fresh);
    EXPECT_EQ(server->neighbour(fresh, true), before[2]);
    EXPECT_EQ(server->neighbour(before[0], false), std::nullopt);
    EXPECT_EQ(server->neighbour(before[3], true), std::nullopt);
}

// The overview's tiles list the windows of KWin's X server: EWMH gives each window's desktop as
// a position, which after a removal is no longer the position the desktop had when its Space
// was given.
TEST_F(KWinDesktopsTest, TheWindowsOfKWinsXServerAreOnTheKWinDesktopAtTheirPosition) {
    auto kwin = outside.list();
    std::vector<std::uint64_t> spaces;
    for (auto& d : kwin) spaces.push_back(server->spaceID(d.id));
    outside.remove(kwin[1].id);
    ASSERT_TRUE(until([&] { return desktops->desktops().size() == 3; }));

    auto atPosition = [](std::uint32_t p) { return platform::x11::X11WindowServer::spaceID(p); };
    std::vector<platform::DesktopWindow> x11 = {
        {atPosition(0), "mail"}, {atPosition(1), "web"}, {0, "sticky"}, {atPosition(2), "chat"}, {atPosition(3), "gone"}};
    auto spaceOf = [&](const std::string& id) { return server->spaceID(id); };
    auto windows = platform::kwin::onKWinDesktops(x11, desktops->desktops(), spaceOf);

    struct Expected {
        std::string title;
        std::uint64_t space;
    };
    std::vector<Expected> expected = {{"mail", spaces[0]}, {"web", spaces[2]}, {"sticky", 0}, {"chat", spaces[3]}};
    ASSERT_EQ(windows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(windows[i].title, expected[i].title);
        EXPECT_EQ(windows[i].space, expected[i].space) << windows[i].title;
    }
}

TEST_F(KWinDesktopsTest, AChosenNameComesBackWithItsDesktopsId) {
    // A desktop removed elsewhere and added back by KWin under the same id (a restart with the
    // same configuration) is named again.
    auto kwin = outside.list();
    server->setChosenNames({{kwin[3].id, "Music"}});
    ASSERT_TRUE(until([&] { return outside.list()[3].name == "Music"; }));
    outside.rename(kwin[3].id, "Chat");
    ASSERT_TRUE(until([&] { return desktops->find(kwin[3].id)->name == "Chat"; }));
    // An outside rename is KWin's to keep until the program's names change again.
    settle();
    EXPECT_EQ(outside.list()[3].name, "Chat");
    server->setChosenNames({{kwin[3].id, "Music"}, {kwin[0].id, "Inbox"}});
    ASSERT_TRUE(until([&] { return outside.list()[3].name == "Music" && outside.list()[0].name == "Inbox"; }));
}

TEST(KWinDesktopsAbsent, NoKWinOnTheBusIsNotAvailable) {
    if (kwintest::realKWin()) GTEST_SKIP() << "KWin runs on this bus";
    EXPECT_FALSE(KWinDesktops::available(QDBusConnection::sessionBus()));
    KWinDesktops desktops(QDBusConnection::sessionBus());
    EXPECT_FALSE(desktops.isValid());
    EXPECT_TRUE(desktops.desktops().empty());
    EXPECT_EQ(desktops.current(), std::nullopt);
}

TEST_F(KWinDesktopsTest, AnUnreadableListAfterAChangeKeepsTheLastOne) {
    if (!standIn) GTEST_SKIP() << "needs the stand-in";
    auto kwin = outside.list();
    standIn->brokenList = QVariant(QString("no list"));
    outside.rename(kwin[0].id, "Inbox");
    // The broken answer is dropped; the next change reads a good list.
    ASSERT_TRUE(until([&] { return !standIn->brokenList; }));
    settle();
    EXPECT_EQ(namesOf(desktops->desktops()), (std::vector<std::string>{"Mail", "Code", "Web", "Chat"}));
    outside.rename(kwin[1].id, "Work");
    ASSERT_TRUE(until([&] { return desktops->desktops()[1].name == "Work"; }));
    EXPECT_EQ(desktops->desktops()[0].name, "Inbox");
}

}  // namespace
