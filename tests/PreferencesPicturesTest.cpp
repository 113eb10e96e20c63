// Every theme on every tab, in both appearances, drawn to PNG files (in prefs-pictures/ of the
// build tree) and checked as a user would look at them: no control past the card's 20-point
// inset, no title cut short, nothing overlapping; with plain, long and many desktop names, and as
// a German user sees them on a real desktop, in the installed font and in a wider one.

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cctype>
#include <optional>

#include "DesignSystem.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "SpaceManager.h"
#include "Translations.h"
#include "platform/DesktopWords.h"
#include "platform/Fonts.h"
#include "widgets/PillTabButton.h"

namespace {

using namespace zonelet;

const char* const kTabNames[] = {"label", "colors", "menubar", "theme", "diagnostics", "about"};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool isControl(QWidget* w) {
    return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QSlider*>(w) || qobject_cast<QLineEdit*>(w);
}

// The controls of the shown tab, each with its rectangle in the content's coordinates.
std::vector<std::pair<QWidget*, QRect>> visibleControls(QWidget* content) {
    std::vector<std::pair<QWidget*, QRect>> out;
    for (auto* form : content->findChildren<FormScrollView*>()) {
        if (!form->isVisibleTo(content)) continue;
        for (auto* w : form->document()->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(content) || !isControl(w)) continue;
            if (qobject_cast<QLabel*>(w) && qobject_cast<QLabel*>(w)->text().isEmpty()) continue;
            out.emplace_back(w, QRect(w->mapTo(content, QPoint(0, 0)), w->size()));
        }
    }
    return out;
}

FormScrollView* formOf(QWidget* w) {
    for (auto* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* form = qobject_cast<FormScrollView*>(p)) return form;
    return nullptr;
}

// Why a control's title does not show whole at its size; empty when it does.
std::string cutTitle(QWidget* w) {
    QFontMetrics fm(w->font());
    auto tooWide = [](int need, int have) {
        return need > have ? "needs " + std::to_string(need) + ", has " + std::to_string(have) : std::string();
    };
    if (auto* eliding = qobject_cast<ElidingLabel*>(w)) {
        // Cutting is this label's job: then it ends in an ellipsis and tells the whole text.
        if (eliding->displayedText() == eliding->text()) return {};
        if (!eliding->displayedText().contains(QChar(0x2026))) return "cut without an ellipsis";
        if (eliding->toolTip() != eliding->text()) return "cut without the whole text as tool tip";
        return {};
    }
    if (auto* box = qobject_cast<WrappingCheckBox*>(w)) {
        QRect bound = fm.boundingRect(QRect(0, 0, box->titleRect().width(), 10000), Qt::TextWordWrap, box->text());
        if (bound.width() > box->titleRect().width()) return tooWide(bound.width(), box->titleRect().width());
        return tooWide(bound.height(), box->titleRect().height());
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->wordWrap()) return {};
        return tooWide(fm.horizontalAdvance(label->text()), label->contentsRect().width());
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = combo->rect();
        QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        return tooWide(fm.horizontalAdvance(combo->currentText()), field.width());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return {};
        return tooWide(button->sizeHint().width(), button->width());
    }
    return {};
}

struct Fixture {
    const char* name;
    int desktops;
    std::vector<std::string> names;  // given to the first desktops
    // A real desktop with a tray, as a German user sees it: its words, translated.
    bool germanTrayDesktop = false;
};

const Fixture kFixtures[] = {
    {"plain", 4, {}},
    {"long", 5, {"Mail and Calendar", "Design Review Board", "Quarterly Planning and Budget Review",
                 "\u4ed5\u4e8b\u3068\u30e1\u30fc\u30eb", "Music \U0001F3B5"}},
    {"many", 24, {"Mail and Calendar"}},
    {"german", 4, {"E-Mail und Kalender"}, true},
};

struct Case {
    const Fixture* fixture;
    const char* font;  // the system font's family for this run
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.fixture->name << " names in " << c.font; }

class PreferencesPicturesTest : public testing_support::SimTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        if (!QFontDatabase::hasFamily(GetParam().font)) GTEST_SKIP() << GetParam().font << " is not installed";
        platform::setSystemFontFamily(GetParam().font);
    }
    void TearDown() override { platform::setSystemFontFamily("Inter"); }
};

TEST_P(PreferencesPicturesTest, EveryTabOfEveryThemeKeepsItsInsetAndWholeTitles) {
    auto& fixture = *GetParam().fixture;
    addDisplay(fixture.desktops);
    std::optional<Translations> translations;
    std::optional<platform::DesktopWords> words;
    if (fixture.germanTrayDesktop) {
        translations.emplace(QStringList{"de"});
        words = platform::DesktopWords::trayDesktop("/home/anna/.local/state/zonelet/zonelet.log");
        auto services = world->services();
        services.words = &*words;
        context_ = std::make_unique<AppContext>(services);
    }
    // The context goes before the words and the translation it was given.
    auto contextFirst = qScopeGuard([this] { resetContext(); });
    context();
    auto& manager = SpaceManager::shared();
    manager.reload();
    for (std::size_t i = 0; i < fixture.names.size(); ++i) manager.setName(fixture.names[i], manager.ordinarySpaces().at(i));
    auto& prefs = PreferencesWindowController::shared();
    QDir().mkpath(ZONELET_PICTURES_DIR);
    const int inset = SettingsForm::margin;
    for (bool dark : {false, true}) {
        world->appearance.setDark(dark);
        for (auto& theme : AppTheme::all()) {
            PreferencesStore::shared().setThemeName(theme.name);
            for (int tab = 0; tab < 6; ++tab) {
                prefs.selectedTabIndex = tab;
                prefs.showWindow();
                auto* content = prefs.contentView();
                ASSERT_NE(content, nullptr);
                std::string where = theme.name + "/" + kTabNames[tab] + "/" + (dark ? "dark" : "light") + "/" +
                                    fixture.name + "/" + GetParam().font;
                auto file = "prefs-" + lower(theme.name) + "-" + kTabNames[tab] + "-" +
                            (dark ? "dark" : "light") + "-" + fixture.name + "-" + lower(GetParam().font) + ".png";
                std::replace(file.begin(), file.end(), ' ', '-');
                auto path = std::string(ZONELET_PICTURES_DIR) + "/" + file;
                ASSERT_TRUE(prefs.windowPicture().save(QString::fromStdString(path), "PNG")) << path;

                auto controls = visibleControls(content);
                ASSERT_FALSE(controls.empty()) << where;
                for (auto& [w, r] : controls) {
                    auto* form = formOf(w);
                    ASSERT_NE(form, nullptr);
                    QRect card(form->viewport()->mapTo(content, QPoint(0, 0)), form->viewport()->size());
                    std::string what = where + ": " + w->metaObject()->className() + " '" +
                                       w->objectName().toStdString() + "'";
                    // Every control stays 20 points inside the card's left and right edges.
                    EXPECT_GE(r.left(), card.left() + inset) << what;
                    EXPECT_LE(r.left() + r.width(), card.left() + card.width() - inset) << what;
                    EXPECT_GT(r.width(), 0) << what;
                    EXPECT_GT(r.height(), 0) << what;
                    auto cut = cutTitle(w);
                    EXPECT_TRUE(cut.empty()) << what << " title cut: " << cut;
                }
                // The themed tabs' titles are whole, apart and 8 points inside the window's
                // edges (the standard theme has the style's own tab bar).
                auto tabs = content->findChildren<PillTabButton*>();
                ASSERT_EQ(tabs.size(), theme.name == "Stock" ? 0 : 6) << where;
                for (qsizetype i = 0; i < tabs.size(); ++i) {
                    QRect r(tabs[i]->mapTo(content, QPoint(0, 0)), tabs[i]->size());
                    std::string what = where + ": tab '" + tabs[i]->text().toStdString() + "'";
                    EXPECT_GE(r.left(), 8) << what;
                    EXPECT_LE(r.left() + r.width(), content->width() - 8) << what;
                    EXPECT_GE(r.width(), tabs[i]->standardWidth()) << what;
                    for (qsizetype j = i + 1; j < tabs.size(); ++j)
                        EXPECT_FALSE(r.intersects(QRect(tabs[j]->mapTo(content, QPoint(0, 0)), tabs[j]->size())))
                            << what << " overlaps '" << tabs[j]->text().toStdString() << "'";
                }
                for (std::size_t i = 0; i < controls.size(); ++i)
                    for (std::size_t j = i + 1; j < controls.size(); ++j) {
                        auto [a, ra] = controls[i];
                        auto [b, rb] = controls[j];
                        if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
                        EXPECT_FALSE(ra.intersects(rb))
                            << where << ": " << a->metaObject()->className() << " '" << a->objectName().toStdString()
                            << "' overlaps " << b->metaObject()->className() << " '" << b->objectName().toStdString()
                            << "'";
                    }
            }
        }
    }
}

// A desktop name too long for the Colors tab is cut with an ellipsis and keeps the whole name
// as tool tip; a short one is shown whole, without one. In either font.
class LongNamesTest : public testing_support::SimTest {
protected:
    void TearDown() override { platform::setSystemFontFamily("Inter"); }
};

TEST_F(LongNamesTest, AreElidedWithTheWholeNameAsToolTip) {
    addDisplay(3);
    context();
    auto& manager = SpaceManager::shared();
    manager.reload();
    manager.setName("Quarterly Planning and Budget Review", manager.ordinarySpaces().at(0));
    PreferencesStore::shared().setThemeName("Alpine");
    auto& prefs = PreferencesWindowController::shared();
    for (const char* font : {"Inter", "DejaVu Sans"}) {
        if (!QFontDatabase::hasFamily(font)) continue;
        platform::setSystemFontFamily(font);
        prefs.selectedTabIndex = 1;
        prefs.showWindow();
        auto* grid = prefs.contentView()->findChild<GridView*>("desktopGrid");
        ASSERT_NE(grid, nullptr);
        auto* label = qobject_cast<ElidingLabel*>(grid->cellView(0, 0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Quarterly Planning and Budget Review:");
        EXPECT_TRUE(label->displayedText().endsWith(QString(QChar(0x2026)) + ":"))
            << font << ": " << label->displayedText().toStdString();
        EXPECT_EQ(label->toolTip(), label->text()) << font;
        auto* plain = qobject_cast<ElidingLabel*>(grid->cellView(0, 2));
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->displayedText(), "Desktop 2:") << font;
        EXPECT_TRUE(plain->toolTip().isEmpty()) << font;
    }
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string font = info.param.font;
    font.erase(std::remove(font.begin(), font.end(), ' '), font.end());
    return std::string(info.param.fixture->name) + "_" + font;
}

// Inter is the font the project installs; DejaVu Sans is a wider fallback a desktop may have.
INSTANTIATE_TEST_SUITE_P(Fixtures, PreferencesPicturesTest,
                         testing::Values(Case{&kFixtures[0], "Inter"}, Case{&kFixtures[1], "Inter"},
                                         Case{&kFixtures[2], "Inter"}, Case{&kFixtures[3], "Inter"},
                                         Case{&kFixtures[0], "DejaVu Sans"}, Case{&kFixtures[1], "DejaVu Sans"},
                                         Case{&kFixtures[2], "DejaVu Sans"}, Case{&kFixtures[3], "DejaVu Sans"}),
                         caseName);

}  // namespace
