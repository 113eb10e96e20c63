#pragma once
// Starting the program at login: an XDG autostart entry, $XDG_CONFIG_HOME/autostart/
// zonelet.desktop. The entry's presence is the setting itself, read afresh each time, so an
// entry removed by hand reads as off, and so does one that the desktop's startup settings
// switched off (Hidden=true, X-GNOME-Autostart-enabled=false); switching on again enables that
// same entry.

#include <optional>
#include <string>
#include <string_view>

namespace zonelet {

class LoginItem {
public:
    // The standard entry for the running program.
    static LoginItem standard();
    // $XDG_CONFIG_HOME/autostart/zonelet.desktop (~/.config/autostart/... when unset or
    // relative); empty without a home.
    static std::string standardPath();

    // `program` is the executable the entry starts.
    LoginItem(std::string path, std::string program);

    bool isEnabled() const;
    // Writes the entry (whole or not at all) or removes it. Returns a readable reason when that
    // failed; the entry is then as it was.
    std::optional<std::string> setEnabled(bool enabled) const;

    // The entry's text.
    std::string entryText() const;
    // `program` as one argument of an Exec line: quoted, with the characters that need it
    // escaped, when it is not a plain path.
    static std::string execArgument(std::string_view program);
    // `text` as a desktop entry's string value (TryExec=...): backslashes and control
    // characters escaped, nothing quoted.
    static std::string stringValue(std::string_view text);

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string program_;
};

// `--autostart on|off` on the command line: writes or removes the entry, prints what it did or
// why it failed, and returns the exit status (0 done, 1 failed).
int runAutostartCommand(const LoginItem& item, bool enabled);

}  // namespace zonelet
