// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's two connections to the window manager's IPC socket: one for requests, answered
// in turn (the window manager answers at once, so a request waits for its reply, up to a
// limit), and one subscribed to the workspace and output events, read on the main loop when
// the socket has bytes (a socket notifier, never a poll).
//
// Anything wrong on either (the socket closes, a reply is not JSON or too large, the stream
// loses its framing, a reply does not come) is one log line; both connections go and are made
// again after a backoff that doubles from kFirstRetrySeconds up to kLastRetrySeconds, on the
// main queue, until the window manager answers again (as after `i3 restart`). An unknown event
// is logged once per type and skipped.

#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/MainQueue.h"
#include "platform/i3/I3Ipc.h"
#include "platform/i3/I3Replies.h"

namespace platform::i3 {

// One blocking Unix-socket connection, framed.
class I3Socket {
public:
    static std::unique_ptr<I3Socket> connect(const std::string& path, std::string& error);
    ~I3Socket();
    I3Socket(const I3Socket&) = delete;
    I3Socket& operator=(const I3Socket&) = delete;

    int fd() const { return fd_; }
    bool send(std::uint32_t type, std::string_view payload, std::string& error);
    // Waits up to `seconds` for one whole frame.
    std::optional<Frame> receive(double seconds, std::string& error);
    // Reads what is there without waiting; false once the peer closed or the stream broke.
    bool readAvailable(std::string& error);
    FrameReader reader;

private:
    explicit I3Socket(int fd) : fd_(fd) {}
    int fd_;
};

class I3Client {
public:
    static constexpr double kFirstRetrySeconds = 0.25;
    static constexpr double kLastRetrySeconds = 8.0;
    static constexpr double kReplySeconds = 2.0;

    struct Options {
        MainQueue* queue = nullptr;
        // Where the socket is; asked again before every connection (none: nowhere yet).
        std::function<std::optional<std::string>()> socketPath;
        std::function<void(const std::string&)> log;
    };
    struct Listener {
        // After every connection made (the first one too): read everything again.
        std::function<void()> connected;
        std::function<void(const Event&)> event;
    };

    I3Client(Options options, Listener listener = {});
    void setListener(Listener listener) { listener_ = std::move(listener); }
    // The queue the retries wait on (none yet: a broken connection waits for one) and the log.
    void setQueue(MainQueue& queue) { options_.queue = &queue; }
    void setLog(std::function<void(const std::string&)> log) { options_.log = std::move(log); }
    ~I3Client();
    I3Client(const I3Client&) = delete;
    I3Client& operator=(const I3Client&) = delete;

    // The first connection, made now; false (and why) when there is no window manager to ask.
    // After a failure here nothing retries.
    bool connect(std::string& error);
    bool isConnected() const { return commands_ != nullptr; }
    const std::optional<Version>& version() const { return version_; }
    // Whether the window manager sends output events (sway 1.7 does not).
    bool hasOutputEvents() const { return outputEvents_; }

    // A request and its reply's payload; none when not connected or the connection broke (then
    // logged and retried later).
    std::optional<std::string> request(std::uint32_t type, std::string_view payload = {});
    // Commands; false when the window manager refused one (logged) or could not be asked.
    bool command(const std::string& text);
    // A reply that the caller could not read: the connection is given up and made again.
    void unreadable(std::uint32_t type, const std::string& why);

    // The delay before the n-th attempt (0-based) to connect again.
    static double retryDelay(int attempt);
    int reconnectAttempts() const { return attempts_; }
    int connectionsMade() const { return connections_; }

private:
    bool open(std::string& error);
    void close();
    void broken(const std::string& what);
    void scheduleRetry();
    void retry();
    void eventsReadable();

    Options options_;
    Listener listener_;
    std::unique_ptr<I3Socket> commands_;
    std::unique_ptr<I3Socket> events_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<Version> version_;
    std::shared_ptr<WorkItem> retryItem_;
    std::set<std::uint32_t> unknownEventsLogged_;
    int attempts_ = 0;
    int connections_ = 0;
    bool delivering_ = false;
    bool outputEvents_ = false;
};

}  // namespace platform::i3
