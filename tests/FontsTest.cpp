// The system font: the desktop's own unless the composition root names an installed family.

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include "platform/Fonts.h"

namespace {

class FontsTest : public ::testing::Test {
protected:
    // The test entry names Inter; every test leaves that choice as it found it.
    void TearDown() override { platform::setSystemFontFamily("Inter"); }
};

TEST_F(FontsTest, ANamedInstalledFamilyBecomesTheSystemFont) {
    if (!QFontDatabase::hasFamily("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
    EXPECT_TRUE(platform::setSystemFontFamily("DejaVu Sans"));
    EXPECT_EQ(QFontInfo(platform::systemFont(13)).family(), "DejaVu Sans");
    EXPECT_EQ(platform::systemFont(13, platform::FontWeight::semibold).pixelSize(), 13);
}

TEST_F(FontsTest, NoNameOrAMissingFamilyLeavesTheDesktopsOwn) {
    QString desktops = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    for (const char* family : {"", "No Such Family Anywhere"}) {
        EXPECT_FALSE(platform::setSystemFontFamily(family)) << family;
        EXPECT_EQ(platform::generalSystemFont().family(), desktops) << family;
    }
}

}  // namespace
