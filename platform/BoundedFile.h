#pragma once
// A file read whole without trusting it: the settings and the program's other small files,
// which another program, a dotfiles setup or a full disk may have left in any state.

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

struct BoundedFile {
    enum class State { missing, read, unreadable };
    State state = State::missing;
    std::string bytes;    // when read
    std::string problem;  // when unreadable: why, in words for the log
};

// Reads `path` when it is a regular file of at most `maxBytes`. A missing file (or a missing
// folder on the way) is `missing`; a named pipe, a device or a folder in its place, a file
// past the bound (also one that grows past it while it is read) and any error of the system
// are `unreadable`. Never blocks on a pipe and never holds more than the bound and a byte.
BoundedFile readBoundedFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

}  // namespace platform
