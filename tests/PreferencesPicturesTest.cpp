// Every theme on every tab, drawn to PNG files (in prefs-pictures/ under the test's working
// directory, the build tree) and checked for controls that are clipped or overlap.

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <cctype>

#include "DesignSystem.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "SpaceManager.h"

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

class PreferencesPicturesTest : public testing_support::SimTest {};

TEST_F(PreferencesPicturesTest, EveryThemeOnEveryTabFitsItsWindow) {
    addDisplay(4);
    context();
    SpaceManager::shared().reload();
    SpaceManager::shared().setName("Mail and Calendar", SpaceManager::shared().ordinarySpaces().at(0));
    auto& prefs = PreferencesWindowController::shared();
    QDir().mkpath("prefs-pictures");
    int checked = 0;
    for (auto& theme : AppTheme::all()) {
        PreferencesStore::shared().setThemeName(theme.name);
        for (int tab = 0; tab < 6; ++tab) {
            prefs.selectedTabIndex = tab;
            prefs.showWindow();
            auto* content = prefs.contentView();
            ASSERT_NE(content, nullptr);
            auto path = "prefs-pictures/prefs-" + lower(theme.name) + "-" + kTabNames[tab] + ".png";
            ASSERT_TRUE(prefs.windowPicture().save(QString::fromStdString(path), "PNG")) << path;

            auto controls = visibleControls(content);
            ASSERT_FALSE(controls.empty()) << theme.name << " tab " << tab;
            for (auto& [w, r] : controls) {
                auto* form = qobject_cast<FormScrollView*>(w->parentWidget());
                for (auto* p = w->parentWidget(); p && !form; p = p->parentWidget())
                    form = qobject_cast<FormScrollView*>(p);
                ASSERT_NE(form, nullptr);
                QRect visible(form->viewport()->mapTo(content, QPoint(0, 0)), form->viewport()->size());
                // Nothing sticks out sideways; nothing reaches past the visible area's edges.
                EXPECT_GE(r.left(), visible.left()) << theme.name << "/" << kTabNames[tab] << ": "
                                                    << w->objectName().toStdString();
                EXPECT_LE(r.right(), visible.right()) << theme.name << "/" << kTabNames[tab] << ": "
                                                      << w->metaObject()->className();
                EXPECT_GT(r.width(), 0);
                EXPECT_GT(r.height(), 0);
                ++checked;
            }
            for (std::size_t i = 0; i < controls.size(); ++i)
                for (std::size_t j = i + 1; j < controls.size(); ++j) {
                    auto [a, ra] = controls[i];
                    auto [b, rb] = controls[j];
                    if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
                    EXPECT_FALSE(ra.intersects(rb))
                        << theme.name << "/" << kTabNames[tab] << ": " << a->metaObject()->className() << " '"
                        << a->objectName().toStdString() << "' overlaps " << b->metaObject()->className() << " '"
                        << b->objectName().toStdString() << "'";
                }
        }
    }
    EXPECT_GT(checked, 7 * 6);
}

}  // namespace
