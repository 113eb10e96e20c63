// The slot and name rules of the X11 desktops, as plain lists.

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/x11/DesktopSlots.h"

namespace platform::x11 {
namespace {

// Four well-formed uuids that differ from their first letter on, so a wrong order or a wrong entry
// is easy to see in a failed comparison.
const std::string A = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string B = "bbbbbbbb-0000-4000-8000-000000000002";
const std::string C = "cccccccc-0000-4000-8000-000000000003";
const std::string D = "dddddddd-0000-4000-8000-000000000004";

// Makes predictable uuids in place of random ones: the first call gives one ending in 1, the next
// one ending in 2. The number is shared between copies of the returned function, so a copy goes on
// counting, while each new call of counter() starts again from 1.
std::function<std::string()> counter() {
    auto n = std::make_shared<int>(0);
    return [n] {
        char text[40];
        std::snprintf(text, sizeof text, "eeeeeeee-0000-4000-8000-%012d", ++*n);
        return std::string(text);
    };
}

// Known slots come first, then the foreign list may fill free positions, then new uuids are made
// up to the count. With A known and three desktops, a foreign list of A, A, A offers nothing new,
// so E1 and E2 fill the rest.
TEST(DesktopSlots, TheProgramsSlotsStayAndAForeignListOnlyAddsPositionsUpToTheCount) {
    struct Case {
        const char* what;
        std::vector<std::string> known, foreign;
        std::size_t count;
        std::vector<std::string> expected;
        // In these cases it is true exactly where a foreign list was given and differs from the
        // merged result. An empty foreign list counts as none, so nothing was ignored.
        bool ignored;
    };
    // The first two results of counter(), written out; they have to match its format.
    const std::string E1 = "eeeeeeee-0000-4000-8000-000000000001";
    const std::string E2 = "eeeeeeee-0000-4000-8000-000000000002";
    std::vector<std::string> many;
    // Odd places repeat A and even places each hold a different valid uuid, so neither the form
    // nor the length of an entry gives a reason to drop it.
    for (int i = 0; i < 30000; ++i) many.push_back(i % 2 ? A : "ffffffff-0000-4000-8000-" + std::to_string(100000000000 + i));
    const Case cases[] = {
        {"a first start makes one per desktop", {}, {}, 2, {E1, E2}, false},
        {"a new session takes the remembered slots", {A, B, C}, {}, 2, {A, B, C}, false},
        {"the root showing the same list", {A, B}, {A, B}, 2, {A, B}, false},
        {"a foreign order of the same uuids is ignored", {A, B}, {B, A}, 2, {A, B}, true},
        {"a foreign list may fill positions after the known ones", {A}, {A, B, C}, 3, {A, B, C}, false},
        {"but never beyond the desktop count", {A}, {A, B, C, D}, 2, {A, B}, true},
        {"more uuids than desktops (5 for 4)", {A, B, C, D}, {A, B, C, D, "eeeeeeee-0000-4000-8000-000000000009"}, 4, {A, B, C, D}, true},
        {"thirty thousand uuids for four desktops", {A, B, C, D}, many, 4, {A, B, C, D}, true},
        {"copies of one uuid add nothing", {A}, {A, A, A}, 3, {A, E1, E2}, true},
        {"junk ends what a foreign list adds", {A}, {A, "junk", C}, 3, {A, E1, E2}, true},
        {"a shorter foreign list takes nothing away", {A, B, C}, {A}, 3, {A, B, C}, true},
        {"more desktops than uuids get new ones", {A, B}, {}, 4, {A, B, E1, E2}, false},
        {"removed desktops keep their slots", {A, B, C, D}, {}, 2, {A, B, C, D}, false},
        {"junk and repeats among the known are dropped", {A, "not-a-uuid", A, ""}, {}, 2, {A, E1}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh counter for each case, or the made uuids would no longer start at E1.
        auto merged = mergeSlots(c.known, c.foreign, c.count, counter());
        EXPECT_EQ(merged.uuids, c.expected);
        EXPECT_EQ(merged.ignoredForeign, c.ignored);
    }
}

TEST(DesktopSlots, NoListGrowsBeyondTheLargestDesktopCount) {
    auto merged = mergeSlots({}, {}, 5000, counter());
    EXPECT_EQ(merged.uuids.size(), kMaxSlots);
    // The largest list the program keeps is a file its reader takes back.
    auto text = encodeSlotsFile(merged.uuids);
    EXPECT_LT(text.size(), kMaxSlotsFileBytes);
    EXPECT_EQ(parseSlotsFile(text), merged.uuids);
    // Nor does a list of the program's own that is longer than that.
    std::vector<std::string> known;
    // One generator for the whole loop keeps all these uuids distinct, so only the bound can
    // shorten the list. The first kMaxSlots stay, even with just 4 desktops.
    auto next = counter();
    for (std::size_t i = 0; i < 2 * kMaxSlots; ++i) known.push_back(next());
    EXPECT_EQ(mergeSlots(known, {}, 4, counter()).uuids, std::vector<std::string>(known.begin(), known.begin() + kMaxSlots));
}

// Reading is all or nothing: one flaw refuses the whole text, and no good entries are rescued from
// it. An empty list is a valid file, which is not the same as a refused one.
TEST(DesktopSlots, TheSlotsFileIsExactlyAListOfDistinctUUIDs) {
    EXPECT_EQ(parseSlotsFile(encodeSlotsFile({A, B})), (std::vector<std::string>{A, B}));
    EXPECT_EQ(parseSlotsFile(R"({"slots": []})"), std::vector<std::string>{});
    struct Damaged {
        const char* what;
        std::string text;
    };
    std::string tooMany = R"({"slots": [)";
    // The loop runs up to and including kMaxSlots, so it makes one entry too many. All are valid
    // and distinct, which leaves the count as the only flaw.
    for (std::size_t i = 0; i <= kMaxSlots; ++i) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "eeeeeeee-0000-4000-8000-%012zu", i);
        tooMany += std::string(i ? "," : "") + "\"" + uuid + "\"";
    }
    tooMany += "]}";
    const Damaged damaged[] = {
        {"empty", ""},
        {"cut short", R"({"slots": [")" + A},
        {"another shape", R"(["aaaaaaaa-0000-4000-8000-000000000001"])"},
        {"an entry that is not text", R"({"slots": [1]})"},
        {"an entry that is not a uuid", R"({"slots": ["Mail"]})"},
        {"a repeat", "{\"slots\": [\"" + A + "\", \"" + A + "\"]}"},
        {"more than the largest count", tooMany},
        {"another member", "{\"slots\": [], \"names\": []}"},
    };
    for (auto& d : damaged) EXPECT_FALSE(parseSlotsFile(d.text).has_value()) << d.what;
}

// The test framework builds a new fixture for each test, so each gets an empty folder of its own,
// removed with the fixture.
class SlotsFileOnDisk : public testing::Test {
protected:
    std::filesystem::path file() const { return std::filesystem::path(folder.path().toStdString()) / "x11-desktops.json"; }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next line reads it. Earlier contents are replaced.
    void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    QTemporaryDir folder;
};

TEST_F(SlotsFileOnDisk, AWrittenFileReadsBackAndAMissingOneIsMissing) {
    EXPECT_EQ(readSlotsFile(file()).state, SlotsFileRead::State::missing);
    ASSERT_TRUE(writeSlotsFile(file(), {A, B, C}));
    auto read = readSlotsFile(file());
    EXPECT_EQ(read.state, SlotsFileRead::State::read);
    EXPECT_EQ(read.uuids, (std::vector<std::string>{A, B, C}));
    // No temporary is left beside it.
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(file().parent_path())) ++files;
    EXPECT_EQ(files, 1);
}

// Each with what the log says is wrong with it.
TEST_F(SlotsFileOnDisk, DamagedFilesAreToldApartFromMissingOnes) {
    struct Case {
        const char* what;
        // A function rather than ready contents, because every case uses the same path and can be
        // set up only after the one before it is cleared away.
        std::function<void()> make;
        std::string problem;
    };
    // Spaces after the closing brace are still valid JSON, so the padded case can be refused only
    // for its size.
    const std::string valid = encodeSlotsFile({A, B});
    const Case cases[] = {
        {"junk", [&] { write("not json"); }, "not a list of distinct desktop uuids"},
        {"a valid list padded past the size bound", [&] { write(valid + std::string(kMaxSlotsFileBytes, ' ')); },
         "larger than " + std::to_string(kMaxSlotsFileBytes) + " bytes"},
        {"a folder in its place", [&] { std::filesystem::create_directory(file()); }, "not a regular file"},
        {"a named pipe in its place", [&] { ::mkfifo(file().c_str(), 0600); }, "not a regular file"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // The case before may have left a file or a folder, and a folder or pipe cannot be created
        // over it.
        std::filesystem::remove_all(file(), ec);
        c.make();
        // Nothing ever writes to the named pipe, so a reader that simply opened it and waited
        // would hang here. The type has to be looked at first.
        auto read = readSlotsFile(file());
        EXPECT_EQ(read.state, SlotsFileRead::State::damaged);
        EXPECT_TRUE(read.uuids.empty());
        EXPECT_EQ(read.problem, c.problem);
    }
}

// The file is moved, not copied, so its path is free again after each call. The first goes to the
// plain .unreadable name; the second finds that taken and gets -1 added.
TEST_F(SlotsFileOnDisk, ADamagedFileIsKeptAsideNeverOverAnEarlierOne) {
    write("first");
    auto one = keepSlotsFileAside(file());
    ASSERT_TRUE(one.aside) << one.problem;
    EXPECT_EQ(one.aside->filename(), "x11-desktops.json.unreadable");
    write("second");
    auto two = keepSlotsFileAside(file());
    ASSERT_TRUE(two.aside) << two.problem;
    EXPECT_EQ(two.aside->filename(), "x11-desktops.json.unreadable-1");
    EXPECT_FALSE(std::filesystem::exists(file()));
    std::ifstream first(*one.aside);
    std::string text;
    first >> text;
    EXPECT_EQ(text, "first");
}

TEST(DesktopSlots, UUIDForm) {
    EXPECT_TRUE(isUUID(A));
    EXPECT_TRUE(isUUID("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    // In turn: empty, one digit short, a digit where a hyphen belongs, a letter outside
    // hexadecimal, and one digit too many.
    for (const char* bad : {"", "aaaaaaaa-0000-4000-8000-00000000000", "aaaaaaaa00000-4000-8000-000000000001",
                            "gaaaaaaa-0000-4000-8000-000000000001", "aaaaaaaa-0000-4000-8000-0000000000011"})
        EXPECT_FALSE(isUUID(bad)) << bad;
}

// For each position a chosen name wins, found by the slot's uuid; otherwise the window manager's
// name at that position is used. C has an empty chosen name, which counts as none, so it shows
// "three". D has no window manager's name, but its chosen "Music" fills the place.
TEST(DesktopSlots, PublishedNamesAreChosenWhereGivenAndTheWindowManagersElsewhere) {
    std::map<std::string, std::string, std::less<>> chosen{{B, "Mail"}, {D, "Music"}, {C, ""}};
    std::vector<std::string> wm{"one", "two", "three"};
    EXPECT_EQ(publishedNames({A, B, C, D}, chosen, wm, 4), (std::vector<std::string>{"one", "Mail", "three", "Music"}));
    // A removed desktop's chosen name stays in the list for when it comes back.
    EXPECT_EQ(publishedNames({A, B}, chosen, wm, 3), (std::vector<std::string>{"one", "Mail", "three"}));
    EXPECT_EQ(publishedNames({A, B}, {}, {}, 2), (std::vector<std::string>{"", ""}));
}

// Trimming works from the end and stops at the first name that is not empty or at the desktop
// count. With two desktops, "Mail" and three empty names shrink to "Mail" and one empty name. With
// one desktop and "w" in fourth place, all four stay.
TEST(DesktopSlots, PublishedNamesDropEmptyOnesFromTheEndButNeverBelowTheDesktopCount) {
    std::map<std::string, std::string, std::less<>> chosen{{A, "Mail"}};
    struct Case {
        const char* what;
        std::vector<std::string> uuids, windowManager;
        std::size_t count;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"four desktops, no names at all", {B, C, D, A}, {}, 4, {"", "", "", "Mail"}},
        {"three unnamed desktops", {B, C, D}, {}, 3, {"", "", ""}},
        {"the window manager's names of removed desktops stay", {A, B}, {"x", "y", "z"}, 2, {"Mail", "y", "z"}},
        {"empty names after the desktops go", {A, B}, {"x", "", "", ""}, 2, {"Mail", ""}},
        {"a name after an empty one keeps it", {A, B}, {"", "", "", "w"}, 1, {"Mail", "", "", "w"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto names = publishedNames(c.uuids, chosen, c.windowManager, c.count);
        EXPECT_EQ(names, c.expected);
        EXPECT_GE(names.size(), c.count);
    }
}

// A seen name equal to the one chosen for that slot is the program's own, so the remembered name
// stays: "Mail" at B leaves "two". Any other name there, such as "Other", replaces it.
TEST(DesktopSlots, TheWindowManagersNamesFollowOutsideRenamesButNotOurOwn) {
    std::map<std::string, std::string, std::less<>> chosen{{B, "Mail"}};
    std::vector<std::string> wm{"one", "two", "three"};
    // Our own name on the root is not the window manager's.
    EXPECT_EQ(windowManagerNamesAfter({"one", "Mail", "three"}, {A, B, C}, chosen, wm), wm);
    // A pager renamed the first and the second desktop.
    EXPECT_EQ(windowManagerNamesAfter({"Web", "Other", "three"}, {A, B, C}, chosen, wm),
              (std::vector<std::string>{"Web", "Other", "three"}));
    // A shorter list keeps what is known for the positions it leaves out.
    EXPECT_EQ(windowManagerNamesAfter({"uno"}, {A, B, C}, chosen, wm), (std::vector<std::string>{"uno", "two", "three"}));
}

TEST(DesktopSlots, AnOutsideRenameIsANameNeitherPublishedNorTheWindowManagersOwn) {
    const std::vector<std::string> uuids{A, B, C, D};
    const std::vector<std::string> published{"one", "Mail", "three", "four"};
    // It differs from the published list only in the second place, where the user's "Mail" covers
    // "two". Seeing "two" there is the window manager repeating itself, while "Post" is neither
    // name and so counts as a rename of B.
    const std::vector<std::string> windowManager{"one", "two", "three", "four"};
    using Renames = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::vector<std::string> seen;
        // Positions from this count on are not looked at: with 3 desktops, "x" in fourth place is
        // no rename. The published list is a second limit, so "five" is passed over even with 5
        // desktops.
        std::size_t count;
        Renames expected;
    };
    const Case cases[] = {
        {"a pager renamed a desktop the user named", {"one", "Post", "three", "four"}, 4, {{B, "Post"}}},
        {"and one the user had not named", {"one", "Mail", "Notes", "four"}, 4, {{C, "Notes"}}},
        {"the window manager's configured names written again", {"one", "two", "three", "four"}, 4, {}},
        {"an emptied name", {"one", "", "three", "four"}, 4, {}},
        {"a name after the last desktop", {"one", "Mail", "three", "x"}, 3, {}},
        {"a position the program never published", {"one", "Mail", "three", "four", "five"}, 5, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outsideRenames(c.seen, published, windowManager, uuids, c.count), c.expected);
    }
}

TEST(DesktopSlots, NulListsRoundTrip) {
    std::vector<std::string> names{"one", "", "drei \xE2\x9C\x93"};
    auto joined = joinNulList(names);
    // Every name, the empty one too, ends with a NUL: 4 bytes, then 1, then 9, since the check
    // mark takes three bytes. The length 14 has to be given, as a plain literal would end at its
    // first NUL.
    EXPECT_EQ(joined, std::string("one\0\0drei \xE2\x9C\x93\0", 14));
    EXPECT_EQ(splitNulList(std::vector<std::uint8_t>(joined.begin(), joined.end())), names);
    // Without the final NUL the last name still counts; a NUL inside a name cannot split it.
    std::string unterminated("a\0b", 3);
    EXPECT_EQ(splitNulList(std::vector<std::uint8_t>(unterminated.begin(), unterminated.end())),
              (std::vector<std::string>{"a", "b"}));
    // The inner NUL is dropped, not turned into a break: three bytes go in, and "ab" with its
    // closing NUL comes out.
    EXPECT_EQ(joinNulList({std::string("a\0b", 3)}), std::string("ab\0", 3));
}

}  // namespace
}  // namespace platform::x11
