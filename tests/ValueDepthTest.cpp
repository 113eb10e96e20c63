/*
 * Checks that JSON nested deeper than Value::kMaxDepth is refused, as text or already parsed,
 * while nesting of exactly that depth is accepted.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/Value.h"

namespace {

using platform::Value;

TEST(ValueDepthTest, DeepValuesAreRefusedWithoutExhaustingTheStack) {
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(Value::nestingWithin(deep));
    EXPECT_FALSE(Value::fromPlainJson(std::string_view(deep)));
    auto json = nlohmann::json::parse(deep);
    EXPECT_FALSE(Value::fromStorageJson(json));
    EXPECT_THROW(Value::fromPlainJson(json), std::invalid_argument);

    std::string limit = std::string(Value::kMaxDepth, '[') + std::string(Value::kMaxDepth, ']');
    EXPECT_TRUE(Value::nestingWithin(limit));
    EXPECT_TRUE(Value::fromPlainJson(std::string_view(limit)));
    EXPECT_FALSE(Value::nestingWithin("[" + limit + "]"));
    // The escaped quote must not end the second string, or the four brackets after it would count
    // and pass the limit of 1.
    EXPECT_TRUE(Value::nestingWithin(R"(["[[[[", "\"[[[["])", 1)) << "brackets in text do not count";
}

}  // namespace
