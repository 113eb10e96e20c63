// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running instance's side of `zonelet COMMAND`: takes a request line from a connection,
// checks it, does what it asks on the main thread (as the menu, the hot corner or the
// preferences would) and answers through the connection. `current --follow` connections stay,
// and get the current desktop again at every change, driven by the registry's notifications.

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ControlProtocol.h"
#include "InstanceCommand.h"
#include "platform/InstanceChannel.h"
#include "platform/NotificationCenter.h"

namespace zonelet {

class AppDelegate;
struct SpaceInfo;

class CommandServer {
public:
    // Followers at once; one more is refused.
    static constexpr std::size_t maxFollowers = 64;

    // `delegate` is the launched program (its hot corner and menu bar); commands that need it
    // are refused while it is not there.
    explicit CommandServer(std::weak_ptr<AppDelegate> delegate);
    ~CommandServer();
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    // One request line (without its line feed) from `channel`; `tooLarge` when the line went past
    // the bound and is not there.
    void receive(std::string_view line, bool tooLarge, const std::shared_ptr<platform::InstanceChannel>& channel);

    // The stable JSON of a desktop (number from 1 over every display), and of the list.
    static nlohmann::json desktopJSON(const SpaceInfo& space, int number);
    static nlohmann::json currentJSON();
    static nlohmann::json listJSON();

    std::size_t followerCount() const { return followers_.size(); }

private:
    control::Answer perform(const InstanceCommand& command, const std::shared_ptr<platform::InstanceChannel>& channel,
                            bool& keepOpen);
    void refuse(const control::Refusal& refusal, platform::InstanceChannel& channel);
    void publishCurrent();

    std::weak_ptr<AppDelegate> delegate_;
    std::vector<std::shared_ptr<platform::InstanceChannel>> followers_;
    std::string lastCurrent_;
    std::set<control::Fault> logged_;
    std::vector<platform::Observation> observations_;
};

}  // namespace zonelet
