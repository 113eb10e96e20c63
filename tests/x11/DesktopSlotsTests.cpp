// The slot and name rules of the X11 desktops, as plain lists.

#include <gtest/gtest.h>

#include "platform/x11/DesktopSlots.h"

namespace platform::x11 {
namespace {

const std::string A = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string B = "bbbbbbbb-0000-4000-8000-000000000002";
const std::string C = "cccccccc-0000-4000-8000-000000000003";
const std::string D = "dddddddd-0000-4000-8000-000000000004";

std::function<std::string()> counter() {
    auto n = std::make_shared<int>(0);
    return [n] {
        char text[40];
        std::snprintf(text, sizeof text, "eeeeeeee-0000-4000-8000-%012d", ++*n);
        return std::string(text);
    };
}

TEST(DesktopSlots, MergeKeepsTheSessionThenTheRememberedPositionsThenMakesNew) {
    struct Case {
        const char* what;
        std::vector<std::string> session, remembered;
        std::size_t count;
        std::vector<std::string> expected;
    };
    const std::string E1 = "eeeeeeee-0000-4000-8000-000000000001";
    const std::string E2 = "eeeeeeee-0000-4000-8000-000000000002";
    const Case cases[] = {
        {"a first start makes one per desktop", {}, {}, 2, {E1, E2}},
        {"a new session takes the remembered slots by position", {}, {A, B, C}, 2, {A, B, C}},
        {"the running session wins over the file", {B, A}, {A, B}, 2, {B, A}},
        {"the file fills positions the session has not seen", {A}, {A, B, C}, 3, {A, B, C}},
        {"more desktops than slots get new ones", {A, B}, {}, 4, {A, B, E1, E2}},
        {"removed desktops keep their slots", {A, B, C, D}, {}, 2, {A, B, C, D}},
        {"junk and repeats are dropped", {A, "not-a-uuid", A, ""}, {}, 2, {A, E1}},
        {"a remembered uuid the session uses elsewhere is not taken twice", {A, B}, {B, A, A}, 3, {A, B, E1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mergeSlots(c.session, c.remembered, c.count, counter()), c.expected);
    }
}

TEST(DesktopSlots, UUIDForm) {
    EXPECT_TRUE(isUUID(A));
    EXPECT_TRUE(isUUID("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    for (const char* bad : {"", "aaaaaaaa-0000-4000-8000-00000000000", "aaaaaaaa00000-4000-8000-000000000001",
                            "gaaaaaaa-0000-4000-8000-000000000001", "aaaaaaaa-0000-4000-8000-0000000000011"})
        EXPECT_FALSE(isUUID(bad)) << bad;
}

TEST(DesktopSlots, PublishedNamesAreChosenWhereGivenAndTheWindowManagersElsewhere) {
    std::map<std::string, std::string, std::less<>> chosen{{B, "Mail"}, {D, "Music"}, {C, ""}};
    std::vector<std::string> wm{"one", "two", "three"};
    EXPECT_EQ(publishedNames({A, B, C, D}, chosen, wm, 4), (std::vector<std::string>{"one", "Mail", "three", "Music"}));
    // A removed desktop's chosen name stays in the list for when it comes back.
    EXPECT_EQ(publishedNames({A, B}, chosen, wm, 3), (std::vector<std::string>{"one", "Mail", "three"}));
    EXPECT_EQ(publishedNames({A, B}, {}, {}, 2), (std::vector<std::string>{"", ""}));
}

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

TEST(DesktopSlots, NulListsRoundTrip) {
    std::vector<std::string> names{"one", "", "drei \xE2\x9C\x93"};
    auto joined = joinNulList(names);
    EXPECT_EQ(joined, std::string("one\0\0drei \xE2\x9C\x93\0", 14));
    EXPECT_EQ(splitNulList(std::vector<std::uint8_t>(joined.begin(), joined.end())), names);
    // Without the final NUL the last name still counts; a NUL inside a name cannot split it.
    std::string unterminated("a\0b", 3);
    EXPECT_EQ(splitNulList(std::vector<std::uint8_t>(unterminated.begin(), unterminated.end())),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(joinNulList({std::string("a\0b", 3)}), std::string("ab\0", 3));
}

}  // namespace
}  // namespace platform::x11
