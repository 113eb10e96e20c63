#pragma once
// Where a file the program cannot use goes, so that the user keeps it: beside it, never over
// one kept there earlier.

#include <filesystem>
#include <optional>
#include <system_error>

namespace platform {

// The first free name of <path>.unreadable, <path>.unreadable-1, -2, ... Only a name that
// provably does not exist is free; any other answer (a folder that cannot be searched, a name
// too long) ends the search without a name, as do a thousand names all taken; `ec` says why.
std::optional<std::filesystem::path> asideName(const std::filesystem::path& path, std::error_code& ec);

}  // namespace platform
