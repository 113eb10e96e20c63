// The preferences window: opening and closing it, clicking its tabs and operating its controls
// as a user would, its section of `state` and its layer of `snapshot`.

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QTabWidget>

#include "DesignSystem.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "Snapshot.h"
#include "platform/Application.h"
#include "platform/Window.h"

namespace simtool {
namespace {

using zonelet::PreferencesWindowController;

// Checks for a launch before it touches the shared controller, so a scenario that forgot `launch`
// gets that message and not the one about the window. The reference it returns is to a window that
// is open at that moment.
PreferencesWindowController& openWindow(Simulator& s, const char* verb) {
    s.requireLaunched(verb);
    auto& prefs = PreferencesWindowController::shared();
    if (!prefs.isOpen()) throw ScenarioError(std::string("'") + verb + "' needs the preferences window open");
    return prefs;
}

// Clicks the tab with that index, as the window shows its tabs.
void clickTab(PreferencesWindowController& prefs, int index) {
    // Two window layouts are handled: if the content holds a QTabWidget, the index selects its
    // page, otherwise the button at that index is clicked. Both paths refuse a negative index or
    // one past the end, so with 4 tabs 0 to 3 pass.
    auto* content = prefs.contentView();
    if (auto* tabs = content ? content->findChild<QTabWidget*>() : nullptr) {
        if (index < 0 || index >= tabs->count()) throw ScenarioError("there is no tab " + std::to_string(index));
        tabs->setCurrentIndex(index);
        return;
    }
    if (index < 0 || index >= static_cast<int>(prefs.tabButtons.size()) || !prefs.tabButtons[std::size_t(index)])
        throw ScenarioError("there is no tab " + std::to_string(index));
    prefs.tabButtons[std::size_t(index)]->click();
}

// Brings the tab that holds `control` to the front, as a user does before using it.
void revealTab(PreferencesWindowController& prefs, QWidget* control) {
    auto* content = prefs.contentView();
    for (auto& info : zonelet::preferencesTabs) {
        auto* tab = content->findChild<QWidget*>(QString::fromUtf8(info.identifier.data(), qsizetype(info.identifier.size())));
        // The page is recognised by ancestry, so a control may be nested at any depth in it. A
        // control under none of the pages leaves the tabs as they are.
        if (tab && tab->isAncestorOf(control)) {
            // isVisibleTo is false for a control on a hidden page, and only then is a tab clicked;
            // a control already in front causes no extra tab change.
            if (!control->isVisibleTo(content)) clickTab(prefs, zonelet::tabIndex(info.tab));
            return;
        }
    }
}

// The length and '#' are tested first because QColor also accepts names such as red and short
// forms such as #f00. A string like #12345g passes that test and fails at isValid.
std::optional<QColor> parseColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    QColor c(QString::fromStdString(text));
    if (!c.isValid()) return std::nullopt;
    return c;
}

const Verb open("prefs open", "prefs open", [](Simulator& s, const Args& a) {
    a.expectCount(0, 0);
    s.requireLaunched("prefs open");
    // As the menu's preferences item does.
    PreferencesWindowController::shared().showWindow();
    s.world().application.activateIgnoringOtherApps();
    // Drains the work that showing and activating may have queued, so the next scenario line meets
    // its results.
    s.world().queue.runUntilIdle();
});

const Verb close("prefs close", "prefs close", [](Simulator& s, const Args& a) {
    a.expectCount(0, 0);
    // Closing a window that is not open is an error, not a no-op, because openWindow throws.
    openWindow(s, "prefs close").close();
    s.world().queue.runUntilIdle();
});

const Verb tab("prefs tab", "prefs tab N (0-based, in the order of the tabs)", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1);
    // The bounds keep the cast to int from changing the number. Whether the tab exists is left to
    // clickTab, so -1 is reported as a missing tab.
    clickTab(openWindow(s, "prefs tab"), static_cast<int>(a.integer(1, INT_MIN, INT_MAX)));
    s.world().queue.runUntilIdle();
});

const Verb set("prefs set", "prefs set NAME VALUE (NAME a defaults key, Palette or \"Color N\")",
               [](Simulator& s, const Args& a) {
    // The wide upper bound lets a value contain spaces: `prefs set Palette Deep Blue` has 3
    // arguments, and text(2) yields "Deep Blue".
    a.expectCount(2, 1000);
    auto& prefs = openWindow(s, "prefs set");
    auto* content = prefs.contentView();
    std::string name = a.word(1);
    std::size_t valueAt = 2;
    if (name == "Color") {
        // "Color N #rrggbb": the colour well of the N-th ordinary desktop.
        a.expectCount(3, 3);
        auto space = s.desktopNumber(a.integer(2));
        auto color = parseColor(a.word(3));
        if (!color) throw ScenarioError("a colour is #rrggbb, got '" + a.word(3) + "'");
        // The well is looked up by the space's id, not by the number typed: if desktop 2 has id 7,
        // the name sought is well-7.
        auto* well = content->findChild<zonelet::ColorWell*>(QString("well-%1").arg(space.id));
        if (!well) throw ScenarioError("the Colors tab has no colour well for desktop " + a.word(2));
        revealTab(prefs, well);
        well->click();
        if (auto* picker = well->picker()) {
            // The picker is available only after the click above, and it takes the colour before
            // it is hidden, in the order a user would work.
            picker->setCurrentColor(*color);
            picker->hide();
        }
        s.world().queue.runUntilIdle();
        return;
    }
    auto* control = content->findChild<QWidget*>(QString::fromStdString(name));
    if (!control) throw ScenarioError("the preferences window has no control for '" + name + "'");
    revealTab(prefs, control);
    auto value = a.text(valueAt);
    if (auto* slider = qobject_cast<zonelet::Slider*>(control)) {
        slider->performUserChange(a.number(valueAt));
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        bool on = a.onOff(valueAt);
        // A click toggles the box, so it is sent only when the state differs; asking for `on`
        // twice must not turn it off.
        if (box->isChecked() != on) box->click();
    } else if (auto* popUp = qobject_cast<QComboBox*>(control)) {
        int index = popUp->findText(QString::fromStdString(value), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) throw ScenarioError("the '" + name + "' pop-up has no item '" + value + "'");
        popUp->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand, even if the item was already current.
        emit popUp->activated(index);
    } else {
        throw ScenarioError("'" + name + "' is not a control that takes a value");
    }
    s.world().queue.runUntilIdle();
});

const StateField prefsState("prefs", [](Simulator& s) -> nlohmann::json {
    nlohmann::json j;
    // May be null after launch too; the window then reads as closed, with tab 0 and a null status,
    // while the theme still comes from the store.
    auto* prefs = s.launched() ? zonelet::AppContext::current().existing<PreferencesWindowController>() : nullptr;
    j["open"] = prefs && prefs->isOpen();
    j["theme"] = s.launched() ? zonelet::PreferencesStore::shared().theme().name : "";
    j["selectedTabIndex"] = prefs ? prefs->selectedTabIndex : 0;
    if (prefs && prefs->diagnosticsStatusLabel)
        j["status"] = prefs->diagnosticsStatusLabel->text().toStdString();
    else
        j["status"] = nullptr;
    return j;
});

const SnapshotLayer window(400, [](Simulator& s, SnapshotCanvas& c) {
    if (!s.launched()) return;
    auto* prefs = zonelet::AppContext::current().existing<PreferencesWindowController>();
    if (!prefs || !prefs->isOpen() || !prefs->window()) return;
    auto frame = prefs->window()->frame();
    // The picture covers the title bar too, which stands above a content that does not extend
    // under it.
    double top = frame.maxY() + (prefs->chrome().fullSizeContentView ? 0 : PreferencesWindowController::titleBarHeight);
    QImage picture = prefs->windowPicture();
    // Anchors the picture at its top edge and keeps its own size, so it is drawn unscaled. On a
    // 900 high screen at the origin, a top of 728 and a height of 428 give y 300 to 728 globally,
    // which is 172 from the top of the image.
    auto at = c.toImage({frame.x, top - picture.height(), double(picture.width()), double(picture.height())});
    // A soft shadow under the window.
    for (int i = 6; i > 0; --i) {
        // Six faint rectangles are stacked from the largest to the smallest, so the shadow darkens
        // towards the window. The shift of 4 pushes it down: at i = 6 it reaches 2 above the
        // window and 10 below.
        c.painter.setPen(Qt::NoPen);
        c.painter.setBrush(QColor(0, 0, 0, 10));
        c.painter.drawRoundedRect(at.adjusted(-i, -i + 4, i, i + 4), 10 + i, 10 + i);
    }
    c.painter.drawImage(at.topLeft(), picture);
});

}  // namespace
}  // namespace simtool
