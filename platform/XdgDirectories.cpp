// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/XdgDirectories.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform::xdg {

namespace {
std::optional<std::filesystem::path> absolute(const char* text) {
    if (!text || !*text) return std::nullopt;
    std::filesystem::path path(text);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}
}  // namespace

std::optional<std::filesystem::path> home() {
    if (auto path = absolute(std::getenv("HOME"))) return path;
    // A session started without HOME (a service, `env -i`) still has a home in the database.
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    return absolute(found->pw_dir);
}

std::optional<std::filesystem::path> baseDirectory(const char* variable, std::string_view belowHome) {
    if (auto path = absolute(std::getenv(variable))) return path;
    if (auto h = home()) return *h / belowHome;
    return std::nullopt;
}

std::error_code createPrivateDirectories(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    if (std::filesystem::is_directory(path, ec)) return {};
    // Outermost missing directory first; each one this call makes is 0700 whatever the umask.
    std::vector<std::filesystem::path> missing;
    for (auto p = path; !p.empty() && p != p.parent_path(); p = p.parent_path()) {
        std::error_code statError;
        auto type = std::filesystem::status(p, statError).type();
        if (type == std::filesystem::file_type::directory) break;
        if (type != std::filesystem::file_type::not_found) {
            // Something else is in the way, or the place cannot be looked at.
            return statError ? statError : std::make_error_code(std::errc::not_a_directory);
        }
        missing.push_back(p);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) == 0) {
            // A umask may have taken the owner's own bits away.
            ::chmod(it->c_str(), 0700);
        } else if (errno != EEXIST) {
            return {errno, std::generic_category()};
        }
    }
    if (!std::filesystem::is_directory(path, ec)) return ec ? ec : std::make_error_code(std::errc::not_a_directory);
    return {};
}

}  // namespace platform::xdg
