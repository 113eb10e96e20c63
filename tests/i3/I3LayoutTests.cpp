// SPDX-License-Identifier: GPL-3.0-or-later
// Workspaces as Spaces: each output a display, a uuid per workspace number that outlives the
// workspace and the session, and the renames that publish the chosen names.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/i3/I3Layout.h"

namespace platform::i3 {
namespace {

// Hand-built outputs and workspaces go through a LayoutBuilder, and the cases check the displays
// and Spaces that come out, the uuid given to a workspace and the rename commands that follow from
// chosen names. The builder draws its uuids from the WorkspaceIdentities it was given, so builds
// that share one pair share their memory of past workspaces. The later fixture puts that memory in
// a JSON file, where a second WorkspaceIdentities must find what the first one stored. This
// counter takes the place of a uuid generator: its values are well formed, differ from call to
// call and come out the same on every run.
struct Counter {
    int n = 0;
    std::string operator()() {
        char buffer[40];
        // The counter fills the last group with twelve digits, so the first call ends in
        // 000000000001. The text is 36 characters and a terminator, which fits the 40 bytes.
        std::snprintf(buffer, sizeof buffer, "00000000-0000-4000-8000-%012d", ++n);
        return buffer;
    }
};

// Not primary, and with no current workspace named: the cases here tell through the workspaces'
// own flags which one is in view.
Output output(std::string name, PixelRect rect, bool active = true) { return {std::move(name), active, false, rect, {}}; }
Workspace ws(std::string name, std::string out, bool visible = false, bool focused = false) {
    // Braces evaluate from left to right, so the number is read before the name is moved away. The
    // struct takes focused before visible, the reverse of this helper's parameters.
    return {workspaceNumber(name), std::move(name), std::move(out), focused, visible, {}};
}

TEST(I3Layout, OutputsAreDisplaysLeftToRightWithTheirWorkspacesInOrder) {
    WorkspaceIdentities ids(std::nullopt, Counter{});
    LayoutBuilder builder(ids);
    // HDMI-1 is passed last but lies at x 0, so it must come before DP-1 at x 1920. The inactive
    // output makes no display, and neither does workspace 9, whose output is not in the list.
    auto layout = builder.build(
        {output("DP-1", {1920, 0, 1280, 1024}), output("xroot-0", {0, 0, 0, 0}, false), output("HDMI-1", {0, 0, 1920, 1080})},
        {ws("1", "HDMI-1", true), ws("2:Mail", "HDMI-1"), ws("5", "DP-1", true, true), ws("9", "gone")});
    ASSERT_EQ(layout.displays.size(), 2u);
    EXPECT_EQ(layout.displays[0].output, "HDMI-1");
    EXPECT_EQ(layout.displays[1].output, "DP-1");
    ASSERT_EQ(layout.displays[0].spaces.size(), 2u);
    // A numbered Space's id is its workspace number plus one: 1 gives 2, 2 gives 3 and 5 gives 6.
    EXPECT_EQ(layout.displays[0].spaces[0].id, 2u);
    EXPECT_EQ(layout.displays[0].spaces[1].id, 3u);
    EXPECT_EQ(layout.displays[0].spaces[1].name, "2:Mail");
    EXPECT_EQ(layout.displays[0].current, 2u);
    EXPECT_EQ(layout.displays[1].current, 6u);
    // A display's current Space is its visible workspace, while the active one is the focused
    // workspace. Workspace 1 is visible without focus, so it is current on HDMI-1 but not active.
    EXPECT_EQ(layout.active, 6u);

    auto displays = layout.managedDisplaySpaces();
    ASSERT_TRUE(displays.isArrayOfDictionaries());
    auto& second = (*displays.asArray())[1];
    EXPECT_EQ(*second["Display Identifier"].asString(), "DP-1");
    EXPECT_EQ(second["Current Space"]["ManagedSpaceID"].asUInt64(), 6u);
    auto& first = (*second["Spaces"].asArray()).front();
    // Asking again after the build must return the uuid the build already used. Had it not been
    // remembered, the counter would give a fresh one here.
    EXPECT_EQ(*first["uuid"].asString(), ids.forNumber(5));
    EXPECT_EQ(first["type"].asInt64(), 0);
}

TEST(I3Layout, AWorkspaceKeepsItsUUIDWhileItIsGoneAndAfterARenameOrAMove) {
    WorkspaceIdentities ids(std::nullopt, Counter{});
    LayoutBuilder builder(ids);
    std::vector<Output> outs{output("A", {0, 0, 100, 100}), output("B", {100, 0, 100, 100})};
    // Workspace 3 starts as "3:Web" on A, is missing from the second build and returns in the
    // third as plain "3" on B. The number is the one thing that stays, and the uuid has to follow
    // it.
    auto before = builder.build(outs, {ws("1", "A", true, true), ws("3:Web", "A")});
    auto gone = builder.build(outs, {ws("1", "A", true, true)});
    auto back = builder.build(outs, {ws("1", "A"), ws("3", "B", true, true)});
    auto uuid = before.displays[0].spaces[1].uuid;
    EXPECT_EQ(gone.displays[0].spaces.size(), 1u);
    ASSERT_EQ(back.displays[1].spaces.size(), 1u);
    EXPECT_EQ(back.displays[1].spaces[0].uuid, uuid);
    EXPECT_EQ(back.displays[1].spaces[0].id, 4u);
    // Without this check, one uuid shared by every workspace would pass the comparisons above.
    EXPECT_NE(before.displays[0].spaces[0].uuid, uuid);
}

// "Mail" has no number, and "2:b" finds its number already held by "2:a", which stands earlier in
// the list. Both must still get an id and a uuid of their own.
TEST(I3Layout, WorkspacesWithoutANumberOrWithATakenOneAreKnownByName) {
    WorkspaceIdentities ids(std::nullopt, Counter{});
    LayoutBuilder builder(ids);
    auto layout = builder.build({output("A", {0, 0, 100, 100})},
                                {ws("Mail", "A", true, true), ws("2:a", "A"), ws("2:b", "A")});
    auto& s = layout.displays[0].spaces;
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].num, std::nullopt);
    // Ids for workspaces known by name start at kNamedSpaceBase, which keeps them apart from the
    // small ids made of a number plus one.
    EXPECT_GE(s[0].id, kNamedSpaceBase);
    EXPECT_EQ(s[1].num, 2);
    EXPECT_EQ(s[2].num, std::nullopt);
    EXPECT_NE(s[2].id, s[0].id);
    std::set<std::string> uuids{s[0].uuid, s[1].uuid, s[2].uuid};
    EXPECT_EQ(uuids.size(), 3u);
    // The same name later is the same Space.
    auto again = builder.build({output("A", {0, 0, 100, 100})}, {ws("2:b", "A"), ws("Mail", "A")});
    // "Mail" now stands second and its neighbours have changed, yet its id and uuid must be the
    // ones from the first build.
    EXPECT_EQ(again.displays[0].spaces[1].id, s[0].id);
    EXPECT_EQ(again.displays[0].spaces[1].uuid, s[0].uuid);
}

// One call of renameCommands with the exact commands expected, in order; an empty list means that
// nothing may be renamed.
struct RenameCase {
    const char* what;
    std::vector<LayoutSpace> spaces;
    // Keyed by the Space's uuid, not by its workspace's name. An empty value counts as no choice.
    std::map<std::string, std::string, std::less<>> chosen;
    // Names the program gave out before, also by uuid. They tell its own name from an outside one
    // once nothing is chosen: with "Mail" published, "3:Mail" goes back to "3" but "3:Web" stays.
    std::map<std::string, std::string, std::less<>> published;
    std::vector<std::string> commands;
};

TEST(I3Layout, RenamesGiveNumberedWorkspacesTheirChosenNames) {
    LayoutSpace one{2, "u1", "1", 1}, three{4, "u3", "3", 3}, named{kNamedSpaceBase, "um", "Mail", std::nullopt};
    LayoutSpace threeWeb{4, "u3", "3:Web", 3};
    // In the last case the Space u1b would become "1:x", a name that u1 already has, so no command
    // comes out. In the case before it, "3: Mail " reads as "Mail" once trimmed and needs no
    // rename.
    const RenameCase cases[] = {
        {"a chosen name", {one, three}, {{"u3", "Mail"}}, {}, {R"(rename workspace "3" to "3:Mail")"}},
        {"already so", {LayoutSpace{4, "u3", "3:Mail", 3}}, {{"u3", "Mail"}}, {}, {}},
        {"over the window manager's", {threeWeb}, {{"u3", "Mail"}}, {}, {R"(rename workspace "3:Web" to "3:Mail")"}},
        {"none chosen keeps the window manager's", {threeWeb}, {}, {}, {}},
        {"an empty name is none", {threeWeb}, {{"u3", ""}}, {}, {}},
        {"a name taken back goes", {LayoutSpace{4, "u3", "3:Mail", 3}}, {}, {{"u3", "Mail"}},
         {R"(rename workspace "3:Mail" to "3")"}},
        {"an outside name stays when ours is taken back", {threeWeb}, {}, {{"u3", "Mail"}}, {}},
        {"a workspace known by name is left alone", {named}, {{"um", "Post"}}, {}, {}},
        {"a name with quotes", {one}, {{"u1", R"(say "hi")"}}, {}, {R"(rename workspace "1" to "1:say \"hi\"")"}},
        {"a name that already reads as the chosen one, spaces aside", {LayoutSpace{4, "u3", "3: Mail ", 3}},
         {{"u3", "Mail"}}, {}, {}},
        {"no two workspaces with one name", {LayoutSpace{2, "u1", "1:x", 1}, LayoutSpace{2, "u1b", "1", 1}},
         {{"u1b", "x"}}, {}, {}},
    };
    for (auto& c : cases) EXPECT_EQ(renameCommands(c.spaces, c.chosen, c.published), c.commands) << c.what;
}

TEST(I3Layout, AWorkspacesNameGivesTheProgramTheWordsAfterItsNumber) {
    // For a numbered Space the number, one separator and the outer blanks go, and nothing more:
    // "2:3:Web" gives "3:Web". A Space without a number keeps its name to the letter, blanks
    // included.
    const std::pair<LayoutSpace, std::string> cases[] = {
        {{3, "u2", "2:Mail", 2}, "Mail"},
        {{3, "u2", "2: Mail ", 2}, "Mail"},
        {{3, "u2", "2 Mail", 2}, "Mail"},
        {{3, "u2", "2", 2}, ""},
        {{3, "u2", "2:", 2}, ""},
        {{3, "u2", "2:3:Web", 2}, "3:Web"},
        {{kNamedSpaceBase, "um", " Mail ", std::nullopt}, " Mail "},
    };
    for (auto& [space, name] : cases) EXPECT_EQ(programName(space), name) << space.name;
}

// Gives each case an empty temporary folder of its own, removed with the fixture, and collects
// what WorkspaceIdentities logs.
class IdentitiesFile : public testing::Test {
protected:
    std::filesystem::path file() const { return std::filesystem::path(dir.path().toStdString()) / "i3-workspaces.json"; }
    // A file that is missing or can't be opened reads as an empty string, the same as an empty
    // file.
    std::string read() const {
        QFile f(QString::fromStdString(file().string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    // A failed ASSERT leaves this helper but not the test that called it. The text is on disk on
    // return, because the QFile closes as it goes out of scope.
    void write(const std::string& text) const {
        QFile f(QString::fromStdString(file().string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    QTemporaryDir dir;
    std::vector<std::string> logged;
    std::function<void(const std::string&)> log = [this](const std::string& line) { logged.push_back(line); };
};

TEST_F(IdentitiesFile, UUIDsOutliveTheSession) {
    std::string three, mail;
    {
        WorkspaceIdentities ids(file(), Counter{}, log);
        three = ids.forNumber(3);
        mail = ids.forName("Mail");
        EXPECT_EQ(ids.forNumber(3), three);
    }
    Counter other;
    // Started at 100, the second generator can't repeat the first one's uuids. A counter from zero
    // would give number 3 the same value again even if nothing had been read from the file.
    other.n = 100;
    WorkspaceIdentities again(file(), other, log);
    EXPECT_EQ(again.forNumber(3), three);
    EXPECT_EQ(again.forName("Mail"), mail);
    EXPECT_NE(again.forNumber(4), three);
    EXPECT_TRUE(logged.empty());
}

TEST_F(IdentitiesFile, AnUnreadableFileIsKeptAsideOnceAndANewOneBegun) {
    // JSON cut off in the middle of an object, as a write that stopped halfway would leave it.
    write("{\"numbers\": {\"3\": ");
    WorkspaceIdentities ids(file(), Counter{}, log);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("kept aside"), std::string::npos) << logged[0];
    QFile aside(QString::fromStdString(file().string() + ".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll().toStdString(), "{\"numbers\": {\"3\": ");
    auto uuid = ids.forNumber(3);
    // The new file must hold the uuid while ids is still alive, so storing can't wait for the
    // destructor.
    EXPECT_NE(read().find(uuid), std::string::npos);
}

TEST_F(IdentitiesFile, EntriesThatAreNoUUIDOrRepeatOneAreDropped) {
    // Just number 2 and the name "Chat" may survive. "1" holds no uuid, "x" and "-4" are not
    // workspace numbers, "3" repeats the uuid of "2", and the value of "Mail" is not a string.
    write(R"({"numbers": {"1": "not-a-uuid", "2": "00000000-0000-4000-8000-000000000777", "x": "00000000-0000-4000-8000-000000000778",
              "3": "00000000-0000-4000-8000-000000000777", "-4": "00000000-0000-4000-8000-000000000779"},
              "names": {"Mail": 5, "Chat": "00000000-0000-4000-8000-000000000780"}})");
    WorkspaceIdentities ids(file(), Counter{}, log);
    // Counted before the forNumber calls below, since asking for an unknown number adds an entry.
    EXPECT_EQ(ids.numbers().size(), 1u);
    EXPECT_EQ(ids.forNumber(2), "00000000-0000-4000-8000-000000000777");
    EXPECT_NE(ids.forNumber(3), "00000000-0000-4000-8000-000000000777");
    EXPECT_NE(ids.forNumber(1), "not-a-uuid");
    EXPECT_EQ(ids.forName("Chat"), "00000000-0000-4000-8000-000000000780");
    EXPECT_EQ(ids.names().size(), 1u);
    EXPECT_TRUE(logged.empty());
}

TEST_F(IdentitiesFile, AFolderWhereTheFileShouldBeIsNotTouched) {
    // Makes a folder under the very name the identities file would have.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(file().string())));
    WorkspaceIdentities ids(file(), Counter{}, log);
    // A uuid is still handed out when there is nowhere to store it.
    EXPECT_FALSE(ids.forNumber(1).empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("not a regular file"), std::string::npos);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(file().string())).isDir());
}

}  // namespace
}  // namespace platform::i3
