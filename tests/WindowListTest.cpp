/*
 * Feeds hand-built Value arrays to platform::windowListFrom and checks the WindowInfo entries that
 * come back. One test runs a table of single-entry lists and compares five fields of the result;
 * the other checks the list as a whole. A field of the wrong kind costs only that field, whereas
 * an element that is not a dictionary makes the entire list unreadable.
 */
#include <gtest/gtest.h>

#include "platform/WindowServer.h"

namespace {

using platform::Value;
using platform::WindowInfo;

// An absent argument leaves its key out, so bounds({}, {}, Value(1440), Value(900)) holds only
// Width and Height.
Value bounds(Value x, Value y, Value width, Value height) {
    Value::Dictionary d;
    for (auto [key, v] : {std::pair{"X", x}, {"Y", y}, {"Width", width}, {"Height", height}})
        if (!v.isAbsent()) d.emplace(key, v);
    return Value(std::move(d));
}

// An expected of {} is a default WindowInfo, so that case passes only if none of the compared
// fields was read.
struct EntryCase {
    const char* what;
    Value::Dictionary entry;
    WindowInfo expected;
};

// Each field is read when it has its kind and absent otherwise, whatever the others hold.
TEST(WindowListTest, EachFieldOfAnEntryIsReadOnlyInItsOwnKind) {
    const EntryCase cases[] = {
        {"every field",
         {{"kCGWindowNumber", Value(101)},
          {"kCGWindowOwnerName", Value("Dock")},
          {"kCGWindowLayer", Value(20)},
          {"kCGWindowAlpha", Value(0.5)},
          {"kCGWindowBounds", bounds(Value(10.0), Value(20.0), Value(30.0), Value(40.0))}},
         {101, "Dock", 20, 0.5, platform::Rect{10, 20, 30, 40}}},
        {"nothing", {}, {}},
        {"other kinds",
         {{"kCGWindowNumber", Value("101")},
          {"kCGWindowOwnerName", Value(7)},
          {"kCGWindowLayer", Value(20.5)},
          {"kCGWindowAlpha", Value(true)},
          {"kCGWindowBounds", Value("10x20")}},
         {}},
        {"integer alpha and sizes are numbers; no origin reads as the origin",
         {{"kCGWindowAlpha", Value(1)}, {"kCGWindowBounds", bounds({}, {}, Value(1440), Value(900))}},
         {{}, {}, {}, 1.0, platform::Rect{0, 0, 1440, 900}}},
        {"a size that is not a number", {{"kCGWindowBounds", bounds(Value(0.0), Value(0.0), Value(true), Value(900))}}, {}},
        {"no height", {{"kCGWindowBounds", bounds(Value(0.0), Value(0.0), Value(1440), {})}}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = platform::windowListFrom(Value(Value::Array{Value(c.entry)}));
        // These two checks end the test on failure, because front() below needs a list with an
        // element in it.
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1u);
        auto& got = list->front();
        EXPECT_EQ(got.number, c.expected.number);
        EXPECT_EQ(got.ownerName, c.expected.ownerName);
        EXPECT_EQ(got.layer, c.expected.layer);
        EXPECT_EQ(got.alpha, c.expected.alpha);
        EXPECT_EQ(got.bounds, c.expected.bounds);
    }
}

TEST(WindowListTest, OnlyAnArrayOfDictionariesIsReadableAndItKeepsItsOrder) {
    EXPECT_FALSE(platform::windowListFrom(Value()));
    EXPECT_FALSE(platform::windowListFrom(Value("not a list")));
    EXPECT_FALSE(platform::windowListFrom(Value(Value::Dictionary{})));
    // The numbers run 2 then 1, so a reader that sorted by number would fail the order checks.
    Value::Array items{Value(Value::Dictionary{{"kCGWindowNumber", Value(2)}}),
                       Value(Value::Dictionary{{"kCGWindowNumber", Value(1)}})};
    auto list = platform::windowListFrom(Value(items));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].number, 2);
    EXPECT_EQ((*list)[1].number, 1);
    // The integer 3 follows two good entries, and the whole list is refused rather than the odd
    // element skipped.
    items.emplace_back(3);
    EXPECT_FALSE(platform::windowListFrom(Value(items)));
    // No elements still means a readable list, distinct from the refusals above.
    auto empty = platform::windowListFrom(Value(Value::Array{}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

}  // namespace
