#include "platform/qt/RuntimeDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::qt {

namespace {
// A real directory (not a link) that belongs to this user and that only this user can enter.
bool isPrivateDirectory(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}
// Why files cannot be made in the directory, or nothing when they can (tried, not guessed from
// the mode: a read-only file system or a path that is a file says no whoever asks).
std::optional<std::string> unusable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::string(std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return std::string("not a directory");
    std::string probe = path + "/.zonelet-probe-XXXXXX";
    std::vector<char> buffer(probe.begin(), probe.end());
    buffer.push_back('\0');
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) return std::string(std::strerror(errno));
    ::close(fd);
    ::unlink(buffer.data());
    return std::nullopt;
}
}  // namespace

RuntimeDirectory::RuntimeDirectory() {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        auto why = unusable(dir);
        if (!why) return;
        // Taken as missing: the private fallback below keeps the one-instance guard working.
        note_ = std::string("XDG_RUNTIME_DIR ") + dir + " cannot be used (" + *why + ")";
    }
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // One directory per user, kept between runs, so that processes that end abruptly leave
    // nothing behind. Used only when it is provably ours and private.
    auto shared = (base / ("zonelet-runtime-" + std::to_string(::getuid()))).string();
    if (::mkdir(shared.c_str(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateDirectory(shared)) {
            ::setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
            if (!note_.empty()) note_ += "; using " + shared + " instead";
            return;
        }
    }
    // Someone else holds that name: a fresh private directory for this process alone.
    std::string pattern = (base / "zonelet-runtime-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        // Qt falls back to its own default and says so.
        if (!note_.empty()) note_ += "; no private directory could be made either";
        return;
    }
    created_ = buffer.data();
    ::setenv("XDG_RUNTIME_DIR", created_.c_str(), 1);
    if (!note_.empty()) note_ += "; using " + created_ + " instead";
}

RuntimeDirectory::~RuntimeDirectory() {
    if (created_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(created_, ec);
}

}  // namespace platform::qt
