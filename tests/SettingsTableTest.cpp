// SPDX-License-Identifier: GPL-3.0-or-later
// The settings table as the store and the window use it: every setting reads as its default
// when nothing (or nothing of its kind) is stored, and every setting with a control has one on
// its own tab, named after its key, that shows the default and writes the setting once.

#include <QCheckBox>
#include <QComboBox>

#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SimFixture.h"
#include "preferences/Settings.h"
#include "widgets/Slider.h"

namespace {

using namespace zonelet;

class SettingsTableTest : public testing_support::SimTest {
protected:
    SettingsTableTest() { context(); }
    // Passes the key's length along with its data, so the conversion does not depend on a
    // terminating zero after the view.
    static QString name(const Setting& setting) {
        return QString::fromUtf8(setting.key.data(), static_cast<qsizetype>(setting.key.size()));
    }
    // Counts the change notices among everything posted so far. The total is not reset here, so a
    // caller takes it before and after an action and compares the two.
    int posts() {
        int n = 0;
        for (auto& posted : posted()) n += posted == PreferencesStore::didChange;
        return n;
    }
    // Text and data settings are left out of the control test. A new setting type counts as having
    // a control until it is excluded here, and then needs a case in that test's switch.
    static bool hasControl(const Setting& setting) {
        return setting.type != SettingType::text && setting.type != SettingType::data;
    }
};

TEST_F(SettingsTableTest, EveryKeyIsListedOnce) {
    // Compares the entries by address first, so a setting is not held against itself, while two
    // separate entries with the same key fail.
    for (auto* a : settings::all)
        for (auto* b : settings::all)
            if (a != b) {
                EXPECT_NE(a->key, b->key);
            }
}

TEST_F(SettingsTableTest, NothingOrAValueOfTheWrongKindReadsAsTheDefault) {
    auto& store = PreferencesStore::shared();
    // The empty value stands for nothing stored, and the array for a value of the wrong kind. Both
    // go through the same reads below.
    for (platform::Value stored : {platform::Value(), platform::Value(platform::Value::Array{})}) {
        for (auto* setting : settings::all) {
            SCOPED_TRACE(std::string(setting->key));
            world->defaults->set(setting->key, stored);
            switch (setting->type) {
                case SettingType::flag: EXPECT_EQ(store.flag(*setting), setting->flagDefault); break;
                case SettingType::number: EXPECT_EQ(store.number(*setting), setting->numberDefault); break;
                case SettingType::choice:
                    // `choice` returns an index into `choices`, so the range is asserted before
                    // the next line uses it. The default is kept as stored text, not as an index,
                    // which is why the comparison goes through the `stored` field.
                    ASSERT_LT(store.choice(*setting), setting->choices.size());
                    EXPECT_EQ(setting->choices[store.choice(*setting)].stored, setting->textDefault);
                    break;
                case SettingType::name:
                case SettingType::text: EXPECT_EQ(store.text(*setting), setting->textDefault); break;
                // Data settings have no default compared here; for them the loop only stores the
                // value.
                case SettingType::data: break;
            }
        }
    }
}

TEST_F(SettingsTableTest, EachControlIsOnItsTabShowsTheDefaultAndWritesItsSettingOnce) {
    auto& store = PreferencesStore::shared();
    auto& prefs = PreferencesWindowController::shared();
    for (auto* setting : settings::all) {
        if (!hasControl(*setting)) continue;
        SCOPED_TRACE(std::string(setting->key));
        // The tab is chosen before the window is shown, and the content is fetched afterwards, on
        // every pass, so no widget pointer is carried over from the previous setting.
        prefs.selectedTabIndex = tabIndex(setting->tab);
        prefs.showWindow();
        auto* content = prefs.contentView();
        auto* tab = content->findChild<QWidget*>(QString::fromUtf8(tabInfo(setting->tab).identifier.data()));
        ASSERT_NE(tab, nullptr);
        // The search covers the whole content, not just the tab, so a control placed on the wrong
        // tab is found and then reported by the ancestor check.
        auto* control = content->findChild<QWidget*>(name(*setting));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(tab->isAncestorOf(control));

        // Taken after the window is shown, so notices posted while opening it do not count towards
        // the one write expected below.
        int before = posts();
        platform::Value expected;
        switch (setting->type) {
            case SettingType::flag: {
                auto* box = qobject_cast<QCheckBox*>(control);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->isChecked(), setting->flagDefault);
                // A click toggles the box and sends its signals as a user's would, so a flag that
                // defaults to true must be stored as false.
                box->click();
                expected = !setting->flagDefault;
                break;
            }
            case SettingType::number: {
                auto* slider = qobject_cast<Slider*>(control);
                ASSERT_NE(slider, nullptr);
                EXPECT_EQ(slider->doubleValue(), setting->numberDefault);
                EXPECT_EQ(slider->minValue(), setting->minimum);
                EXPECT_EQ(slider->maxValue(), setting->maximum);
                // Goes through the slider's user-change path to the top of its range, and that
                // maximum is the number the defaults must then hold.
                slider->performUserChange(setting->maximum);
                expected = setting->maximum;
                break;
            }
            case SettingType::choice:
            case SettingType::name: {
                auto* popUp = qobject_cast<QComboBox*>(control);
                ASSERT_NE(popUp, nullptr);
                std::vector<std::string> titles, stored;
                if (setting->type == SettingType::choice) {
                    for (auto& choice : setting->choices) {
                        titles.emplace_back(choice.title);
                        stored.emplace_back(choice.stored);
                    }
                } else {
                    // A name setting shows and stores the same strings, so one list serves both as
                    // the titles and as the stored values.
                    titles = stored = setting->names();
                }
                // Asserted, not just expected, because the loop below indexes `titles` by the
                // pop-up's item number.
                ASSERT_EQ(popUp->count(), static_cast<int>(titles.size()));
                for (int i = 0; i < popUp->count(); ++i) EXPECT_EQ(popUp->itemText(i).toStdString(), titles[i]);
                // With nothing selected the index is -1, which becomes a huge unsigned number
                // here, so the range assertion below catches that case as well.
                auto shown = static_cast<std::size_t>(popUp->currentIndex());
                ASSERT_LT(shown, stored.size());
                EXPECT_EQ(stored[shown], setting->textDefault);
                // The last item, or the first when the default is the last.
                int other = shown + 1 == stored.size() ? 0 : popUp->count() - 1;
                popUp->setCurrentIndex(other);
                // Qt sends `activated` only for a user's choice, not for `setCurrentIndex`, so the
                // test sends it itself after moving the selection.
                emit popUp->activated(other);
                expected = stored[static_cast<std::size_t>(other)];
                break;
            }
            case SettingType::text:
            // Not reached, since `hasControl` has already skipped these types; the cases keep the
            // switch complete.
            case SettingType::data: break;
        }
        // Compares the raw stored value, not what the store reads back, so a wrong kind or
        // spelling cannot hide behind a fallback to the default.
        EXPECT_EQ(world->defaults->object(setting->key), expected);
        EXPECT_EQ(posts(), before + 1);
        if (setting->type == SettingType::choice) {
            EXPECT_EQ(setting->choices[store.choice(*setting)].stored, *expected.asString());
        }
        // Clears the setting so that the next controls are checked against their defaults without
        // this change in effect. It comes after the notice count, which the clearing therefore
        // cannot disturb.
        world->defaults->set(setting->key, platform::Value());
        world->runFor(0);  // a theme choice's replaced content goes on the next turn
    }
}

}  // namespace
