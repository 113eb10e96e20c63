#pragma once
// Every user setting, read afresh from the defaults under its key with its default (both from
// the settings table, preferences/Settings.h); every write posts PreferencesStoreDidChange.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>

#include "Theme.h"
#include "platform/Value.h"
#include "preferences/Settings.h"

namespace platform {
class Defaults;
}

namespace zonelet {

// In the order of the setting's choices.
enum class MenuBarWidthMode { fitToTitle, maxTitleLength };
// Which colour of a desktop's pair identifies it: stored as the raw text of the case, in the
// order of the setting's choices.
enum class ColorMode { colorForeground, colorBackground };

// An sRGB colour; components are kept as given, neither clamped nor checked.
struct CodableColor {
    double red = 0, green = 0, blue = 0, alpha = 1;

    QColor color() const;
    // The colour's sRGB components (converted from another model when it has one).
    static CodableColor from(const QColor& color);
    bool operator==(const CodableColor&) const = default;
};

// The text and background colour of one desktop.
struct SpaceColorConfig {
    CodableColor foreground, background;
    bool operator==(const SpaceColorConfig&) const = default;
};

struct ColorPalette {
    std::string name;
    std::vector<CodableColor> colors;
};

// Label fill at heat 0 (cold) and 1 (hot), and the rim and glow of a warm desktop.
struct HeatPalette {
    std::string name;
    CodableColor cold, hot, rim;
    bool operator==(const HeatPalette&) const = default;
};

using SpaceColors = std::map<std::string, SpaceColorConfig>;

class PreferencesStore {
public:
    static constexpr std::string_view didChange = "PreferencesStoreDidChange";

    static PreferencesStore& shared();

    // Any setting of the table by its type: the stored value, or the default when nothing of the
    // setting's kind is stored (for a choice, also when the text is none of its choices).
    bool flag(const Setting& setting) const;
    double number(const Setting& setting) const;
    std::string text(const Setting& setting) const;  // a name or a text
    std::size_t choice(const Setting& setting) const;  // the index among its choices
    void setFlag(const Setting& setting, bool on);
    void setNumber(const Setting& setting, double value);
    void setText(const Setting& setting, std::string_view text);
    void setChoice(const Setting& setting, std::size_t index);  // an index past the choices writes nothing

    bool showSpaceNameInMenuBar() const;
    void setShowSpaceNameInMenuBar(bool on);
    double signTextSize() const;
    void setSignTextSize(double size);
    double signSwipeAlpha() const;
    void setSignSwipeAlpha(double alpha);
    bool showSignInSwipeMode() const;
    void setShowSignInSwipeMode(bool on);
    bool showSignAfterSelection() const;
    void setShowSignAfterSelection(bool on);
    bool heatMapSigns() const;
    void setHeatMapSigns(bool on);
    MenuBarWidthMode menuBarWidthMode() const;
    void setMenuBarWidthMode(MenuBarWidthMode mode);
    bool instantMenuSwitch() const;
    void setInstantMenuSwitch(bool on);
    void setThemeName(std::string_view name);
    void setHeatPaletteName(std::string_view name);

    // The theme named by its setting (its default when unset); "Stock" when no theme has that name.
    AppTheme theme() const;
    // The heat palette named by its setting (its default when unset); the first when none matches.
    HeatPalette heatPalette() const;

    // The stored colours by Space UUID; empty when absent or unreadable as a whole.
    SpaceColors spaceColors() const;
    // Stores the whole dictionary; when it cannot be encoded the old value stays. Posts either way.
    void setSpaceColors(const SpaceColors& colors);
    // The stored pair of a Space, or its default colour as both foreground and background.
    SpaceColorConfig colorConfig(std::string_view uuid) const;
    // Spreads the palette over the ordinary desktops in registry order, setting the colour that
    // the colour mode names and keeping the other one.
    void applyPalette(const ColorPalette& palette);

    // Exactly "colorForeground" under "ColorMode" is colorForeground; anything else colorBackground.
    ColorMode colorMode() const;
    void setColorMode(ColorMode mode);

    static const std::vector<ColorPalette>& palettes();
    static const std::vector<HeatPalette>& heatPalettes();

    // The JSON document under "SpaceColors". Decoding is strict: any missing member or member of
    // the wrong kind makes the whole document unreadable. Encoding fails on a non-finite number.
    static std::optional<SpaceColors> decodeSpaceColors(std::string_view json);
    static std::optional<std::string> encodeSpaceColors(const SpaceColors& colors);

    static constexpr std::string_view spaceColorsKey = settings::spaceColors.key;
    static constexpr std::string_view colorModeKey = settings::colorMode.key;
    static constexpr std::string_view themeNameKey = settings::themeName.key;
    static constexpr std::string_view heatPaletteNameKey = settings::heatPaletteName.key;
    // The colour palette a desktop without stored colours takes its colour from.
    static constexpr std::string_view defaultPaletteName = "Pastel";

    // Raw access to the program's defaults, for the keys other units read directly.
    platform::Value object(std::string_view key) const;
    void postDidChange() const;

private:
    // Which defaults, in which state, a kept read was made from: it holds while both are the
    // same, as the generation moves with every change to the program's domain.
    struct DefaultsStamp {
        const platform::Defaults* defaults = nullptr;
        std::uint64_t generation = 0;
        bool operator==(const DefaultsStamp&) const = default;
    };
    static DefaultsStamp stampOf(const platform::Defaults& defaults);

    // The decoded "SpaceColors" document: looked at again only when the defaults domain has
    // changed since, and decoded again only when the stored bytes differ from the ones it was
    // decoded from, so every read still sees what is stored now.
    const SpaceColors& decodedSpaceColors() const;
    struct DecodedSpaceColors {
        DefaultsStamp stamp;
        bool present;  // the key held data
        platform::Value::Data bytes;
        SpaceColors colors;
    };
    mutable std::optional<DecodedSpaceColors> decoded_;

    // The colour of the "Pastel" palette at the Space's place among the ordinary desktops (the
    // first colour for any other UUID).
    static CodableColor defaultColor(std::string_view uuid);
    // A flag's or number's stored value as last read, kept like the decoded colours: all are
    // dropped once the defaults domain has changed, so every read still sees what is stored.
    // The label priming tick reads two of them twice a second.
    const platform::Value& storedScalar(std::string_view key) const;
    struct StoredScalars {
        DefaultsStamp stamp;
        std::vector<std::pair<std::string, platform::Value>> values;
    };
    mutable StoredScalars scalars_;
    void write(std::string_view key, platform::Value value);
};

}  // namespace zonelet
