// Contrast read off the rendered window, as an eye would meet it: for every theme in both
// appearances, checkboxes stand out from their card at 3:1 or more, and labels and notes read at
// 4.5:1 or more.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <cmath>

#include "DesignSystem.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "SpaceManager.h"

namespace {

using namespace zonelet;

// Turns an 8-bit sRGB channel into linear light from 0 to 1, because luminance may only be summed
// from linear values. For example 118 is 0.463 of full scale but only about 0.181 of the light.
double channel(int v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb p) {
    return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
}

// The order of the two colours does not matter, as the lighter one always goes on top. The result
// runs from 1 for equal luminance to 21 for black and white, 1.05 / 0.05; the added 0.05 also
// keeps black from dividing by zero.
double contrast(QRgb a, QRgb b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of the area has against the background colour.
double strongest(const QImage& image, QRect area, QRgb background) {
    // 1 is a colour's contrast with itself. An area wholly outside the image leaves the loops
    // without a pixel and returns 1, which fails both thresholds.
    double best = 1;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) best = std::max(best, contrast(image.pixel(x, y), background));
    return best;
}

TEST(ContrastMath, KnownPairs) {
    EXPECT_NEAR(contrast(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21.0, 1e-9);
    // Grey 118 has a luminance of about 0.181, so the ratio is 1.05 / 0.231, or 4.54: just above
    // the limit for text.
    EXPECT_NEAR(contrast(qRgb(118, 118, 118), qRgb(255, 255, 255)), 4.54, 0.01);
    EXPECT_NEAR(contrast(qRgb(39, 39, 39), qRgb(24, 24, 28)), 1.185, 0.01);
}

class PreferencesContrastTest : public testing_support::SimTest {};

TEST_F(PreferencesContrastTest, CheckboxesLabelsAndNotesReadOnEveryCard) {
    addDisplay(4);
    context();
    SpaceManager::shared().reload();
    // One box of each state.
    PreferencesStore::shared().setShowSignAfterSelection(false);
    // The other box is off, so both ways of drawing an indicator get measured.
    PreferencesStore::shared().setShowSignInSwipeMode(true);
    auto& prefs = PreferencesWindowController::shared();
    int boxes = 0, notes = 0;
    for (bool dark : {false, true}) {
        world->appearance.setDark(dark);
        for (auto& theme : AppTheme::all()) {
            PreferencesStore::shared().setThemeName(theme.name);
            for (int tab : {0, 3, 4}) {
                prefs.selectedTabIndex = tab;
                prefs.showWindow();
                QImage picture = prefs.windowPicture().convertToFormat(QImage::Format_RGB32);
                auto* content = prefs.contentView();
                // Widget positions count from the content's corner, but the picture starts at the
                // window's. Unless the content fills the whole window, the title bar's height has
                // to be added or the wrong pixels are sampled.
                QPoint offset(0, prefs.chrome().fullSizeContentView ? 0 : int(PreferencesWindowController::titleBarHeight));
                auto where = [&](QWidget* w) {
                    return theme.name + (dark ? "/dark/" : "/light/") + std::to_string(tab) + ": " +
                           w->objectName().toStdString();
                };
                auto frame = [&](QWidget* w) { return QRect(w->mapTo(content, QPoint(0, 0)) + offset, w->size()); };
                // The first form is only a fallback; one that is visible in the content replaces
                // it, since several tabs' forms can exist at once.
                auto* form = content->findChildren<FormScrollView*>().value(0);
                for (auto* f : content->findChildren<FormScrollView*>())
                    if (f->isVisibleTo(content)) form = f;
                ASSERT_NE(form, nullptr);
                for (auto* w : form->document()->findChildren<QWidget*>()) {
                    if (!w->isVisibleTo(content)) continue;
                    QRect r = frame(w);
                    // The card itself, in the margin to the left of the control.
                    QRgb card = picture.pixel(r.left() - 8, r.center().y());
                    if (auto* box = qobject_cast<QCheckBox*>(w)) {
                        // Only the indicator's corner of the widget, at most 18 by 20, is
                        // measured. With the title included, its dark or light text would give the
                        // strongest contrast and a faint box would pass.
                        QRect indicator(r.left(), r.top(), 18, std::min(r.height(), 20));
                        EXPECT_GE(strongest(picture, indicator, card), 3.0)
                            << where(w) << (box->isChecked() ? " (checked)" : " (unchecked)");
                        ++boxes;
                    } else if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                        bool isNote = label->objectName() == "note";
                        // Glyph edges blend into the card, so the strongest pixel stands for the
                        // text's colour.
                        EXPECT_GE(strongest(picture, r, card), 4.5) << where(w) << " '" << label->text().left(30).toStdString() << "'";
                        notes += isNote;
                    }
                }
            }
        }
    }
    // Keeps the test from passing because nothing was found: with two appearances and three tabs,
    // 42 means one box per picture on average for seven themes.
    EXPECT_GE(boxes, 7 * 2 * 3);
    EXPECT_GE(notes, 7 * 2 * 3);
}

}  // namespace
