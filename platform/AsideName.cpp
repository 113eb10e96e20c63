/*
 * Probes candidate names in turn without creating anything, so the name is free only at the moment
 * of the check.
 */
#include "platform/AsideName.h"

#include <string>

namespace platform {

namespace {
constexpr int kMaxAsideNames = 1000;
}

std::optional<std::filesystem::path> asideName(const std::filesystem::path& path, std::error_code& ec) {
    auto aside = path;
    aside += ".unreadable";
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        auto type = std::filesystem::symlink_status(aside, ec).type();
        // Tested before `ec`, which may be set for a missing file too.
        if (type == std::filesystem::file_type::not_found) {
            ec.clear();
            return aside;
        }
        if (ec) return std::nullopt;
        // Restarts from `path` so that suffixes do not pile up.
        aside = path;
        aside += ".unreadable-" + std::to_string(n);
    }
    ec = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

}  // namespace platform
