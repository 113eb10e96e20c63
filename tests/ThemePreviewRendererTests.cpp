/*
 * Checks the mode that draws the preferences window and a mock of the menu in each theme, writes
 * them as PNG files and ends. Most tests call it inside the test process through the fixture,
 * which captures what it prints and hands back its exit status; the last one starts the real
 * program. Displays are set up before the run, because the desktops decide whether menus are
 * drawn: 12 preferences pictures without desktops, 19 pictures with them. The expected names come
 * from the theme table where order matters and from a fixed list where it does not. Several tests
 * also look at the stored theme name, which the run has to leave as the user had it.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "ThemePreviewRenderer.h"
#include "Theme.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using zonelet::ThemePreviewRenderer;

class ThemePreviewRendererTest : public testing_support::SimTest {
protected:
    struct Run {
        // Empty means the arguments did not ask for the mode and the program should start as
        // usual; 0 means the pictures were written, 1 that writing failed.
        std::optional<int> status;
        std::string out;
        std::string err;
    };

    Run render(const std::vector<std::string>& arguments) {
        // The context is set up before the capture starts, so out and err hold what the run itself
        // prints.
        context();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Run run;
        run.status = ThemePreviewRenderer::runIfRequested(arguments);
        run.out = testing::internal::GetCapturedStdout();
        run.err = testing::internal::GetCapturedStderr();
        return run;
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        // getline yields no extra empty entry after a final newline, so "a\nb\n" gives two lines
        // and an empty text gives none. The counts of printed lines rely on this.
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    static std::vector<std::string> filesIn(const std::string& dir) {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // A directory iterator returns names in no particular order, so they are sorted here and
        // the expected names must be sorted as well before comparing.
        std::sort(out.begin(), out.end());
        return out;
    }

    QTemporaryDir tmp;
};

// Six pictures for Alpine, one per tab, and one for each of the other six themes, 12 in all. The
// list is not in writing order, so it is sorted before use.
const std::vector<std::string> kPreferencesFiles = {
    "prefs-alpine-label.png",  "prefs-alpine-colors.png",      "prefs-alpine-menubar.png",
    "prefs-alpine-theme.png",  "prefs-alpine-diagnostics.png", "prefs-alpine-about.png",
    "prefs-stock-label.png",   "prefs-coral-label.png",        "prefs-paper-label.png",
    "prefs-graphite-label.png", "prefs-sorbet-label.png",      "prefs-frost-label.png"};

// The order the run writes them in: per theme its preferences pictures, then its menu.
std::vector<std::string> expectedOrder(bool withMenus) {
    std::vector<std::string> out;
    // Going through the real table keeps the order in step with it. With menus that makes 6 for
    // Alpine, 6 for the other themes and 7 menus, 19 names; a new theme would add two and break
    // the counts written out in the tests.
    for (auto& theme : zonelet::AppTheme::all()) {
        std::string lower = theme.name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        if (theme.name == "Alpine") {
            for (auto tab : {"label", "colors", "menubar", "theme", "diagnostics", "about"})
                out.push_back("prefs-alpine-" + std::string(tab) + ".png");
        } else {
            out.push_back("prefs-" + lower + "-label.png");
        }
        if (withMenus) out.push_back("menu-" + lower + ".png");
    }
    return out;
}

TEST_F(ThemePreviewRendererTest, WritesNineteenPicturesInThemeOrderAndPrintsEachPath) {
    addDisplay(3);
    // The temporary directory exists but this subdirectory does not, so the run has to create it.
    auto dir = tmp.path().toStdString() + "/previews";
    auto run = render({"zonelet", "--render-theme-previews", dir});
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> expectedLines;
    for (auto& name : expectedOrder(true)) expectedLines.push_back("wrote " + dir + "/" + name);
    EXPECT_THAT(lines(run.out), ElementsAreArray(expectedLines));
    auto names = expectedOrder(true);
    std::sort(names.begin(), names.end());
    EXPECT_THAT(filesIn(dir), ElementsAreArray(names));
    // Other messages may appear on stderr, so the test looks for the failure text and does not
    // demand silence.
    EXPECT_THAT(run.err, Not(HasSubstr("failed to write")));
}

TEST_F(ThemePreviewRendererTest, PicturesHaveTheWindowAndMenuSizes) {
    addDisplay(3);
    auto dir = tmp.path().toStdString();
    ASSERT_EQ(render({"zonelet", "--render-theme-previews", dir}).status, 0);
    // The themed layout extends under the title bar; the standard one does not.
    EXPECT_EQ(QImage(QString::fromStdString(dir + "/prefs-alpine-label.png")).size(), QSize(600, 548));
    // The themed window above is 28 taller than this one, the part that lies under the title bar.
    EXPECT_EQ(QImage(QString::fromStdString(dir + "/prefs-stock-label.png")).size(), QSize(600, 520));
    // Three desktops give 24 * 3 + 76 = 148, the same formula the next test checks with five.
    for (auto theme : {"stock", "alpine", "paper", "frost"})
        EXPECT_EQ(QImage(QString::fromStdString(dir + "/menu-" + theme + ".png")).size(), QSize(240, 148))
            << theme;
}

TEST_F(ThemePreviewRendererTest, MenuMockHeightFollowsTheDesktopCount) {
    addDisplay(5);
    world->desktop.addSpace(0, 4);  // a full-screen Space is not a row
    context();
    // The mock is drawn by a direct call here, not through runIfRequested, so the test loads the
    // desktops itself.
    zonelet::SpaceManager::shared().reload();
    auto image = ThemePreviewRenderer::renderMenuMock(zonelet::AppTheme::all()[1]);
    // Five rows give 196; counting the full-screen Space as a sixth would give 220.
    EXPECT_EQ(image.size(), QSize(240, 24 * 5 + 76));
}

TEST_F(ThemePreviewRendererTest, WithoutDesktopsOnlyThePreferencesPicturesAreWritten) {
    // This adds a display without giving it a desktop, unlike the fixture's addDisplay, which
    // takes a number of them.
    world->desktop.addDisplay("Empty", 1440, 900);
    auto dir = tmp.path().toStdString();
    auto run = render({"zonelet", "--render-theme-previews", dir});
    ASSERT_EQ(run.status, 0);
    auto names = kPreferencesFiles;
    std::sort(names.begin(), names.end());
    EXPECT_THAT(filesIn(dir), ElementsAreArray(names));
    EXPECT_EQ(lines(run.out).size(), 12u);
}

TEST_F(ThemePreviewRendererTest, ADirectoryEndingInASlashGivesDoubleSlashPaths) {
    addDisplay(1);
    auto dir = tmp.path().toStdString() + "/";
    auto run = render({"zonelet", "--render-theme-previews", dir});
    ASSERT_EQ(run.status, 0);
    auto printed = lines(run.out);
    ASSERT_FALSE(printed.empty());
    // The directory is joined as given with "/" and the name, so the printed path keeps both
    // slashes. The file system reads them as one, which is why the check below finds the picture
    // under the plain path.
    EXPECT_EQ(printed.front(), "wrote " + tmp.path().toStdString() + "//prefs-stock-label.png");
    EXPECT_TRUE(std::filesystem::exists(tmp.path().toStdString() + "/menu-frost.png"));
}

TEST_F(ThemePreviewRendererTest, TheArgumentAloneOrMissingStartsTheProgramNormally) {
    addDisplay(2);
    // The third case has a directory but lacks the final "s", so the argument must match in full
    // and not by its beginning.
    for (auto args : std::vector<std::vector<std::string>>{{"zonelet", "--render-theme-previews"},
                                                          {"zonelet"},
                                                          {"zonelet", "--render-theme-preview", "x"}}) {
        auto run = render(args);
        EXPECT_EQ(run.status, std::nullopt);
        EXPECT_THAT(run.out, IsEmpty());
    }
    // A run of the mode leaves a theme name in the settings even for a fresh user, so an absent
    // one shows that the mode did not begin.
    EXPECT_TRUE(world->defaults->object("ThemeName").isAbsent());
}

TEST_F(ThemePreviewRendererTest, TheStoredThemeNameIsRestored) {
    addDisplay(2);
    auto run = render({"zonelet", "--render-theme-previews", tmp.path().toStdString()});
    ASSERT_EQ(run.status, 0);
    // Nothing was stored before, and afterwards the name in effect, Alpine, is stored; the setting
    // does not go back to being absent.
    EXPECT_EQ(world->defaults->object("ThemeName"), platform::Value("Alpine"));

    // Coral is neither the default nor the last theme drawn, so finding it after the run shows
    // that the user's choice was put back.
    world->defaults->set("ThemeName", platform::Value("Coral"));
    ASSERT_EQ(render({"zonelet", "--render-theme-previews", tmp.path().toStdString()}).status, 0);
    EXPECT_EQ(world->defaults->object("ThemeName"), platform::Value("Coral"));
}

// Each picture shows its tab exactly as the window does when it builds every tab, in both
// appearances: light and dark themes, the standard and the themed layouts, long names.
TEST_F(ThemePreviewRendererTest, EachPictureIsTheWindowWithEveryTabBuilt) {
    addDisplay(3);
    context();
    zonelet::SpaceManager::shared().reload();
    auto desktops = zonelet::SpaceManager::shared().ordinarySpaces();
    // Set before the run, so that the written pictures and the windows built below both show the
    // long name.
    zonelet::SpaceManager::shared().setName("A desktop with a rather long name for its row", desktops[1]);
    auto dir = tmp.path().toStdString();
    ASSERT_EQ(render({"zonelet", "--render-theme-previews", dir}).status, 0);

    auto& store = zonelet::PreferencesStore::shared();
    auto& prefs = zonelet::PreferencesWindowController::shared();
    // With this flag left on after the run, the windows below would hold just the selected tab and
    // the comparison would lose its point.
    ASSERT_FALSE(prefs.buildsSelectedTabOnly);
    // The number is the index into tabNames, so {"Alpine", 3} is compared with
    // prefs-alpine-theme.png. Themes other than Alpine have a picture of tab 0 alone.
    const std::vector<std::pair<std::string, int>> pictures = {
        {"Stock", 0}, {"Alpine", 0}, {"Alpine", 1}, {"Alpine", 3}, {"Alpine", 4}, {"Alpine", 5},
        {"Graphite", 0}, {"Paper", 0}, {"Frost", 0}};
    const char* tabNames[] = {"label", "colors", "menubar", "theme", "diagnostics", "about"};
    for (auto& [theme, tab] : pictures) {
        store.setThemeName(theme);
        // Theme and tab must be set before buildContent(), which makes the content from them.
        prefs.selectedTabIndex = tab;
        prefs.setContent(prefs.buildContent());
        auto* content = prefs.contentView();
        ASSERT_NE(content, nullptr);
        // Finding the About tab while another one is selected shows that the unselected tabs were
        // built too.
        ASSERT_NE(content->findChild<QWidget*>("about"), nullptr);
        QImage full(content->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so whatever the widgets leave unpainted would
        // differ by chance without this fill.
        full.fill(Qt::transparent);
        content->render(&full, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        std::string lower = theme;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        QImage written(QString::fromStdString(dir + "/prefs-" + lower + "-" + tabNames[tab] + ".png"));
        ASSERT_FALSE(written.isNull()) << theme << " " << tab;
        // QImage treats images of different formats as unequal, and the loaded PNG need not be
        // premultiplied as the rendered one is. Bringing both to one format makes this a
        // comparison of pixels.
        EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32), full.convertToFormat(QImage::Format_ARGB32))
            << theme << " tab " << tab;
    }
}

TEST_F(ThemePreviewRendererTest, AFailedWriteIsReportedAsAFailureAndTheRunGoesOn) {
    addDisplay(2);
    // A regular file where the directory should be: nothing under it can be written, even as root.
    auto blocker = tmp.path().toStdString() + "/not-a-directory";
    // The temporary stream is closed at the end of this statement, so the file is in place before
    // the run starts.
    std::ofstream(blocker) << "x";
    auto dir = blocker + "/previews";
    auto run = render({"zonelet", "--render-theme-previews", dir});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, IsEmpty());
    std::vector<std::string> failures;
    for (auto& line : lines(run.err))
        if (line.starts_with("failed to write ")) failures.push_back(line);
    // All 19 pictures were tried, so the first failure did not stop the run; the last message
    // being about Frost's menu confirms it reached the end of the table.
    ASSERT_EQ(failures.size(), 19u);
    EXPECT_THAT(failures.front(), HasSubstr("failed to write " + dir + "/prefs-stock-label.png: "));
    EXPECT_THAT(failures.back(), HasSubstr("failed to write " + dir + "/menu-frost.png: "));
    // The theme name is put back after a failed run as well.
    EXPECT_EQ(world->defaults->object("ThemeName"), platform::Value("Alpine"));
}

}  // namespace

namespace {

// The mode as a user starts it: a process of its own, no display, a fresh user's settings.
TEST(ThemePreviewProcessTest, RunsHeadlessMigratesFirstAndEndsByItself) {
    QTemporaryDir home;
    auto config = home.path() + "/config";
    auto out = home.path() + "/previews";
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // The test's main sets this variable to offscreen and a child process would inherit it.
    // Without it the program has to manage with no display by its own means.
    env.remove("QT_QPA_PLATFORM");
    // Settings and state go into the temporary directory, so the run starts as a new user's and
    // leaves the settings of whoever runs the tests alone.
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_STATE_HOME", home.path() + "/state");
    p.setProcessEnvironment(env);
    p.start(ZONELET_PATH, {"--render-theme-previews", out});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Ending by itself means it never reached the event loop, which runs until interrupted.
    ASSERT_TRUE(p.waitForFinished(120000));
    // Checked before the exit code, which has no meaning after a crash.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    auto printed = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // 19 and not 12 means the menus were drawn, so the program had desktops to list even without a
    // display.
    EXPECT_EQ(printed.size(), 19);
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 19);

    QFile settings(config + "/zonelet/app.zonelet.json");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    auto stored = nlohmann::json::parse(settings.readAll().toStdString());
    EXPECT_EQ(stored["DidMigrateLegacyDefaults"], true);
    EXPECT_EQ(stored["ThemeName"], "Alpine");
}

}  // namespace
