#include "platform/Value.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::Value;

// Dictionaries keep their keys in the order of std::string (the order the defaults files and
// descriptions list them in) and find each of them, whatever the keys share: long common
// prefixes, a key that is a prefix of another, differences early and late in long keys, bytes
// above 0x7F (UTF-8) and embedded zero bytes.
TEST(ValueDictionaryTest, KeysKeepTheOrderOfTextAndAreAllFound) {
    std::vector<std::string> keys = {
        "", "a", "A", "kCGWindow", "kCGWindowAlpha", "kCGWindowBounds", "kCGWindowLayer",
        "kCGWindowNumber", "kCGWindowOwnerName", "kCGWindowOwnerPID", "kCGWindowStoreType",
        "kCGWindowSharingState", "abcdefg", "abcdefgh", "abcdefgi", "abcdefgh\x01", "abcdefghabcdefgh",
        "abcdefghabcdefgH", "abcdefghabcdefgh\xff", "\xc3\xa9t\xc3\xa9", "\xe2\x80\x9cMail\xe2\x80\x9d",
        "zzzzzzzz\x80", "zzzzzzzz\x7f", std::string("with\0zero", 9), std::string("with\0zer", 8),
        "Width", "Height", "X", "Y",
    };
    Value::Dictionary dictionary;
    for (std::size_t i = 0; i < keys.size(); ++i) dictionary.emplace(keys[i], Value(static_cast<std::int64_t>(i)));
    ASSERT_EQ(dictionary.size(), keys.size());

    std::vector<std::string> inOrder;
    for (auto& [key, value] : dictionary) inOrder.push_back(key);
    auto expected = keys;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(inOrder, expected);

    Value value(dictionary);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(value[keys[i]], Value(static_cast<std::int64_t>(i)));
    }
    for (std::string missing : {"kCGWindowOwner", "kCGWindowOwnerNamf", "abcdefgh\x02", "b", "zzzzzzzz"})
        EXPECT_TRUE(value[missing].isAbsent()) << missing;
}

}  // namespace
