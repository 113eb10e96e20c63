// The verbs of the menu bar: opening the dropdown, hovering and clicking its rows, renaming
// from it, its two plain items, closing it, and the system's light and dark appearance; the
// `statusItem` and `menu` sections of `state`; the menu bar and the open menu in snapshots.

#include <QApplication>
#include <QFontInfo>

#include "MenuBarController.h"
#include "PreferencesStore.h"
#include "Simulator.h"
#include "Snapshot.h"
#include "SpaceRowView.h"
#include "platform/Defaults.h"
#include "platform/Fonts.h"
#include "platform/TextInput.h"
#include "platform/qt/QtMenuPresenter.h"

namespace simtool {
namespace {

using nlohmann::json;
using zonelet::SpaceRowView;

// Does not check for launch itself. The menu verbs have passed requireLaunched by way of
// statusItem, while appearance and setting test launched() before they call it.
void settle(Simulator& s) { s.world().queue.runUntilIdle(); }

// The common gate of the menu verbs: it fails with a scenario error, naming the verb, rather than
// reaching through a null delegate or menu bar.
platform::StatusItem& statusItem(Simulator& s, const Args& a) {
    s.requireLaunched(a.verb().c_str());
    auto* delegate = s.delegate();
    if (!delegate || !delegate->menuBar) throw ScenarioError("the program has no menu bar item");
    return delegate->menuBar->statusItem();
}

// The open menu is drawn by the real presenter, so snapshots show the real views.
void ensurePresenter(Simulator& s) {
    auto& bar = s.world().statusBar;
    // An existing presenter is kept, so its state survives from one "menu open" to the next.
    if (!bar.presenter())
        bar.setPresenter(std::make_unique<platform::qt::QtMenuPresenter>(s.world().appearance));
}

platform::Menu& openMenu(Simulator& s, const Args& a) {
    // Called only for its checks, so an unlaunched program is reported as such and not as a closed
    // menu.
    statusItem(s, a);
    auto* menu = s.world().statusBar.openMenu();
    if (!menu) throw ScenarioError("'" + a.verb() + "' needs an open menu ('menu open')");
    return *menu;
}

// The menu items whose views are desktop rows, in order.
std::vector<std::pair<std::size_t, SpaceRowView*>> rowsOf(const platform::Menu& menu) {
    std::vector<std::pair<std::size_t, SpaceRowView*>> rows;
    // The index counts all items of the menu, the position in the vector only rows. With a header,
    // two rows, a separator and a third row, the pairs hold 1, 2 and 4. The row pointers are
    // borrowed from the menu's items and are good only as long as those views exist.
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i)
        if (auto* row = dynamic_cast<SpaceRowView*>(menu.itemAt(i)->view())) rows.emplace_back(i, row);
    return rows;
}

// Takes the 1-based row number from the verb's second word, as the first names the action. The
// range is checked while the number is still signed, so 0 and negatives are refused before the
// cast to an unsigned index.
std::pair<std::size_t, SpaceRowView*> rowNumber(const platform::Menu& menu, const Args& a) {
    auto rows = rowsOf(menu);
    auto n = a.integer(2);
    if (n < 1 || n > static_cast<long long>(rows.size()))
        throw ScenarioError("the menu has no row " + std::to_string(n) + " (it has " +
                            std::to_string(rows.size()) + ")");
    return rows[static_cast<std::size_t>(n - 1)];
}

platform::Point centreOf(const platform::Rect& r) { return {r.midX(), r.midY()}; }

platform::Rect itemFrame(Simulator& s, platform::Menu& menu, std::size_t index) {
    auto* presenter = s.world().statusBar.presenter();
    // An item of a menu taller than the screen is scrolled to first, a wheel step at a time, as
    // a user would.
    if (presenter && !presenter->isItemVisible(menu, index)) {
        auto open = presenter->frame(menu);
        auto item = presenter->frameOfItem(menu, index);
        if (open && item) {
            // Screen y grows upwards, so a smaller midY means the item lies below the middle of
            // the menu and the wheel must go down, which is positive here as in "menu scroll
            // down".
            int direction = item->midY() < open->midY() ? 1 : -1;
            // The cap ends the loop when scrolling never brings the item into view.
            for (int i = 0; i < 1000 && !presenter->isItemVisible(menu, index); ++i)
                presenter->simulateScroll(menu, centreOf(*open), direction);
        }
    }
    // Asked for only after the scrolling, since that moves the items.
    auto frame = presenter ? presenter->frameOfItem(menu, index) : std::nullopt;
    if (!frame) throw ScenarioError("the menu is not on screen");
    return *frame;
}

// Moves the pointer over a row and lets one hover tick pass.
void hoverRow(Simulator& s, platform::Menu& menu, std::size_t index) {
    // The frame is taken first because itemFrame may scroll the menu, and the pointer must land
    // where the row ends up.
    s.world().events.movePointer(centreOf(itemFrame(s, menu, index)));
    s.world().runFor(SpaceRowView::hoverInterval);
}

void click(Simulator& s, platform::Menu& menu, platform::Point at) {
    // Sets the position without a move event. Key presses that follow take their location from it,
    // so after a click on the pencil they come from there.
    s.world().desktop.pointer = at;
    // The presenter is not checked here: callers build the point from itemFrame, which throws when
    // there is none.
    s.world().statusBar.presenter()->simulateClick(menu, at);
    settle(s);
}

// Delivers one key press at the pointer and lets the program finish reacting before the next. Code
// 0 serves for presses told apart by their characters alone.
void key(Simulator& s, std::uint16_t code, std::string characters = {}, std::uint64_t modifiers = 0) {
    platform::InputEvent e;
    e.type = platform::nsevent::keyDown;
    e.location = s.world().desktop.pointer;
    e.keyCode = code;
    e.characters = std::move(characters);
    e.modifierFlags = modifiers;
    s.world().events.deliverInput(e);
    settle(s);
}

// Each character of UTF-8 text as its own key press.
void type(Simulator& s, const std::string& text) {
    QString q = QString::fromStdString(text);
    for (qsizetype i = 0; i < q.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units and must go out as one press,
        // because half a pair is not valid text. For an emoji the length is 2 and the index moves
        // on by 1 here and 1 in the loop header.
        qsizetype length = q.at(i).isHighSurrogate() && i + 1 < q.size() ? 2 : 1;
        // Only a space gets a key code of its own; for other characters the text travels in the
        // characters field.
        key(s, q.at(i) == ' ' ? 49 : 0, q.mid(i, length).toStdString());
        i += length - 1;
    }
}

// Pencil, select all, the text, then the key that ends the rename.
void rename(Simulator& s, const Args& a, std::uint16_t endKey) {
    // The text may be several words, so the upper bound is loose.
    a.expectCount(3, 1000);
    auto& menu = openMenu(s, a);
    auto [index, row] = rowNumber(menu, a);
    auto text = a.text(3);
    // The pencil is looked for only after a hover tick, and the check below fails the scenario if
    // the row still hides it.
    hoverRow(s, menu, index);
    if (!row->renameButton()->isVisible()) throw ScenarioError("the row shows no rename button");
    auto frame = itemFrame(s, menu, index);
    QRect pencil = row->renameButton()->geometry();
    // The button's geometry counts y downwards from the row's top, the screen counts it upwards.
    // With the row's top edge at 122 and the pencil's centre 11 below it, the click goes to y 111.
    click(s, menu, {frame.x + pencil.center().x(), frame.maxY() - pencil.center().y()});
    if (!row->isEditing()) throw ScenarioError("the row did not start renaming");
    // Selects the old name, so that the typed text replaces it instead of being added to it.
    key(s, 0, "a", platform::nsevent::modifierCommand);
    type(s, text);
    // Return or escape, as chosen by the caller: the two rename verbs differ in nothing else.
    key(s, endKey);
}

// Finds the first item with that action, or null. The menu keeps ownership.
platform::MenuItem* plainItem(const platform::Menu& menu, std::string_view action) {
    for (auto& item : menu.items())
        if (item->actionName() == action) return item.get();
    return nullptr;
}

void clickPlainItem(Simulator& s, const Args& a, std::string_view action) {
    a.expectCount(1, 1);
    auto& menu = openMenu(s, a);
    auto* item = plainItem(menu, action);
    if (!item) throw ScenarioError("the menu has no such item");
    // The index lookup can be dereferenced because the item was just taken from this same menu.
    click(s, menu, centreOf(itemFrame(s, menu, *menu.indexOf(*item))));
}

const Verb menu("menu",
                "menu open|close|preferences|quit | menu hover|click N | menu scroll up|down [STEPS] | "
                "menu rename|rename-cancel N TEXT",
                [](Simulator& s, const Args& a) {
    // A loose bound that only makes sure there is a first word; the branches then set their own
    // counts.
    a.expectCount(1, 1000);
    auto& what = a.word(1);
    if (what == "open") {
        a.expectCount(1, 1);
        auto& item = statusItem(s, a);
        // Must come before the click, so that the menu opens with a presenter in place; finding,
        // hovering and clicking items all depend on it.
        ensurePresenter(s);
        // With a menu already open the click is left out, so a repeated "menu open" changes
        // nothing.
        if (!s.world().statusBar.openMenu()) s.world().statusBar.click(item);
        settle(s);
    } else if (what == "close") {
        a.expectCount(1, 1);
        openMenu(s, a).cancelTracking();
        settle(s);
    } else if (what == "hover") {
        a.expectCount(2, 2);
        auto& m = openMenu(s, a);
        hoverRow(s, m, rowNumber(m, a).first);
    } else if (what == "click") {
        a.expectCount(2, 2);
        auto& m = openMenu(s, a);
        auto index = rowNumber(m, a).first;
        click(s, m, centreOf(itemFrame(s, m, index)));
    } else if (what == "rename") {
        rename(s, a, platform::keycode::returnKey);
    } else if (what == "rename-cancel") {
        rename(s, a, platform::keycode::escape);
    } else if (what == "preferences") {
        clickPlainItem(s, a, "showPreferences");
    } else if (what == "quit") {
        clickPlainItem(s, a, "terminate:");
    } else if (what == "scroll") {
        // Wheel steps over the open menu: "menu scroll down 5".
        a.expectCount(2, 3);
        auto& m = openMenu(s, a);
        auto& way = a.word(2);
        if (way != "up" && way != "down") throw ScenarioError("usage: menu scroll up|down [STEPS]");
        int steps = a.has(3) ? static_cast<int>(a.integer(3)) : 1;
        auto* presenter = s.world().statusBar.presenter();
        // A menu without a frame on screen is not scrolled, and this is no error.
        if (auto frame = presenter ? presenter->frame(m) : std::nullopt)
            presenter->simulateScroll(m, centreOf(*frame), way == "down" ? steps : -steps);
        settle(s);
    } else {
        throw ScenarioError("usage: menu open|close|preferences|quit | menu hover|click N | "
                            "menu scroll up|down [STEPS] | menu rename|rename-cancel N TEXT");
    }
});

const Verb appearance("appearance", "appearance dark|light", [](Simulator& s, const Args& a) {
    a.expectCount(1, 1);
    auto& which = a.word(1);
    if (which != "dark" && which != "light") throw ScenarioError("usage: appearance dark|light");
    // Works before launch too, in which case there is no reaction to wait for.
    s.world().appearance.setDark(which == "dark");
    if (s.launched()) settle(s);
});

// A settings write as the preferences window makes it: the value, then the store's notification.
const Verb setting("setting", "setting KEY JSON", [](Simulator& s, const Args& a) {
    a.expectCount(2, 1000);
    std::string error;
    // The value is everything after the key, so JSON with spaces needs no quoting as a single
    // word.
    auto value = platform::Value::fromPlainJson(a.rest(2), &error);
    if (!value) throw ScenarioError("malformed JSON value: " + a.rest(2));
    // Before launch only the value is written. The shared preferences store is touched, and its
    // notification sent, only once the program runs.
    s.world().defaults->set(a.word(1), *value);
    if (s.launched()) {
        zonelet::PreferencesStore::shared().postDidChange();
        settle(s);
    }
});

// state ----------------------------------------------------------------------------------------

json colorJSON(const std::optional<QColor>& color) {
    // No colour is null. An opaque colour has six digits and any other gets its alpha appended:
    // red at alpha 128 reads #ff000080. Colours given in another model are converted to RGB first.
    if (!color) return nullptr;
    QColor c = color->toRgb();
    auto hex = c.name(QColor::HexRgb).toStdString();
    if (c.alpha() != 255) {
        char alpha[3];
        std::snprintf(alpha, sizeof alpha, "%02x", c.alpha());
        hex += alpha;
    }
    return hex;
}

json fontJSON(const std::optional<QFont>& font) {
    // No font of its own reads "standard"; otherwise the text is family, pixel size and weight
    // name, beginning for instance "system 13".
    if (!font) return "standard";
    std::string family = platform::isMonospaced(*font) ? "monospaced" : "system";
    return family + " " + std::to_string(font->pixelSize()) + " " +
           platform::weightName(platform::weightOf(*font));
}

const StateField statusItemState("statusItem", [](Simulator& s) -> json {
    auto* delegate = s.delegate();
    if (!delegate || !delegate->menuBar) return nullptr;
    auto& item = delegate->menuBar->statusItem();
    json j{{"length", item.length()}, {"width", s.world().statusBar.widthOf(item)}};
    auto* button = item.button();
    // Without a button only the two widths can be told, so the other keys are absent, not null.
    if (!button) return j;
    j["title"] = button->title();
    j["textColor"] = colorJSON(button->attributedTitle().foreground);
    // A background counts only while the button wants a layer; otherwise it is null even if a
    // colour is set.
    j["backgroundColor"] = colorJSON(button->wantsLayer() ? button->layerBackgroundColor() : std::nullopt);
    j["cornerRadius"] = button->layerCornerRadius();
    j["icon"] = button->image().has_value();
    j["template"] = button->imageIsTemplate();
    return j;
});

const StateField menuState("menu", [](Simulator& s) -> json {
    // The last menu, not the open one, so a scenario can still inspect the rows after closing it,
    // with "open" then false.
    auto* menu = s.world().statusBar.lastMenu();
    if (!menu) return nullptr;
    // Three cases: dark, light, or null when the menu has no appearance of its own.
    auto appearance = menu->appearanceIsDark();
    json j{{"open", menu->isTracking()},
           {"appearance", appearance ? json(*appearance ? "dark" : "light") : json(nullptr)}};
    auto rows = json::array();
    auto items = json::array();
    // Section headers apart from the plain items: the title and the 1-based row below it.
    auto headers = json::array();
    for (auto& item : menu->items()) {
        if (item->isSectionHeader()) {
            // The rows gathered so far plus one: a header that follows two rows gets 3, the number
            // "menu click" would take for the row below it.
            headers.push_back({{"title", item->title()}, {"row", rows.size() + 1}});
            continue;
        }
        if (auto* row = dynamic_cast<SpaceRowView*>(item->view())) {
            rows.push_back({{"name", row->label()->text().toStdString()},
                            {"active", row->isActive()},
                            {"dotColor", colorJSON(row->dotColor())},
                            {"glow", colorJSON(row->heatGlow())},
                            {"font", fontJSON(row->label()->font())},
                            {"hovered", row->isHighlighted()},
                            {"pencil", row->renameButton()->isVisible()},
                            {"renaming", row->isEditing()}});
        } else if (item->isSeparator()) {
            items.push_back({{"separator", true}});
        } else if (!item->view()) {
            // Reached only by items without a view. An item with a view that is no desktop row
            // appears in none of the lists.
            items.push_back({{"title", item->title()},
                             {"font", fontJSON(item->titleFont())},
                             {"keyEquivalent", item->keyEquivalent()},
                             {"action", item->actionName()}});
        }
    }
    j["rows"] = rows;
    j["items"] = items;
    // Where an open menu sits and how far a menu taller than the screen has scrolled.
    auto* presenter = s.world().statusBar.presenter();
    // A closed menu has no place on screen, so height and scroll are null then, although its rows
    // are still listed.
    auto frame = presenter && menu->isTracking() ? presenter->frame(*menu) : std::nullopt;
    j["height"] = frame ? json(frame->height) : json(nullptr);
    // The scroll offset is known only to the Qt presenter. The cast gives null for another kind,
    // and also when there is no presenter at all.
    auto* qtPresenter = dynamic_cast<platform::qt::QtMenuPresenter*>(presenter);
    j["scroll"] = qtPresenter && menu->isTracking() ? json(qtPresenter->scrollOffset(*menu)) : json(nullptr);
    j["headers"] = headers;
    return j;
});

// snapshot layers ------------------------------------------------------------------------------

const SnapshotLayer menuBarLayer(200, [](Simulator& s, SnapshotCanvas& c) {
    if (!c.isMain()) return;  // the status item lives in the main screen's menu bar
    QRectF bar(0, 0, c.screen.width, c.menuBarHeight);
    s.world().statusBar.paint(c.painter, bar, s.world().desktop.dark);
});

const SnapshotLayer openMenuLayer(300, [](Simulator& s, SnapshotCanvas& c) {
    if (!c.isMain()) return;
    auto* menu = s.world().statusBar.openMenu();
    auto* presenter = s.world().statusBar.presenter();
    if (!menu || !presenter) return;
    auto frame = presenter->frame(*menu);
    auto* window = presenter->window(*menu);
    // Both the place and the widget are needed: one says where to draw, the other is what gets
    // drawn.
    if (!frame || !window) return;
    QRectF target = c.toImage(*frame);
    // The window server's soft shadow under the menu.
    c.painter.setPen(Qt::NoPen);
    // Eight faint rounded rectangles, largest first, overlap so that the shade deepens towards the
    // menu. The spread runs from 12 down to 1.5, and the shift downwards makes the shadow heavier
    // below: at 12 it reaches 9 above the menu and 17 below.
    for (int i = 8; i >= 1; --i) {
        c.painter.setBrush(QColor(0, 0, 0, 7));
        double spread = i * 1.5;
        c.painter.drawRoundedRect(target.adjusted(-spread, -spread + 3, spread, spread + 5),
                                  platform::qt::QtMenuPresenter::cornerRadius + spread,
                                  platform::qt::QtMenuPresenter::cornerRadius + spread);
    }
    // Drawn after the shadow so that the menu covers its inner part. The corner is rounded to
    // whole pixels because render takes an integer offset.
    window->render(&c.painter, target.topLeft().toPoint(), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
});

}  // namespace
}  // namespace simtool
