// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A workspace has no identity of its own: i3 and sway make a new node each time it comes back,
// and only its number (or, without one, its name) says which it is. This keeps a uuid per
// workspace number, and one per name for workspaces without a number, in a small file in the
// config directory, so that a name and a colour stay with workspace 3 while it does not exist
// and across sessions.
//
// The file is {"numbers": {"3": uuid, ...}, "names": {"Mail": uuid, ...}}. It only ever grows.
// One that cannot be read is kept aside as FILE.unreadable (logged once) and a new one begun.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::i3 {

class WorkspaceIdentities {
public:
    // `file` none: kept in memory only. `log` hears one line about a file it cannot read or write.
    WorkspaceIdentities(std::optional<std::filesystem::path> file, std::function<std::string()> newUUID,
                        std::function<void(const std::string&)> log = {});

    // The uuid of workspace number `num`, made (and written) at its first sight.
    const std::string& forNumber(int num);
    // The uuid of the workspace without a number called `name`.
    const std::string& forName(std::string_view name);

    const std::map<int, std::string>& numbers() const { return numbers_; }
    const std::map<std::string, std::string, std::less<>>& names() const { return names_; }

private:
    void read();
    void write();

    std::optional<std::filesystem::path> file_;
    std::function<std::string()> newUUID_;
    std::function<void(const std::string&)> log_;
    std::map<int, std::string> numbers_;
    std::map<std::string, std::string, std::less<>> names_;
    bool writeFailed_ = false;
};

}  // namespace platform::i3
