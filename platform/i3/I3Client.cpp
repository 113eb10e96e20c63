// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/i3/I3Client.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::i3 {

namespace {

// Moves framed messages over non-blocking Unix sockets and turns a failure on an open connection
// into a teardown and a timed reconnect. open() builds both sockets in locals and installs them
// only once the version and subscription replies are good; request() then uses one, while a socket
// notifier drives eventsReadable() on the other. Failures after that go to broken(), which closes
// both and schedules retry(); its success calls the connected listener, so that state missed in
// between can be read again. The connection counter tells which connection a deferred or running
// delivery belongs to.
std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// I3Socket ------------------------------------------------------------------------------------

std::unique_ptr<I3Socket> I3Socket::connect(const std::string& path, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating NUL, which the copy below includes: with the
    // 108 bytes Linux has here, 107 characters is the longest.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        error = "the socket path \"" + path + "\" is empty or too long";
        return nullptr;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = systemError("socket");
        return nullptr;
    }
    // A Unix socket connects at once or not at all; non-blocking only for the reads.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        error = "cannot connect to " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<I3Socket>(new I3Socket(fd));
}

I3Socket::~I3Socket() { ::close(fd_); }

// Loops because a non-blocking send may take only part of the message. After false, part of it may
// already be out, so the stream is no longer at a message boundary and the callers drop the
// connection.
bool I3Socket::send(std::uint32_t type, std::string_view payload, std::string& error) {
    auto bytes = encode(type, payload);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing after the window manager has gone would raise SIGPIPE and
        // by default end the program instead of returning an error.
        auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The send buffer is full: wait up to 2000 ms for room, counted afresh at each stall.
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(I3Client::kReplySeconds * 1000)) <= 0) {
                error = "the window manager takes no more requests";
                return false;
            }
            continue;
        }
        error = systemError("send");
        return false;
    }
    return true;
}

// Drains the socket into the reader until it would block, so one call may bring in several frames
// or only part of one. Frames are cut later, by next().
bool I3Socket::readAvailable(std::string& error) {
    char buffer[65536];
    while (true) {
        auto n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            reader.append(std::string_view(buffer, static_cast<std::size_t>(n)));
            if (reader.error()) {
                error = *reader.error();
                return false;
            }
            continue;
        }
        if (n == 0) {
            error = "the window manager closed the socket";
            return false;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        error = systemError("recv");
        return false;
    }
}

std::optional<Frame> I3Socket::receive(double seconds, std::string& error) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        if (auto frame = reader.next()) return frame;
        // next() returns nothing both for an unfinished frame and for a broken stream; only the
        // second is final, so it must be told apart before waiting.
        if (reader.error()) {
            error = *reader.error();
            return std::nullopt;
        }
        // The time left is measured on each pass, so interrupted polls and partial reads cannot
        // stretch the limit. Less than a whole millisecond counts as none.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            error = "no reply within " + std::to_string(static_cast<int>(seconds)) + " s";
            return std::nullopt;
        }
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            error = systemError("poll");
            return std::nullopt;
        }
        // Go round again, so that the deadline check above writes the timeout message.
        if (ready == 0) continue;
        if (!readAvailable(error)) return reader.next();  // a last whole frame before the close still counts
    }
}

// I3Client ------------------------------------------------------------------------------------

I3Client::I3Client(Options options, Listener listener) : options_(std::move(options)), listener_(std::move(listener)) {}

I3Client::~I3Client() {
    // The pending item captures this client and must not run after it is gone.
    if (retryItem_) retryItem_->cancel();
    close();
}

// Doubles from 0.25 s: attempts 0 to 5 give 0.25, 0.5, 1, 2, 4 and 8 s, and later ones stay at 8.
double I3Client::retryDelay(int attempt) {
    if (attempt < 0) attempt = 0;
    if (attempt > 16) return kLastRetrySeconds;
    return std::min(kLastRetrySeconds, kFirstRetrySeconds * std::ldexp(1.0, attempt));
}

bool I3Client::connect(std::string& error) {
    if (!open(error)) return false;
    if (listener_.connected) listener_.connected();
    // The listener may make requests, and one that fails closes the connection again, so success
    // is asked anew here. In that case broken() has already scheduled a retry if there is a queue.
    return isConnected();
}

bool I3Client::open(std::string& error) {
    auto path = options_.socketPath ? options_.socketPath() : std::nullopt;
    if (!path) {
        error = "no IPC socket is known (I3SOCK, SWAYSOCK and the root window's I3_SOCKET_PATH are unset)";
        return false;
    }
    auto commands = I3Socket::connect(*path, error);
    if (!commands) return false;
    auto eventsSocket = I3Socket::connect(*path, error);
    if (!eventsSocket) return false;

    // Who answers: and whether it answers at all.
    if (!commands->send(message::getVersion, {}, error)) return false;
    auto reply = commands->receive(kReplySeconds, error);
    if (!reply) return false;
    auto version = parseVersion(reply->payload);
    if (!version) {
        error = "its get_version reply " + version.error;
        return false;
    }
    // sway 1.7 has no output events and refuses a subscription that asks for them; there the
    // workspaces alone are followed (outputs then through the screens' changes).
    bool subscribed = false;
    for (const char* events : {R"(["workspace","output"])", R"(["workspace"])"}) {
        if (!eventsSocket->send(message::subscribe, events, error)) return false;
        auto reply = eventsSocket->receive(kReplySeconds, error);
        if (!reply) return false;
        if (reply->type != message::subscribe) {
            error = "it answered the subscription with a " + typeName(reply->type);
            return false;
        }
        auto ok = parseSubscribeReply(reply->payload);
        if (ok) {
            subscribed = true;
            outputEvents_ = std::string_view(events).find("output") != std::string_view::npos;
            break;
        }
        // Stays in place even if the narrower subscription then succeeds: the return value, not
        // this text, tells the caller how it went.
        error = "its subscribe reply " + ok.error;
    }
    if (!subscribed) return false;
    // Nothing can fail from here on, so a failed attempt never leaves only one of the two sockets
    // installed.
    commands_ = std::move(commands);
    events_ = std::move(eventsSocket);
    version_ = std::move(version.value);
    notifier_ = std::make_unique<QSocketNotifier>(events_->fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { eventsReadable(); });
    ++connections_;
    // Events that came with the subscription reply are read on the next turn of the loop.
    if (events_->reader.pending() > 0 && options_.queue) options_.queue->async([this, n = connections_] {
        // The notifier reports only bytes still in the socket, so events already in the reader
        // would otherwise wait for the next one to arrive. The number keeps this from acting on a
        // later connection.
        if (connections_ == n && events_) eventsReadable();
    });
    return true;
}

void I3Client::close() {
    // The notifier watches the events socket's descriptor, so it goes before that socket closes
    // it.
    notifier_.reset();
    commands_.reset();
    events_.reset();
}

void I3Client::broken(const std::string& what) {
    // Only the first failure of a connection is logged and schedules a retry; later reports about
    // the same one end here.
    if (!isConnected()) return;
    close();
    attempts_ = 0;
    if (options_.log)
        options_.log("i3 IPC: " + what + "; connecting again in " + std::to_string(retryDelay(0)).substr(0, 4) +
                     " s, then less often, until the window manager answers");
    scheduleRetry();
}

// Keeps at most one retry pending, replacing an earlier one. Without a queue nothing is scheduled.
void I3Client::scheduleRetry() {
    if (retryItem_) retryItem_->cancel();
    if (!options_.queue) return;
    retryItem_ = std::make_shared<WorkItem>([this] { retry(); });
    options_.queue->asyncAfter(retryDelay(attempts_), retryItem_);
}

void I3Client::retry() {
    retryItem_.reset();
    std::string error;
    if (!open(error)) {
        ++attempts_;
        scheduleRetry();
        return;
    }
    // attempts_ counts only the failures, so the successful attempt is added: two failures are
    // logged as "3 attempts".
    if (options_.log)
        options_.log("i3 IPC: connected again (" + (version_ ? version_->humanReadable : std::string()) + ") after " +
                     std::to_string(attempts_ + 1) + " attempt" + (attempts_ ? "s" : ""));
    attempts_ = 0;
    if (listener_.connected) listener_.connected();
}

// Blocks the caller while it waits for the reply. A timeout or a reply of the wrong type ends the
// connection, because replies are matched by order alone: a late one would be taken as the answer
// to the next request.
std::optional<std::string> I3Client::request(std::uint32_t type, std::string_view payload) {
    if (!commands_) return std::nullopt;
    std::string error;
    if (!commands_->send(type, payload, error)) {
        broken(typeName(type) + ": " + error);
        return std::nullopt;
    }
    auto reply = commands_->receive(kReplySeconds, error);
    if (!reply) {
        broken(typeName(type) + ": " + error);
        return std::nullopt;
    }
    if (reply->type != type) {
        broken(typeName(type) + " was answered with a " + typeName(reply->type));
        return std::nullopt;
    }
    return std::move(reply->payload);
}

bool I3Client::command(const std::string& text) {
    auto reply = request(message::runCommand, text);
    if (!reply) return false;
    auto results = parseCommandResults(*reply);
    if (!results) {
        unreadable(message::runCommand, results.error);
        return false;
    }
    // One text can hold several commands, each with its own result. A single refusal, or an empty
    // list of results, makes the whole call false, but the connection stays.
    bool ok = !results.value->empty();
    for (auto& r : *results.value)
        if (!r.success) {
            ok = false;
            if (options_.log) options_.log("i3 IPC: the window manager refused `" + text + "`: " + r.error);
        }
    return ok;
}

void I3Client::unreadable(std::uint32_t type, const std::string& why) { broken("the " + typeName(type) + " reply " + why); }

void I3Client::eventsReadable() {
    // A listener that leads back here must not start a second delivery inside the first, which
    // would hand over later events before the current one is finished.
    if (!events_ || delivering_) return;
    std::string error;
    bool open = events_->readAvailable(error);
    // Whatever whole frames came before a close or a broken frame are still delivered.
    delivering_ = true;
    auto generation = connections_;
    // The listener can break the connection through a failed request, so both the socket and the
    // connection number are checked again before each frame.
    while (events_ && connections_ == generation) {
        auto frame = events_->reader.next();
        if (!frame) break;
        if (!frame->isEvent()) continue;  // nothing is asked on this socket after the subscription
        auto parsed = parseEvent(frame->type, frame->payload);
        if (!parsed) {
            if (frame->type == event::workspace || frame->type == event::output) {
                // Cleared before the early return; left set, it would block event delivery on
                // every later connection. An unreadable workspace or output event means a lost
                // change, and reconnecting makes the listener read everything again.
                delivering_ = false;
                broken("a " + typeName(frame->type) + " " + parsed.error);
                return;
            }
            if (unknownEventsLogged_.insert(frame->type).second && options_.log)
                options_.log("i3 IPC: skipped an event this program did not ask for (" + typeName(frame->type) + ")");
            continue;
        }
        if (listener_.event) listener_.event(*parsed.value);
    }
    delivering_ = false;
    // Skipped if the listener already lost or replaced this connection, since the error belongs to
    // the old socket.
    if (!open && events_ && connections_ == generation) broken(error);
}

}  // namespace platform::i3
