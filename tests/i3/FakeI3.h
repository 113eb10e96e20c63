// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small window manager speaking the i3 IPC on a socket in a temporary folder, on a thread of
// its own: outputs, workspaces that vanish when left empty, `workspace number N`, `rename
// workspace "A" to "B"`, the workspace events; and the faults a real one may show (a reply
// that is not JSON, a frame too large, an unknown event, every connection dropped, no socket).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace i3test {

class FakeI3 {
public:
    struct Ws {
        std::string name;
        std::string output;
    };

    explicit FakeI3(std::string socketPath);
    ~FakeI3();
    const std::string& socketPath() const { return path_; }

    // Two outputs, A (0,0 1000x800, a bar along its top leaves its workspaces 0,20 1000x780) and
    // B (1000,0 800x600), workspace 1 on A focused, 2 on B.
    // Workspaces named in `kept` hold a window and stay when left.
    void setKept(std::set<std::string> kept);
    // The next reply to a request of this type is these bytes instead (framed by the caller).
    void replaceNextReply(std::uint32_t type, std::string bytes);
    // Raw bytes to every subscribed connection.
    void sendToSubscribers(const std::string& bytes);
    // Closes every connection; with `andListener`, the socket too, until listen() again (a
    // restart).
    void dropConnections(bool andListener = false);
    void listen();
    // Refuses a subscription to output events, as sway 1.7 does.
    void refuseOutputEvents() { refuseOutputEvents_ = true; }

    // The window manager's own doing, as another program's command would be.
    void runCommand(const std::string& command);

    std::vector<Ws> workspaces();
    std::string focused();
    std::vector<std::string> commandsReceived();
    int connectionsAccepted() const { return accepted_.load(); }

private:
    void loop();
    void handle(int fd, std::uint32_t type, const std::string& payload);
    std::string workspacesJson();
    std::string perform(const std::string& command);
    void focus(const std::string& name);
    void event(const std::string& change, const std::string& current, const std::string& old);
    void sendFrame(int fd, std::uint32_t type, const std::string& payload);

    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::recursive_mutex mutex_;
    int listener_ = -1;
    struct Client {
        int fd;
        std::string buffer;
        bool subscribed = false;
    };
    std::vector<Client> clients_;
    std::vector<Ws> workspaces_;
    std::string focused_;
    std::set<std::string> kept_;
    std::vector<std::pair<std::uint32_t, std::string>> replacements_;
    std::vector<std::string> commands_;
    bool dropRequested_ = false;
    bool closeListener_ = false;
    std::atomic<bool> refuseOutputEvents_{false};
};

}  // namespace i3test
