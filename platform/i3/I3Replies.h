// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The i3 IPC's JSON answers and events as plain records. Each reader takes the payload as it
// came and either gives the record or says, in a phrase fit for a log line, what was wrong;
// fields the program does not need may be missing or of any kind.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::i3 {

template <class T>
struct Parsed {
    std::optional<T> value;
    std::string error;  // set when there is no value
    explicit operator bool() const { return value.has_value(); }
};

// Rectangles as the window manager gives them: pixels, origin at the top-left of the whole
// screen area, y down.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct Workspace {
    std::optional<int> num;  // none for a workspace whose name does not start with a number
    std::string name;
    std::string output;
    bool focused = false;
    bool visible = false;
    PixelRect rect;
    bool operator==(const Workspace&) const = default;
};

struct Output {
    std::string name;
    bool active = false;
    bool primary = false;
    PixelRect rect;
    std::optional<std::string> currentWorkspace;
    bool operator==(const Output&) const = default;
};

// A window of get_tree: a container with a client (an X window or a Wayland surface).
struct TreeWindow {
    std::int64_t id = 0;
    std::string title;
    std::string application;  // the X class, else the Wayland app_id
    std::string workspace;    // the name of the workspace it is on
    PixelRect rect;
    bool focused = false;
    bool operator==(const TreeWindow&) const = default;
};

struct CommandResult {
    bool success = false;
    std::string error;
    bool operator==(const CommandResult&) const = default;
};

struct Version {
    std::string humanReadable;
    int major = 0;
    int minor = 0;
    bool sway = false;
};

// The events this program subscribes to. `change` is the event's word ("focus", "init",
// "empty", "rename", "move", "reload", "urgent" for workspaces; "unspecified" for outputs).
struct WorkspaceEvent {
    std::string change;
    std::optional<std::string> current;  // the workspace's name, when the event has one
};
struct OutputEvent {
    std::string change;
};
using Event = std::variant<WorkspaceEvent, OutputEvent>;

Parsed<std::vector<Workspace>> parseWorkspaces(std::string_view payload);
Parsed<std::vector<Output>> parseOutputs(std::string_view payload);
Parsed<std::vector<TreeWindow>> parseTree(std::string_view payload);
Parsed<std::vector<CommandResult>> parseCommandResults(std::string_view payload);
Parsed<Version> parseVersion(std::string_view payload);
// The subscribe reply: {"success": true} is a subscription, anything else is none.
Parsed<bool> parseSubscribeReply(std::string_view payload);
// An event frame's payload, by its type; an event type this program did not ask for is an
// error that names it.
Parsed<Event> parseEvent(std::uint32_t type, std::string_view payload);

// The leading number of a workspace name as the window manager reads it: "3:Web", "3" and
// "3x" are 3; "Web" and "-1" have none.
std::optional<int> workspaceNumber(std::string_view name);
// The part of "3:Web" after the number and its colon ("Web"); "" for "3"; the whole name for
// a workspace without a number.
std::string nameAfterNumber(std::string_view name);
// The name a workspace is given for a chosen name: "3:Web", or "3" for no name.
std::string numberedName(int num, std::string_view chosen);
// A string as a double-quoted argument of an i3 command.
std::string quotedArgument(std::string_view text);

}  // namespace platform::i3
