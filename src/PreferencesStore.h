#pragma once
// Every user setting, read afresh from the defaults under its key with its default; every
// write posts PreferencesStoreDidChange.

#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zonelet {

enum class MenuBarWidthMode { fitToTitle, maxTitleLength };

class PreferencesStore {
public:
    static constexpr std::string_view didChange = "PreferencesStoreDidChange";

    static PreferencesStore& shared();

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

    // Raw access to the program's defaults, for the keys other units read directly.
    platform::Value object(std::string_view key) const;
    void postDidChange() const;

private:
    bool readBool(std::string_view key, bool fallback) const;
    double readNumber(std::string_view key, double fallback) const;
    void write(std::string_view key, platform::Value value);
};

}  // namespace zonelet
