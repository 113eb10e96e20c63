// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeI3.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <regex>

#include "platform/i3/I3Ipc.h"
#include "platform/i3/I3Replies.h"

namespace i3test {

using namespace platform::i3;

// Answers i3 IPC requests on a Unix socket from an in-memory list of workspaces. The thread in
// loop() accepts connections, cuts their bytes into frames and hands each to handle(), which
// replies from the list, from fixed text or with bytes a test has queued. A command goes on to
// perform(), which changes the list and sends events to the subscribed connections before the
// command's own reply leaves. Tests reach the same state from their own thread, so mutex_ guards
// it, and the helpers below loop() expect it to be held. The constructor starts the thread last
// because the thread reads what the lines before it set up.
FakeI3::FakeI3(std::string socketPath) : path_(std::move(socketPath)) {
    for (const char* n : {"1", "2"}) {
        workspaces_.emplace_back();
        workspaces_.back().name.assign(n);
        workspaces_.back().output.assign(*n == '1' ? "A" : "B");
    }
    focused_.assign("1");
    listen();
    thread_ = std::thread([this] { loop(); });
}

// The thread sees stop_ at the end of its turn, so the join takes about one 10 ms poll. The
// descriptors are closed after it, when no other thread can still be reading them.
FakeI3::~FakeI3() {
    stop_ = true;
    thread_.join();
    for (auto& c : clients_) ::close(c.fd);
    if (listener_ >= 0) ::close(listener_);
    ::unlink(path_.c_str());
}

// Does nothing while a listener is open, and can be called again after dropConnections(true). The
// path is unlinked first because bind() fails on a name that exists, even if nobody listens there.
void FakeI3::listen() {
    std::lock_guard lock(mutex_);
    if (listener_ >= 0) return;
    ::unlink(path_.c_str());
    // Non-blocking because loop() calls accept4() on every turn with mutex_ held: with no
    // connection waiting it has to return at once, or the other methods would hang on the lock.
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The struct starts zeroed and the copy stops one byte short, so the path keeps its
    // terminating zero.
    std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 8) != 0) {
        ::close(listener_);
        // -1 stands for "no listener": loop() then neither polls nor accepts, and a later listen()
        // tries again.
        listener_ = -1;
    }
}

void FakeI3::setKept(std::set<std::string> kept) {
    std::lock_guard lock(mutex_);
    kept_ = std::move(kept);
}

// Entries are used up in the order they were added, one per request of their type; two calls for
// one type spoil its next two replies.
void FakeI3::replaceNextReply(std::uint32_t type, std::string bytes) {
    std::lock_guard lock(mutex_);
    replacements_.emplace_back(type, std::move(bytes));
}

// The bytes go out as given, with no header added, so a caller can send several frames at once or
// a broken one.
void FakeI3::sendToSubscribers(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    for (auto& c : clients_)
        if (c.subscribed) (void)!::send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Closing and clearing happen under one lock, so loop() never calls recv() on a descriptor closed
// here.
void FakeI3::dropConnections(bool andListener) {
    std::lock_guard lock(mutex_);
    for (auto& c : clients_) ::close(c.fd);
    clients_.clear();
    if (andListener && listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
        ::unlink(path_.c_str());
    }
}

// Runs on the caller's thread, and the events are sent by the time it returns. The reply is
// dropped and commands_ is left alone, so commandsReceived() holds just what came over the socket.
void FakeI3::runCommand(const std::string& command) {
    std::lock_guard lock(mutex_);
    perform(command);
}

// Returns a copy made under the lock; the caller can walk it while the thread changes the
// original.
std::vector<FakeI3::Ws> FakeI3::workspaces() {
    std::lock_guard lock(mutex_);
    return workspaces_;
}

std::string FakeI3::focused() {
    std::lock_guard lock(mutex_);
    return focused_;
}

std::vector<std::string> FakeI3::commandsReceived() {
    std::lock_guard lock(mutex_);
    return commands_;
}

// Serves replies and events alike, since they share one framing. MSG_NOSIGNAL turns a send to a
// closed peer into an error instead of a SIGPIPE that would end the test program.
void FakeI3::sendFrame(int fd, std::uint32_t type, const std::string& payload) {
    auto bytes = encode(type, payload);
    (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// An empty `old` becomes JSON null. The caller holds mutex_, as clients_ is walked here.
void FakeI3::event(const std::string& change, const std::string& current, const std::string& old) {
    nlohmann::json e{{"change", change}, {"current", {{"name", current}}}, {"old", nullptr}};
    if (!old.empty()) e["old"] = {{"name", old}};
    for (auto& c : clients_)
        if (c.subscribed) sendFrame(c.fd, event::workspace, e.dump());
}

std::string FakeI3::workspacesJson() {
    nlohmann::json out = nlohmann::json::array();
    for (auto& w : workspaces_) {
        bool visible = w.name == focused_;
        // The other output shows its first workspace.
        if (!visible) {
            auto focusedOutput = std::find_if(workspaces_.begin(), workspaces_.end(),
                                              [&](const Ws& x) { return x.name == focused_; });
            auto first = std::find_if(workspaces_.begin(), workspaces_.end(),
                                      [&](const Ws& x) { return x.output == w.output; });
            // With 1 and 3 on A, 2 on B and 3 focused: 1 is hidden because A already shows 3,
            // while 2 is visible as the first workspace of B.
            visible = (focusedOutput == workspaces_.end() || focusedOutput->output != w.output) && first->name == w.name;
        }
        auto num = workspaceNumber(w.name);
        // Output A has a bar 20 pixels high at its top: its workspaces have the rest.
        auto rect = w.output == "A" ? nlohmann::json{{"x", 0}, {"y", 20}, {"width", 1000}, {"height", 780}}
                                    : nlohmann::json{{"x", 1000}, {"y", 0}, {"width", 800}, {"height", 600}};
        // A name without a number, such as "Mail", is reported with num -1.
        out.push_back({{"name", w.name}, {"num", num ? *num : -1}, {"output", w.output},
                       {"focused", w.name == focused_}, {"visible", visible}, {"rect", rect}});
    }
    return out.dump();
}

// Going from an unkept "1" to a new "3" sends init 3, focus 3 (old 1) and empty 1, in that order,
// and leaves "2", "3". Focusing the current workspace sends nothing.
void FakeI3::focus(const std::string& name) {
    if (name == focused_) return;
    // A copy, because focused_ is overwritten before the old name is last used.
    auto old = focused_;
    auto it = std::find_if(workspaces_.begin(), workspaces_.end(), [&](const Ws& w) { return w.name == name; });
    if (it == workspaces_.end()) {
        auto on = std::find_if(workspaces_.begin(), workspaces_.end(), [&](const Ws& w) { return w.name == old; });
        // A new workspace opens on the output that had the focus.
        workspaces_.push_back({name, on == workspaces_.end() ? "A" : on->output});
        std::sort(workspaces_.begin(), workspaces_.end(), [](const Ws& a, const Ws& b) {
            // Names without a number sort after the numbered ones.
            return workspaceNumber(a.name).value_or(1 << 30) < workspaceNumber(b.name).value_or(1 << 30);
        });
        event("init", name, "");
    }
    focused_ = name;
    event("focus", name, old);
    if (!kept_.count(old)) {
        std::erase_if(workspaces_, [&](const Ws& w) { return w.name == old; });
        event("empty", old, "");
    }
}

// Changes the list, sends the events and returns the JSON reply text. The whole command must match
// one of the two patterns; anything else gets a parse error and changes nothing.
std::string FakeI3::perform(const std::string& command) {
    static const std::regex number(R"(workspace number (\d+))");
    static const std::regex rename(R"re(rename workspace "((?:[^"\\]|\\.)*)" to "((?:[^"\\]|\\.)*)")re");
    auto unescape = [](std::string s) {
        std::string out;
        // A backslash is dropped and the character after it kept, so \" gives a plain quote; a
        // backslash at the very end stays.
        for (std::size_t i = 0; i < s.size(); ++i) out.push_back(s[i] == '\\' && i + 1 < s.size() ? s[++i] : s[i]);
        return out;
    };
    std::smatch m;
    if (std::regex_match(command, m, number)) {
        auto n = m[1].str();
        // Compared by number, so "workspace number 3" finds "3:Mail". If no workspace has that
        // number, the new one is called plain "3".
        auto it = std::find_if(workspaces_.begin(), workspaces_.end(),
                               [&](const Ws& w) { return workspaceNumber(w.name) == std::stoi(n); });
        focus(it == workspaces_.end() ? n : it->name);
        return R"([{"success":true}])";
    }
    if (std::regex_match(command, m, rename)) {
        auto from = unescape(m[1]), to = unescape(m[2]);
        auto it = std::find_if(workspaces_.begin(), workspaces_.end(), [&](const Ws& w) { return w.name == from; });
        // Renaming a workspace to its present name counts as taken too: it is refused and sends no
        // event.
        bool taken = std::any_of(workspaces_.begin(), workspaces_.end(), [&](const Ws& w) { return w.name == to; });
        if (it == workspaces_.end() || taken) return R"([{"success":false,"error":"no such workspace"}])";
        it->name = to;
        // focused_ and kept_ refer to workspaces by name, so both must follow the rename or they
        // would point at a workspace that no longer exists.
        if (focused_ == from) focused_ = to;
        if (kept_.erase(from)) kept_.insert(to);
        event("rename", to, "");
        return R"([{"success":true}])";
    }
    return R"([{"success":false,"parse_error":true,"error":"unknown command"}])";
}

// A queued replacement wins over the normal answer and the request has no other effect: a replaced
// command is neither recorded nor run.
void FakeI3::handle(int fd, std::uint32_t type, const std::string& payload) {
    for (auto it = replacements_.begin(); it != replacements_.end(); ++it)
        if (it->first == type) {
            // Copied out before erase() destroys the entry. The return below matters as well,
            // since `it` is invalid from there on.
            auto bytes = it->second;
            replacements_.erase(it);
            (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            return;
        }
    switch (type) {
        case message::getVersion:
            return sendFrame(fd, type, R"j({"human_readable": "4.22 (fake)", "major": 4, "minor": 22})j");
        case message::subscribe:
            if (refuseOutputEvents_ && payload.find("output") != std::string::npos)
                return sendFrame(fd, type, R"({"success": false})");
            // A connection that subscribes to anything accepted here gets the workspace events
            // from then on, whatever its list named.
            for (auto& c : clients_)
                if (c.fd == fd) c.subscribed = true;
            return sendFrame(fd, type, R"({"success": true})");
        case message::getOutputs:
            return sendFrame(fd, type,
                             R"([{"name": "A", "active": true, "primary": true, "rect": {"x": 0, "y": 0, "width": 1000, "height": 800}},
                                 {"name": "B", "active": true, "rect": {"x": 1000, "y": 0, "width": 800, "height": 600}}])");
        case message::getWorkspaces:
            return sendFrame(fd, type, workspacesJson());
        case message::getTree:
            // Fixed text that does not follow workspaces_: commands never change the tree, and its
            // workspace 7 is absent from the workspace list.
            return sendFrame(fd, type, R"({"type": "root", "nodes": [{"type": "output", "name": "A", "nodes": [
                {"type": "workspace", "name": "1", "nodes": [{"id": 31, "window": 5, "name": "mail", "focused": false,
                  "window_properties": {"class": "Mailer"}, "rect": {"x": 0, "y": 0, "width": 500, "height": 800}},
                  {"id": 32, "app_id": "term", "name": "shell", "focused": true, "rect": {"x": 500, "y": 0, "width": 500, "height": 800}}]},
                {"type": "workspace", "name": "7", "nodes": [{"id": 33, "app_id": "notes", "name": "todo",
                  "rect": {"x": 0, "y": 0, "width": 1000, "height": 800}}]}]}]})");
        case message::runCommand:
            // Recorded before it runs, so refused commands are listed too.
            commands_.push_back(payload);
            return sendFrame(fd, type, perform(payload));
        default:
            return sendFrame(fd, type, R"({"success": false})");
    }
}

void FakeI3::loop() {
    while (!stop_) {
        // Built anew each turn, since tests can close connections or the listener between turns.
        std::vector<pollfd> fds;
        {
            // Released before poll(), so that other threads get their turn while this one sleeps.
            // The poll results are not read: every descriptor is simply tried without blocking.
            std::lock_guard lock(mutex_);
            if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
            for (auto& c : clients_) fds.push_back({c.fd, POLLIN, 0});
        }
        ::poll(fds.data(), fds.size(), 10);
        std::lock_guard lock(mutex_);
        if (listener_ >= 0) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                clients_.push_back({fd, {}, false});
                ++accepted_;
            }
        }
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            auto& c = clients_[i];
            char buffer[4096];
            auto n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) {
                ::close(c.fd);
                // The next client moves into the freed place, so the index steps back to meet it.
                // At 0 it wraps round and ++i brings it to 0 again, which is well defined for an
                // unsigned type.
                clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i--));
                continue;
            }
            if (n > 0) c.buffer.append(buffer, static_cast<std::size_t>(n));
            // One recv() may bring half a frame or several, so whole ones are taken until too
            // little is left. "workspace number 3" is 18 bytes and, with the 14-byte header,
            // leaves the buffer as 32.
            while (c.buffer.size() >= kHeaderSize) {
                std::uint32_t length, type;
                // The length follows the six bytes "i3-ipc", and the type follows the length.
                // memcpy is used because neither need be aligned in the buffer.
                std::memcpy(&length, c.buffer.data() + 6, 4);
                std::memcpy(&type, c.buffer.data() + 10, 4);
                if (c.buffer.size() < kHeaderSize + length) break;
                auto payload = c.buffer.substr(kHeaderSize, length);
                c.buffer.erase(0, kHeaderSize + length);
                int fd = c.fd;
                handle(fd, type, payload);  // may add events for others; `c` stays valid (no push_back)
            }
        }
    }
}

}  // namespace i3test
