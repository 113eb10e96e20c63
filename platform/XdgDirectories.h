// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the user's files go, by the XDG base-directory rules: a variable that is unset, empty
// or relative is ignored, and directories made for the program are the user's alone.

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform::xdg {

// $HOME when it is an absolute path, else the home directory the password database gives; none
// when neither is known.
std::optional<std::filesystem::path> home();

// $VARIABLE when it holds an absolute path, else home()/belowHome; none without either.
std::optional<std::filesystem::path> baseDirectory(const char* variable, std::string_view belowHome);
inline std::optional<std::filesystem::path> configHome() { return baseDirectory("XDG_CONFIG_HOME", ".config"); }
inline std::optional<std::filesystem::path> stateHome() { return baseDirectory("XDG_STATE_HOME", ".local/state"); }

// Makes every missing directory of `path` with mode 0700; the ones already there keep theirs.
// An empty error when `path` is a directory afterwards.
std::error_code createPrivateDirectories(const std::filesystem::path& path);

}  // namespace platform::xdg
