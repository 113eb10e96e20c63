// The program's information dictionary.

#include <gtest/gtest.h>

#include <regex>

#include "platform/BundleInfo.h"

namespace {

TEST(BundleInfo, TheProgramsDictionaryCarriesTheProjectVersionAndTheBuildDate) {
    auto info = platform::StaticBundleInfo::program();
    auto* version = info.infoValue("CFBundleShortVersionString").asString();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(*version, ZONELET_VERSION);
    EXPECT_TRUE(std::regex_match(*version, std::regex(R"(\d+\.\d+\.\d+)"))) << *version;
    auto* built = info.infoValue("ZoneletBuildDate").asString();
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(std::regex_match(*built, std::regex(R"(\d{4}-\d{2}-\d{2})"))) << *built;
    EXPECT_TRUE(info.infoValue("CFBundleVersion").isAbsent());
}

}  // namespace
