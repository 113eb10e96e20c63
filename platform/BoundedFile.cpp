/*
 * Reads a file through one descriptor, checking its type and size before taking in any bytes. The
 * size found only sets the first buffer; the loop then reads until end of file, so a file that
 * changes meanwhile is still bounded. Failures after the open go through `fail`, which closes the
 * descriptor.
 */
#include "platform/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

BoundedFile readBoundedFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    BoundedFile result;
    auto unreadable = [&](std::string problem) {
        result.state = BoundedFile::State::unreadable;
        result.problem = std::move(problem);
        // Drops what was already read, so a failure never hands back partial contents.
        result.bytes.clear();
        return result;
    };
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    // Non-blocking: a named pipe in the file's place must not stall start-up.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return result;  // no such file
        return unreadable(std::strerror(errno));
    }
    auto fail = [&](std::string problem) {
        ::close(fd);
        return unreadable(std::move(problem));
    };
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answers hold for the very file being
    // read even if the path is replaced.
    if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return fail(tooLarge);
    auto& bytes = result.bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    for (;;) {
        // The file may grow while it is read: read one byte past the limit to notice.
        if (got == bytes.size()) {
            if (bytes.size() > maxBytes) return fail(tooLarge);
            // With a limit of 1000, a 100-byte file fills its buffer, which grows to min(1001,
            // 4296) = 1001; the next read returns 0 and the string is cut back to 100.
            bytes.resize(std::min<std::uintmax_t>(maxBytes + 1, bytes.size() * 2 + 4096));
        }
        auto n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) return unreadable(tooLarge);
    bytes.resize(got);
    result.state = BoundedFile::State::read;
    return result;
}

}  // namespace platform
