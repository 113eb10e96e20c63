#include "PreferencesStore.h"

#include "AppContext.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

namespace zonelet {

using platform::Value;

namespace keys {
constexpr std::string_view themeName = "ThemeName";
constexpr std::string_view showSpaceNameInMenuBar = "ShowSpaceNameInMenuBar";
constexpr std::string_view signTextSize = "SignTextSize";
constexpr std::string_view signSwipeAlpha = "SignSwipeAlpha";
constexpr std::string_view showSignInSwipeMode = "ShowSignInSwipeMode";
constexpr std::string_view showSignAfterSelection = "ShowSignAfterSelection";
constexpr std::string_view heatMapSigns = "HeatMapSigns";
constexpr std::string_view heatPaletteName = "HeatPaletteName";
constexpr std::string_view menuBarWidthMode = "MenuBarWidthMode";
constexpr std::string_view instantMenuSwitch = "InstantMenuSwitch";
}  // namespace keys

PreferencesStore& PreferencesStore::shared() {
    return AppContext::current().shared<PreferencesStore>();
}

Value PreferencesStore::object(std::string_view key) const { return services().defaults->object(key); }

void PreferencesStore::postDidChange() const { services().notificationCenter->post(didChange); }

bool PreferencesStore::readBool(std::string_view key, bool fallback) const {
    return object(key).asBool().value_or(fallback);
}

double PreferencesStore::readNumber(std::string_view key, double fallback) const {
    return object(key).asDouble().value_or(fallback);
}

void PreferencesStore::write(std::string_view key, Value value) {
    services().defaults->set(key, std::move(value));
    postDidChange();
}

bool PreferencesStore::showSpaceNameInMenuBar() const { return readBool(keys::showSpaceNameInMenuBar, true); }
void PreferencesStore::setShowSpaceNameInMenuBar(bool on) { write(keys::showSpaceNameInMenuBar, on); }
double PreferencesStore::signTextSize() const { return readNumber(keys::signTextSize, 160.0); }
void PreferencesStore::setSignTextSize(double size) { write(keys::signTextSize, size); }
double PreferencesStore::signSwipeAlpha() const { return readNumber(keys::signSwipeAlpha, 0.78); }
void PreferencesStore::setSignSwipeAlpha(double alpha) { write(keys::signSwipeAlpha, alpha); }
bool PreferencesStore::showSignInSwipeMode() const { return readBool(keys::showSignInSwipeMode, true); }
void PreferencesStore::setShowSignInSwipeMode(bool on) { write(keys::showSignInSwipeMode, on); }
bool PreferencesStore::showSignAfterSelection() const { return readBool(keys::showSignAfterSelection, true); }
void PreferencesStore::setShowSignAfterSelection(bool on) { write(keys::showSignAfterSelection, on); }
bool PreferencesStore::heatMapSigns() const { return readBool(keys::heatMapSigns, true); }
void PreferencesStore::setHeatMapSigns(bool on) { write(keys::heatMapSigns, on); }
bool PreferencesStore::instantMenuSwitch() const { return readBool(keys::instantMenuSwitch, false); }
void PreferencesStore::setInstantMenuSwitch(bool on) { write(keys::instantMenuSwitch, on); }

MenuBarWidthMode PreferencesStore::menuBarWidthMode() const {
    auto* text = object(keys::menuBarWidthMode).asString();
    return text && *text == "maxTitleLength" ? MenuBarWidthMode::maxTitleLength
                                             : MenuBarWidthMode::fitToTitle;
}

void PreferencesStore::setMenuBarWidthMode(MenuBarWidthMode mode) {
    write(keys::menuBarWidthMode,
          mode == MenuBarWidthMode::maxTitleLength ? "maxTitleLength" : "fitToTitle");
}

void PreferencesStore::setThemeName(std::string_view name) { write(keys::themeName, Value(name)); }
void PreferencesStore::setHeatPaletteName(std::string_view name) {
    write(keys::heatPaletteName, Value(name));
}

}  // namespace zonelet
