// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/InstanceClient.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/qt/SingleInstance.h"

namespace platform::qt {

namespace {

// Carries one request to a running instance over a Unix socket and hands the answer lines to a
// callback. exchange retries connectTo until it connects, the lock proves free or the connect
// deadline passes; then it sends with writeAll and cuts the received chunks into lines. ready
// bounds each wait up to the first complete line, after which reading waits without limit.
// Descriptor closes the connected socket on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Connected, or -1 with errno set.
int connectTo(const QByteArray& path) {
    sockaddr_un address{};
    // The `>=` keeps one byte of the zeroed array free for the terminating zero.
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close may overwrite errno, so connect's error is kept across it.
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Waits for the descriptor to be ready for `events`; false at the deadline (-1: none).
bool ready(int fd, short events, int milliseconds) {
    pollfd p{fd, events, 0};
    for (;;) {
        int n = ::poll(&p, 1, milliseconds);
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return true;  // the read or write says what is wrong
    }
}

bool writeAll(int fd, std::string_view bytes, const QDeadlineTimer& deadline) {
    while (!bytes.empty()) {
        // The time left is taken anew each round, so a request sent in several pieces still has
        // one deadline in total.
        if (!ready(fd, POLLOUT, static_cast<int>(deadline.remainingTime()))) return false;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

InstanceClient::Outcome InstanceClient::exchange(const QString& socketPath, const QString& lockPath,
                                                 std::string_view request,
                                                 const std::function<bool(std::string_view)>& onLine,
                                                 Options options) {
    const QByteArray path = socketPath.toLocal8Bit();
    QDeadlineTimer connectDeadline(options.connectMilliseconds);
    int fd = -1;
    for (;;) {
        fd = connectTo(path);
        if (fd >= 0) break;
        // Nobody holds the lock: no instance, and none is starting. The socket file of one that
        // died is no instance either.
        if (!SingleInstance::isHeld(lockPath)) return Outcome::noInstance;
        // One holds the lock and is not listening yet.
        if (connectDeadline.hasExpired()) return Outcome::noAnswer;
        // The deadline is checked after an attempt, so even a limit of 0 tries once; 5000 ms
        // allows about 100 tries.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Descriptor socket(fd);
    // Sending the request and waiting for the first line share this one limit.
    QDeadlineTimer answerDeadline(options.firstAnswerMilliseconds);
    std::string line(request);
    line += '\n';
    if (!writeAll(fd, line, answerDeadline)) return Outcome::noAnswer;

    std::string buffer;
    bool answered = false;
    char chunk[8192];
    for (;;) {
        int wait = answered ? -1 : static_cast<int>(answerDeadline.remainingTime());
        if (!answered && answerDeadline.hasExpired()) return Outcome::noAnswer;
        if (!ready(fd, POLLIN, wait)) return Outcome::noAnswer;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        // After a first line, a receive error counts as the end just as a close does.
        if (n <= 0) return answered ? Outcome::ended : Outcome::noAnswer;
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t start = 0;
        // For "ab\ncd", onLine gets "ab", start becomes 3 and "cd" stays for the next chunk to
        // complete.
        for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
            if (end - start > options.maxLineBytes) return Outcome::tooLarge;
            answered = true;
            // The view points into `buffer` and holds only during the call, as the erase below
            // moves the bytes.
            if (!onLine(std::string_view(buffer).substr(start, end - start))) return Outcome::ended;
        }
        buffer.erase(0, start);
        // Checks the unfinished line too, so input without a line feed cannot grow the buffer
        // endlessly.
        if (buffer.size() > options.maxLineBytes) return Outcome::tooLarge;
    }
}

}  // namespace platform::qt
