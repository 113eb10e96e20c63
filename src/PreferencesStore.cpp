/*
 * Turns the stored settings into typed values with defaults, and keeps the colour pairs of the
 * desktops as one JSON document. Scalar reads and the decoded document are kept between calls
 * under a stamp of the defaults' state, while texts and choices are fetched each time. Setters
 * store first and post the change notice afterwards, so an observer that reads back sees the new
 * value. A desktop without a stored pair gets a palette colour by its place among the ordinary
 * desktops. Const reads fill the kept values without a lock, so reads of one store must not
 * overlap on several threads.
 */
#include "PreferencesStore.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <nlohmann/json.hpp>

#include "AppContext.h"
#include "SpaceManager.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

namespace zonelet {

using platform::Value;

PreferencesStore& PreferencesStore::shared() {
    return AppContext::current().shared<PreferencesStore>();
}

Value PreferencesStore::object(std::string_view key) const { return services().defaults->object(key); }

void PreferencesStore::postDidChange() const { services().notificationCenter->post(didChange); }

// The address is part of the stamp because two defaults objects may happen to have the same
// generation; a swap of the object must also drop what was kept.
PreferencesStore::DefaultsStamp PreferencesStore::stampOf(const platform::Defaults& defaults) {
    return {&defaults, defaults.generation()};
}

// The reference points into the vector of kept values: the next call may clear that vector or make
// it grow and move. Callers therefore convert the value at once, as flag() and number() do, and
// never hold it across a second read.
const Value& PreferencesStore::storedScalar(std::string_view key) const {
    auto& defaults = *services().defaults;
    // This check must come before the search, or a value from before the change could be returned.
    // A fresh store holds a null address in its stamp, so the first call always passes through
    // here.
    if (auto stamp = stampOf(defaults); scalars_.stamp != stamp) {
        scalars_.values.clear();
        scalars_.stamp = stamp;
    }
    for (auto& [stored, value] : scalars_.values)
        if (stored == key) return value;
    // The answer for a key with nothing stored is kept as well, so an unset setting does not go
    // back to the defaults on each read.
    return scalars_.values.emplace_back(std::string(key), defaults.object(key)).second;
}

bool PreferencesStore::flag(const Setting& setting) const {
    assert(setting.type == SettingType::flag);
    return storedScalar(setting.key).asBool().value_or(setting.flagDefault);
}

double PreferencesStore::number(const Setting& setting) const {
    assert(setting.type == SettingType::number);
    return storedScalar(setting.key).asDouble().value_or(setting.numberDefault);
}

// The text belongs to the local `stored`, so it is returned as a copy; a view of it would dangle.
std::string PreferencesStore::text(const Setting& setting) const {
    assert(setting.type == SettingType::name || setting.type == SettingType::text);
    auto stored = object(setting.key);
    auto* text = stored.asString();
    return text ? *text : std::string(setting.textDefault);
}

// One pass looks for the stored text and notes the default's index on the way. With choices a, b,
// c, default b and stored x, nothing matches, i = 1 sets the fallback and 1 is returned. A default
// that is none of the choices leaves 0.
std::size_t PreferencesStore::choice(const Setting& setting) const {
    assert(setting.type == SettingType::choice);
    auto stored = object(setting.key);  // kept: the text lives inside it
    auto* text = stored.asString();
    std::size_t fallback = 0;
    for (std::size_t i = 0; i < setting.choices.size(); ++i) {
        if (text && *text == setting.choices[i].stored) return i;
        if (setting.choices[i].stored == setting.textDefault) fallback = i;
    }
    return fallback;
}

void PreferencesStore::setFlag(const Setting& setting, bool on) {
    assert(setting.type == SettingType::flag);
    write(setting.key, on);
}

void PreferencesStore::setNumber(const Setting& setting, double value) {
    assert(setting.type == SettingType::number);
    write(setting.key, value);
}

void PreferencesStore::setText(const Setting& setting, std::string_view text) {
    assert(setting.type == SettingType::name || setting.type == SettingType::text);
    write(setting.key, Value(text));
}

void PreferencesStore::setChoice(const Setting& setting, std::size_t index) {
    assert(setting.type == SettingType::choice);
    // Returns before write(), so a refused index posts no notice either.
    if (index >= setting.choices.size()) return;
    write(setting.key, Value(setting.choices[index].stored));
}

// The notice goes out on every call, even when the value equals the stored one. An observer that
// writes a setting in response would therefore be told again.
void PreferencesStore::write(std::string_view key, Value value) {
    services().defaults->set(key, std::move(value));
    postDidChange();
}

bool PreferencesStore::showSpaceNameInMenuBar() const { return flag(settings::showSpaceNameInMenuBar); }
void PreferencesStore::setShowSpaceNameInMenuBar(bool on) { setFlag(settings::showSpaceNameInMenuBar, on); }
double PreferencesStore::signTextSize() const { return number(settings::signTextSize); }
void PreferencesStore::setSignTextSize(double size) { setNumber(settings::signTextSize, size); }
double PreferencesStore::signSwipeAlpha() const { return number(settings::signSwipeAlpha); }
void PreferencesStore::setSignSwipeAlpha(double alpha) { setNumber(settings::signSwipeAlpha, alpha); }
bool PreferencesStore::showSignInSwipeMode() const { return flag(settings::showSignInSwipeMode); }
void PreferencesStore::setShowSignInSwipeMode(bool on) { setFlag(settings::showSignInSwipeMode, on); }
bool PreferencesStore::showSignAfterSelection() const { return flag(settings::showSignAfterSelection); }
void PreferencesStore::setShowSignAfterSelection(bool on) { setFlag(settings::showSignAfterSelection, on); }
bool PreferencesStore::heatMapSigns() const { return flag(settings::heatMapSigns); }
void PreferencesStore::setHeatMapSigns(bool on) { setFlag(settings::heatMapSigns, on); }
bool PreferencesStore::instantMenuSwitch() const { return flag(settings::instantMenuSwitch); }
void PreferencesStore::setInstantMenuSwitch(bool on) { setFlag(settings::instantMenuSwitch, on); }

MenuBarWidthMode PreferencesStore::menuBarWidthMode() const {
    // The cast works only while the enum's cases stand in the order of the setting's choices. A
    // choice added to the table without a case here would give a value that no case names.
    return static_cast<MenuBarWidthMode>(choice(settings::menuBarWidthMode));
}

void PreferencesStore::setMenuBarWidthMode(MenuBarWidthMode mode) {
    setChoice(settings::menuBarWidthMode, static_cast<std::size_t>(mode));
}

void PreferencesStore::setThemeName(std::string_view name) { setText(settings::themeName, name); }
void PreferencesStore::setHeatPaletteName(std::string_view name) { setText(settings::heatPaletteName, name); }

// Colours --------------------------------------------------------------------------------------

// Stored components are kept as they are; drawing needs them in 0...1 (the toolkit refuses an
// alpha outside it and would draw black).
QColor CodableColor::color() const {
    // NaN is tested first because std::clamp compares, and every comparison with NaN is false, so
    // it would pass through unchanged. Thus 1.3 becomes 1, -0.2 becomes 0 and NaN becomes 0.
    auto unit = [](double v) { return static_cast<float>(std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(red), unit(green), unit(blue), unit(alpha));
}

CodableColor CodableColor::from(const QColor& color) {
    // Extended sRGB keeps components outside 0...1; other models are converted to sRGB first.
    QColor c = color;
    // An invalid colour has no model to convert from, so it is left alone and takes the last
    // return.
    if (c.spec() != QColor::Rgb && c.spec() != QColor::ExtendedRgb && c.isValid()) c = c.toRgb();
    if (c.spec() == QColor::Rgb) {
        // The 16-bit channels in double precision: an 8-bit channel n gives exactly n / 255.
        QRgba64 v = c.rgba64();
        // Qt widens an 8-bit channel by 257, and 65535 is 255 * 257, so the factor cancels: 128 is
        // held as 32896, and 32896 / 65535 equals 128 / 255.
        return {v.red() / 65535.0, v.green() / 65535.0, v.blue() / 65535.0, v.alpha() / 65535.0};
    }
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

namespace {

constexpr CodableColor c(double r, double g, double b, double a = 1) { return {r, g, b, a}; }

// The palettes' names are stored as written; the preferences show them translated (context
// "Palettes").
const std::vector<ColorPalette>& paletteTable() {
    // Built on the first call, so it can be used whatever the order in which other units' globals
    // are set up.
    static const std::vector<ColorPalette> table{
        {QT_TRANSLATE_NOOP("Palettes", "B&W"),
         {c(1,1,1), c(0.7,0.7,0.7), c(0.4,0.4,0.4), c(0.15,0.15,0.15),
          c(0.85,0.85,0.85), c(0.55,0.55,0.55), c(0.3,0.3,0.3), c(0.05,0.05,0.05),
          c(0.95,0.95,0.95), c(0.75,0.75,0.75), c(0.5,0.5,0.5), c(0.25,0.25,0.25),
          c(0.9,0.9,0.9), c(0.65,0.65,0.65), c(0.35,0.35,0.35), c(0.1,0.1,0.1)}},
        {QT_TRANSLATE_NOOP("Palettes", "Vivid"),
         {c(0.9,0.22,0.21), c(0.13,0.59,0.95), c(0.3,0.69,0.31), c(1,0.6,0),
          c(0.61,0.15,0.69), c(0,0.74,0.83), c(1,0.92,0.23), c(0.91,0.12,0.39),
          c(0.48,0.71,0), c(0.25,0.32,0.71), c(0.8,0.36,0), c(0,0.59,0.53),
          c(0.85,0.65,0.13), c(0.55,0.24,0.69), c(0.17,0.73,0.6), c(0.83,0.18,0.18)}},
        {QT_TRANSLATE_NOOP("Palettes", "Pastel"),
         {c(1,0.71,0.76), c(0.69,0.83,1), c(0.72,0.96,0.72), c(1,0.85,0.6),
          c(0.85,0.72,1), c(0.6,1,0.98), c(1,1,0.7), c(1,0.75,0.86),
          c(0.8,1,0.8), c(0.76,0.76,1), c(1,0.9,0.7), c(0.7,0.93,0.93),
          c(1,0.95,0.75), c(0.9,0.78,1), c(0.78,1,0.9), c(1,0.82,0.82)}},
        {QT_TRANSLATE_NOOP("Palettes", "Earth"),
         {c(0.55,0.35,0.17), c(0.33,0.42,0.18), c(0.72,0.53,0.04), c(0.44,0.3,0.22),
          c(0.6,0.6,0.5), c(0.76,0.6,0.42), c(0.4,0.26,0.13), c(0.55,0.55,0.35),
          c(0.82,0.71,0.55), c(0.5,0.38,0.26), c(0.65,0.5,0.39), c(0.42,0.49,0.31),
          c(0.7,0.63,0.5), c(0.35,0.2,0.1), c(0.58,0.52,0.38), c(0.48,0.45,0.3)}},
        {QT_TRANSLATE_NOOP("Palettes", "Neon"),
         {c(1,0.07,0.57), c(0,1,0.94), c(0.44,1,0.08), c(1,0.84,0),
          c(0.73,0.33,0.83), c(1,0.35,0), c(0,0.81,1), c(0,1,0.5),
          c(1,0,0), c(0.88,1,0), c(1,0.41,0.71), c(0,1,1),
          c(0.56,0,1), c(1,0.5,0), c(0.12,1,0.73), c(1,0.25,0.25)}},
    };
    return table;
}

// Each row gives the name, then cold, hot and rim. The first row is what heatPalette() falls back
// on, so reordering the rows changes that fallback; renaming one makes a stored choice of it match
// nothing. Unlike the table above, this is a plain global and must not be read while other units'
// globals are being set up.
const std::vector<HeatPalette> heatPaletteTable{
    {QT_TRANSLATE_NOOP("Palettes", "Ember"), c(0, 0, 0, 0.78), c(0.84, 0.19, 0.05, 0.88), c(1, 0.64, 0.24, 1)},
    {QT_TRANSLATE_NOOP("Palettes", "Ice"), c(0.02, 0.04, 0.1, 0.78), c(0.05, 0.36, 0.78, 0.88), c(0.36, 0.9, 1, 1)},
    {QT_TRANSLATE_NOOP("Palettes", "Violet"), c(0.05, 0.01, 0.09, 0.78), c(0.52, 0.09, 0.7, 0.88), c(1, 0.35, 0.85, 1)},
    {QT_TRANSLATE_NOOP("Palettes", "Mono"), c(0, 0, 0, 0.78), c(0.93, 0.93, 0.93, 0.92), c(1, 1, 1, 1)},
};

// In the order of CodableColor's members, since decodeColor() fills them by position.
// encodeColor() spells the same keys itself, so a change here needs one there.
constexpr std::string_view componentNames[] = {"red", "green", "blue", "alpha"};

// Whole numbers count too, so a red of 1 reads as 1.0. Members other than the four are ignored,
// and finite values outside 0...1 are kept, as color() clamps them when drawing.
std::optional<CodableColor> decodeColor(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    double parts[4];
    for (std::size_t i = 0; i < 4; ++i) {
        auto it = j.find(componentNames[i]);
        // Booleans are not numbers here; a number too large for a double is no colour either.
        if (it == j.end() || !it->is_number()) return std::nullopt;
        parts[i] = it->get<double>();
        if (!std::isfinite(parts[i])) return std::nullopt;
    }
    return CodableColor{parts[0], parts[1], parts[2], parts[3]};
}

// The ordered type writes the members in this order rather than sorted by key. The braces make an
// object only because each inner pair starts with a string; otherwise the library would build an
// array.
nlohmann::ordered_json encodeColor(const CodableColor& color) {
    return {{"red", color.red}, {"green", color.green}, {"blue", color.blue}, {"alpha", color.alpha}};
}

// JSON has no NaN or infinity: the library would write null, which decodeColor() refuses, and that
// one number would then make the colours of all desktops unreadable.
bool isFinite(const CodableColor& c) {
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) &&
           std::isfinite(c.alpha);
}

std::vector<SpaceInfo> ordinaryDesktops() { return SpaceManager::shared().ordinarySpaces(); }

}  // namespace

const std::vector<ColorPalette>& PreferencesStore::palettes() { return paletteTable(); }
const std::vector<HeatPalette>& PreferencesStore::heatPalettes() { return heatPaletteTable; }

std::optional<SpaceColors> PreferencesStore::decodeSpaceColors(std::string_view text) {
    // The last argument turns exceptions off: malformed or empty text comes back as a discarded
    // value. The text "{}" is valid and gives an empty map, which is not the same as nullopt.
    auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    SpaceColors out;
    for (auto& [uuid, record] : document.items()) {
        if (!record.is_object()) return std::nullopt;
        auto fg = record.find("foreground");
        auto bg = record.find("background");
        if (fg == record.end() || bg == record.end()) return std::nullopt;
        auto foreground = decodeColor(*fg);
        auto background = decodeColor(*bg);
        if (!foreground || !background) return std::nullopt;
        out.insert_or_assign(uuid, SpaceColorConfig{*foreground, *background});
    }
    return out;
}

std::optional<std::string> PreferencesStore::encodeSpaceColors(const SpaceColors& colors) {
    // Made an object explicitly, so an empty map is written as "{}" and not as "null", which
    // decodeSpaceColors() would reject.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    for (auto& [uuid, config] : colors) {
        if (!isFinite(config.foreground) || !isFinite(config.background)) return std::nullopt;
        document[uuid] = {{"foreground", encodeColor(config.foreground)},
                          {"background", encodeColor(config.background)}};
    }
    try {
        return document.dump();
    } catch (const nlohmann::json::type_error&) {
        return std::nullopt;  // a uuid that is not UTF-8
    }
}

// Tries the cheapest answer first: same stamp, then no data, then same bytes, and only then a
// decode. The reference leads into the kept document or to the shared empty map; a later call may
// replace the document, so callers copy what they need.
const SpaceColors& PreferencesStore::decodedSpaceColors() const {
    static const SpaceColors none;
    auto& defaults = *services().defaults;
    const auto stamp = stampOf(defaults);
    // Nothing in the domain changed since the last read: what was decoded then still holds.
    if (decoded_ && decoded_->stamp == stamp) return decoded_->present ? decoded_->colors : none;
    auto stored = defaults.object(spaceColorsKey);
    auto* data = stored.asData();
    if (!data) {
        // Absence is kept too: with the same stamp the next call returns the empty map without
        // asking the defaults.
        decoded_ = DecodedSpaceColors{stamp, false, {}, {}};
        return none;
    }
    // Another key changed: the same bytes need no second decode.
    if (!decoded_ || !decoded_->present || decoded_->bytes != *data) {
        std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
        // An unreadable document is kept as an empty map together with its bytes, so it is parsed
        // once and not again whenever some other key changes.
        decoded_ = DecodedSpaceColors{stamp, true, *data, decodeSpaceColors(text).value_or(SpaceColors{})};
    }
    // Needed when the bytes were the same and the decode was skipped: without the new stamp every
    // later read would fetch and compare the bytes again.
    decoded_->stamp = stamp;
    return decoded_->colors;
}

// Returns a copy, which the caller may edit freely; nothing is stored until it is passed to
// setSpaceColors().
SpaceColors PreferencesStore::spaceColors() const { return decodedSpaceColors(); }

void PreferencesStore::setSpaceColors(const SpaceColors& colors) {
    if (auto text = encodeSpaceColors(colors))
        services().defaults->set(spaceColorsKey, Value(Value::Data(text->begin(), text->end())));
    postDidChange();
}

// The palette repeats when there are more desktops than colours: with 16 colours, the 18th
// ordinary desktop has position 17 and takes index 1, the second colour. As the colour follows the
// position, it can change when desktops are added, removed or moved.
CodableColor PreferencesStore::defaultColor(std::string_view uuid) {
    const ColorPalette* pastel = nullptr;
    for (auto& palette : palettes())
        if (palette.name == defaultPaletteName) {
            pastel = &palette;
            break;
        }
    // White stands in when the palette is missing or empty; the check also keeps the modulo below
    // from dividing by zero.
    if (!pastel || pastel->colors.empty()) return c(1, 1, 1, 1);
    std::size_t index = 0;
    auto& spaces = SpaceManager::shared().spaces();
    // Counted apart from `index`, so that a UUID not found leaves `index` at 0 instead of at the
    // number of desktops.
    std::size_t position = 0;
    for (auto& space : spaces) {
        if (!space.isOrdinary()) continue;
        if (space.uuid == uuid) {
            index = position;
            break;
        }
        ++position;
    }
    return pastel->colors[index % pastel->colors.size()];
}

SpaceColorConfig PreferencesStore::colorConfig(std::string_view uuid) const {
    auto& colors = decodedSpaceColors();
    if (auto it = colors.find(std::string(uuid)); it != colors.end()) return it->second;
    auto fallback = defaultColor(uuid);
    // Equal colours also tell the overview's tiles that the pair is a single colour, for which
    // they pick a readable text colour themselves.
    return {fallback, fallback};
}

// Works on a copy and stores it once, so observers get one notice however many desktops there are.
// Records of desktops not in the current list stay as they were. Five desktops and a palette of
// three colours get colours 0, 1, 2, 0, 1; an empty palette changes no colour but still stores and
// posts.
void PreferencesStore::applyPalette(const ColorPalette& palette) {
    auto working = spaceColors();
    if (!palette.colors.empty()) {
        bool foreground = colorMode() == ColorMode::colorForeground;
        auto desktops = ordinaryDesktops();
        for (std::size_t i = 0; i < desktops.size(); ++i) {
            auto& color = palette.colors[i % palette.colors.size()];
            auto& uuid = desktops[i].uuid;
            auto it = working.find(uuid);
            SpaceColorConfig record;
            if (it != working.end()) {
                record = it->second;
            } else {
                // The record holds both colours, so the default is written along with the new one.
                // From then on the untouched colour is fixed and no longer follows the desktop's
                // position.
                auto fallback = defaultColor(uuid);
                record = {fallback, fallback};
            }
            (foreground ? record.foreground : record.background) = color;
            working.insert_or_assign(uuid, record);
        }
    }
    setSpaceColors(working);
}

ColorMode PreferencesStore::colorMode() const { return static_cast<ColorMode>(choice(settings::colorMode)); }

void PreferencesStore::setColorMode(ColorMode mode) { setChoice(settings::colorMode, static_cast<std::size_t>(mode)); }

AppTheme PreferencesStore::theme() const {
    if (auto* theme = AppTheme::named(text(settings::themeName))) return *theme;
    return AppTheme::stock();
}

HeatPalette PreferencesStore::heatPalette() const {
    auto name = text(settings::heatPaletteName);
    for (auto& palette : heatPalettes())
        if (palette.name == name) return palette;
    // Reached when the stored name matches no row exactly, case included. It relies on the table
    // having at least one row.
    return heatPaletteTable.front();
}

}  // namespace zonelet
