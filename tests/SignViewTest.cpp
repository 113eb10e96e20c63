// The sign's content view and the tour overlay's view: colours by heat and palette, the rim,
// the text colour by luminance, font and truncation; the capsule's geometry.

#include <QImage>
#include <cmath>
#include <functional>

#include "PreferencesStore.h"
#include "SimFixture.h"
#include "SpaceSignWindowController.h"

namespace {

using zonelet::PreferencesStore;
using zonelet::SignView;
using zonelet::TourOverlayView;

class SignViewTest : public testing_support::SimTest {
protected:
    SignViewTest() { context(); }
    zonelet::HeatPalette palette() { return PreferencesStore::shared().heatPalette(); }
};

// Allows for rounding in QColor's 16-bit channels, where one step is about 0.000015, yet still
// tells apart two neighbouring 8-bit values, which differ by about 0.004.
bool sameColor(const QColor& a, const QColor& b) {
    return std::fabs(a.redF() - b.redF()) < 1e-4 && std::fabs(a.greenF() - b.greenF()) < 1e-4 &&
           std::fabs(a.blueF() - b.blueF()) < 1e-4 && std::fabs(a.alphaF() - b.alphaF()) < 1e-4;
}

TEST_F(SignViewTest, BorderWidthByHeat) {
    struct Case {
        // The expected widths follow 4 times the heat with a minimum of 2, and no border up to and
        // including 0.05. So 0.06 would give 0.24 and is raised to 2, 0.5 gives exactly 2, and
        // 0.78 gives 3.12.
        double heat, border;
    } cases[] = {{0, 0}, {0.05, 0}, {0.06, 2}, {0.5, 2}, {0.78, 3.12}, {1, 4}};
    SignView view("Mail");
    for (auto c : cases) {
        view.heat = c.heat;
        // `heat` is a plain field, so the colours and the border follow it only once `applyHeat`
        // is called.
        view.applyHeat();
        EXPECT_NEAR(view.borderWidth(), c.border, 1e-12) << "heat " << c.heat;
        // The opacity follows the heat even where the border has no width: at 0.05 the width is 0
        // but the alpha is still 0.05.
        EXPECT_NEAR(view.borderColor().alphaF(), c.heat, 1e-3) << "heat " << c.heat;
    }
}

TEST_F(SignViewTest, FillRunsFromColdToHotAndTheRimTakesTheHeatAsOpacity) {
    SignView view("Mail");
    auto p = palette();
    // A new view already has the look of heat 0, without a call to `applyHeat`.
    EXPECT_TRUE(sameColor(view.fillColor(), p.cold.color()));
    EXPECT_EQ(view.borderWidth(), 0);
    view.heat = 1;
    view.applyHeat();
    EXPECT_TRUE(sameColor(view.fillColor(), p.hot.color()));
    QColor rim = p.rim.color();
    // The rim is compared by channel because its alpha comes from the heat and not from the
    // palette; at heat 1 that makes it opaque.
    EXPECT_NEAR(view.borderColor().redF(), rim.redF(), 1e-4);
    EXPECT_NEAR(view.borderColor().alphaF(), 1.0, 1e-4);
    view.heat = 0.5;
    view.applyHeat();
    EXPECT_TRUE(sameColor(view.fillColor(), SignView::blend(p.cold.color(), p.hot.color(), 0.5)));
}

TEST_F(SignViewTest, TextIsBlackOnlyAboveLuminanceSixTenths) {
    // A grey's luminance equals its channel value, because the weights 0.299, 0.587 and 0.114 add
    // up to 1. So this is the limit itself, which still gives white, and 0.61 is just past it.
    EXPECT_EQ(SignView::textColorFor(QColor::fromRgbF(0.6f, 0.6f, 0.6f)), QColor(Qt::white));
    EXPECT_EQ(SignView::textColorFor(QColor::fromRgbF(0.61f, 0.61f, 0.61f)), QColor(Qt::black));
    EXPECT_EQ(SignView::textColorFor(QColor()), QColor(Qt::white));  // no colour: luminance 0
}

TEST_F(SignViewTest, PalePaletteTurnsTheTextBlackAsTheDesktopWarms) {
    // "Mono" runs from black to a pale grey: white text while cool, black once hot.
    PreferencesStore::shared().setHeatPaletteName("Mono");
    SignView view("Mail");
    EXPECT_EQ(view.label.textColor(), QColor(Qt::white));
    view.heat = 0.6;  // luminance about 0.56
    view.applyHeat();
    EXPECT_EQ(view.label.textColor(), QColor(Qt::white));
    // From black the luminance grows in step with the heat, by about 0.93 per unit, so the limit
    // of 0.6 is crossed between these two heats, near 0.65.
    view.heat = 0.7;  // about 0.65
    view.applyHeat();
    EXPECT_EQ(view.label.textColor(), QColor(Qt::black));
}

TEST_F(SignViewTest, BlendClampsAndLuminanceWeighsTheChannels) {
    QColor a = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f), b = QColor::fromRgbF(1, 0, 0, 1);
    // Fractions outside 0 to 1 are clamped, so -0.5 gives the first colour and 1.5 the second,
    // with no channel pushed out of range.
    EXPECT_TRUE(sameColor(SignView::blend(a, b, -0.5), a));
    EXPECT_TRUE(sameColor(SignView::blend(a, b, 1.5), b));
    // Each channel is mixed separately, alpha included: red (0.2 + 1) / 2 = 0.6, green 0.2, blue
    // 0.3 and alpha (0.5 + 1) / 2 = 0.75.
    EXPECT_TRUE(sameColor(SignView::blend(a, b, 0.5), QColor::fromRgbF(0.6f, 0.2f, 0.3f, 0.75f)));
    // An invalid second colour leaves the first one unchanged, not mixed half-way towards black.
    EXPECT_TRUE(sameColor(SignView::blend(a, QColor(), 0.5), a));
    EXPECT_NEAR(SignView::luminance(QColor::fromRgbF(1, 0, 0)), 0.299, 1e-6);
    EXPECT_NEAR(SignView::luminance(QColor::fromRgbF(0, 1, 0)), 0.587, 1e-6);
    // Alpha plays no part in the luminance: a fully transparent blue weighs as much as an opaque
    // one.
    EXPECT_NEAR(SignView::luminance(QColor::fromRgbF(0, 0, 1, 0)), 0.114, 1e-6);
    EXPECT_EQ(SignView::luminance(QColor()), 0);
}

TEST_F(SignViewTest, FontIsHeavyAtTheTextSizeAndFollowsThePreference) {
    SignView view("Mail");
    EXPECT_EQ(view.label.font().pixelSize(), 160);
    EXPECT_EQ(view.label.font().weight(), QFont::ExtraBold);
    PreferencesStore::shared().setSignTextSize(96);
    // The view was built before the preference changed, so it has to pick up the new size by
    // itself.
    EXPECT_EQ(view.label.font().pixelSize(), 96);
}

TEST_F(SignViewTest, PaletteChangeRetintsAtOnce) {
    SignView view("Mail");
    view.heat = 1;
    view.applyHeat();
    PreferencesStore::shared().setHeatPaletteName("Ice");
    // `applyHeat` is not called after the palette change, so the view must recolour itself at the
    // heat it has. `palette()` reads the store again and gives the new palette's hot colour.
    EXPECT_TRUE(sameColor(view.fillColor(), palette().hot.color()));
}

TEST_F(SignViewTest, LongTextIsCutAtItsEndInsideTheMargins) {
    // Sixty wide letters at the 160-pixel text size need far more than the 1216 pixels that remain
    // of 1296 after a margin of 40 on each side.
    SignView view(std::string(60, 'W'));
    view.resize(1296, 300);
    auto r = view.labelRect();
    EXPECT_DOUBLE_EQ(r.left(), 40);
    EXPECT_DOUBLE_EQ(r.right(), 1296 - 40);
    // U+2026 is the single ellipsis character, which takes the place of the part cut off.
    EXPECT_TRUE(view.displayedText().endsWith(QChar(0x2026)));
    EXPECT_TRUE(view.displayedText().startsWith("WWW"));

    SignView shortView("Mail");
    shortView.resize(800, 300);
    EXPECT_EQ(shortView.displayedText(), "Mail");
    EXPECT_NEAR(shortView.labelRect().center().x(), 400, 1e-9);
    EXPECT_NEAR(shortView.labelRect().center().y(), 150, 1e-9);
}

TEST_F(SignViewTest, PaintsTheFillWithRoundedCorners) {
    SignView view("M");
    view.heat = 1;
    view.applyHeat();
    view.resize(400, 300);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent pixels lets an alpha of 0 prove that nothing was painted at the
    // corner.
    image.fill(Qt::transparent);
    view.render(&image);
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);  // outside the 40-point corner
    // Half-way along the top, 20 pixels down: past the 4-pixel rim of heat 1 and above the centred
    // letter, so the sample shows only the fill.
    QColor mid = image.pixelColor(200, 20).toRgb();
    EXPECT_GT(mid.alpha(), 0);
    EXPECT_GT(mid.red(), mid.blue());  // the hot "Ember" fill
}

// The picture a label is shown from: drawn again for a change of what it shows, the same
// picture (same cache key, no new drawing) for anything else.
TEST_F(SignViewTest, ThePictureIsDrawnOncePerLookAndAgainWhenTheLookChanges) {
    struct Case {
        const char* change;
        std::function<void(SignView&)> apply;
        bool redrawn;
    };
    auto& prefs = PreferencesStore::shared();
    const Case cases[] = {
        {"nothing", [](SignView&) {}, false},
        {"the same name again", [](SignView& v) { v.label.setStringValue("Mail"); }, false},
        {"the same heat again", [](SignView& v) { v.applyHeat(); }, false},
        {"another name", [](SignView& v) { v.label.setStringValue("Music"); }, true},
        {"the text size", [&](SignView&) { prefs.setSignTextSize(96); }, true},
        {"the heat palette", [&](SignView&) { prefs.setHeatPaletteName("Ice"); }, true},
        {"the heat", [](SignView& v) { v.heat = 0.78; v.applyHeat(); }, true},
        {"the label's size", [](SignView& v) { v.resize(v.width() + 10, v.height()); }, true},
        // The sign looks the same in either appearance and under every theme of the preferences.
        {"the appearance", [&](SignView&) { world->appearance.setDark(!world->appearance.isDark()); }, false},
        {"the theme", [&](SignView&) { prefs.setThemeName("Coral"); }, false},
    };
    // Each case gets a new view, so its draw count starts from nothing and the first `picture()`
    // accounts for exactly one drawing.
    for (auto& c : cases) {
        SignView view("Mail");
        view.resize(800, 300);
        QImage before = view.picture();
        ASSERT_EQ(view.pictureDraws(), 1) << c.change;
        c.apply(view);
        QImage after = view.picture();
        // Copies of a QImage share a cache key, while a newly drawn image gets another, so equal
        // keys mean the same picture was handed out again.
        EXPECT_EQ(after.cacheKey() != before.cacheKey(), c.redrawn) << c.change;
        EXPECT_EQ(view.pictureDraws(), c.redrawn ? 2 : 1) << c.change;
        EXPECT_EQ(after.size(), view.size()) << c.change;
        // Asked again, the picture is the one drawn last.
        EXPECT_EQ(view.picture().cacheKey(), after.cacheKey()) << c.change;
        // Undoes the two preferences that change a sign's look, so the next case's "another value"
        // is again a real change. The appearance and the theme can stay as they are, since the
        // sign does not depend on them.
        prefs.setSignTextSize(160);
        prefs.setHeatPaletteName("Ember");
    }
}

TEST_F(SignViewTest, PaintingShowsThePictureWithoutDrawingItAgain) {
    SignView view("Mail");
    view.heat = 1;
    view.applyHeat();
    view.resize(400, 300);
    QImage direct(400, 300, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 3; ++i) {
        // Cleared before each pass, because translucent pixels painted over the previous pass
        // would add up and no longer equal the picture.
        direct.fill(Qt::transparent);
        view.render(&direct);
    }
    EXPECT_EQ(view.pictureDraws(), 1);
    EXPECT_EQ(direct, view.picture());
}

TEST_F(SignViewTest, TourOverlayIsACapsuleWithTheStackCentred) {
    TourOverlayView view(QRect(0, 0, 520, 96));
    // Half the height of 96, which makes the short ends full semicircles.
    EXPECT_DOUBLE_EQ(view.cornerRadius(), 48);
    auto indicator = view.indicatorRect();
    auto text = view.textRect();
    EXPECT_EQ(indicator.size(), QSizeF(24, 24));
    EXPECT_DOUBLE_EQ(text.left() - indicator.right(), 16);
    EXPECT_NEAR(indicator.center().y(), 48, 1e-9);
    // The indicator, the gap of 16 and the text are centred as one group: the middle between its
    // outer edges is 260, half of 520, though neither part is centred alone.
    EXPECT_NEAR((indicator.left() + text.right()) / 2, 260, 1e-9);
    EXPECT_GE(indicator.left(), 28);
    EXPECT_EQ(TourOverlayView::textFont().pixelSize(), 22);
    EXPECT_EQ(TourOverlayView::textFont().weight(), QFont::DemiBold);
    QImage image(520, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    // This point is 5 pixels below the top edge, clear of the indicator, which spans 36 to 60. It
    // shows the bare background, whose opacity of 0.72 gives an alpha of about 184.
    EXPECT_NEAR(qAlpha(image.pixel(260, 5)), 0.72 * 255, 2);
}

}  // namespace
