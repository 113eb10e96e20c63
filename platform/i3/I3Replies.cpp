// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/i3/I3Replies.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/i3/I3Ipc.h"

namespace platform::i3 {

namespace {

using nlohmann::json;

// The tree is walked with a stack of our own; a deeper tree than this is not a real one.
constexpr std::size_t kMaxTreeDepth = 128;

// The result a reader gives when it can't use a payload: the value stays empty, so the Parsed
// tests false. The phrases have no subject of their own ("is not JSON", "has no change"), and a
// new one should be worded the same way.
template <class T>
Parsed<T> failed(std::string why) {
    return {std::nullopt, std::move(why)};
}

// Parsing runs with exceptions turned off, so an empty or cut-off payload comes back as a
// discarded value and ends as none with `error` set. The readers therefore need no try block. On
// success `error` is left as it was.
std::optional<json> document(std::string_view payload, std::string& error) {
    auto doc = json::parse(payload.begin(), payload.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "is not JSON";
        return std::nullopt;
    }
    return doc;
}

// A missing key and a value of another kind both give "". A reader that must tell those from a
// real empty string looks the key up itself, as is done for a workspace's or output's "name".
std::string text(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts: a missing key, null, 1 or "true" all read as false.
bool flag(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A number written with a fraction, even 3.0, is not an integer to the JSON library and gives
// none, just like null or a missing key.
std::optional<std::int64_t> integer(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

// The limits are applied before the cast, so 3000000000 becomes 2147483647 and not some wrapped
// negative number. A missing value becomes 0.
int clampedInt(const json& object, const char* key) {
    auto v = integer(object, key).value_or(0);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Without a "rect" object all four numbers are 0; usableAreas leaves such an empty rectangle out.
PixelRect rectOf(const json& object) {
    auto it = object.find("rect");
    if (it == object.end() || !it->is_object()) return {};
    return {clampedInt(*it, "x"), clampedInt(*it, "y"), clampedInt(*it, "width"), clampedInt(*it, "height")};
}

}  // namespace

// from_chars stops at the first character that is not a digit, so "3:Web" gives 3. It accepts a
// minus sign but skips no spaces: "-1" is read and then refused by the n < 0 test, " 3" gives
// none, and so does "3000000000", which does not fit an int.
std::optional<int> workspaceNumber(std::string_view name) {
    int n = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (ec != std::errc() || end == name.data() || n < 0) return std::nullopt;
    return n;
}

std::string nameAfterNumber(std::string_view name) {
    if (!workspaceNumber(name)) return std::string(name);
    // The digits are counted in the text itself because the number alone does not tell their
    // length: "03:Web" is 3 but has two digits to skip.
    auto digits = name.find_first_not_of("0123456789");
    if (digits == std::string_view::npos) return {};
    auto rest = name.substr(digits);
    // One colon is taken off and nothing else, so "2: Mail" gives " Mail" with its space and "3x"
    // gives "x".
    if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    return std::string(rest);
}

// nameAfterNumber undoes this: 3 and "Web" make "3:Web", which gives "Web" again. A change to the
// separator has to be made in both.
std::string numberedName(int num, std::string_view chosen) {
    auto out = std::to_string(num);
    if (!chosen.empty()) out += ":" + std::string(chosen);
    return out;
}

std::string quotedArgument(std::string_view text) {
    std::string out = "\"";
    // The cast to unsigned char below matters where char is signed: the bytes of a UTF-8 letter
    // would be negative there, fall under 0x20 and turn into spaces.
    for (char c : text) {
        // A line break or other control character would end or split the command.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            out.push_back(' ');
            continue;
        }
        // A quote would otherwise end the argument early, and a backslash would escape what
        // follows it: a"b goes out as "a\"b".
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// One bad entry refuses the whole list, so I3WindowServer::refresh keeps the layout it has and
// does not build one that lacks a workspace.
Parsed<std::vector<Workspace>> parseWorkspaces(std::string_view payload) {
    std::string error;
    auto doc = document(payload, error);
    if (!doc) return failed<std::vector<Workspace>>(error);
    if (!doc->is_array()) return failed<std::vector<Workspace>>("is not a list of workspaces");
    std::vector<Workspace> out;
    for (auto& w : *doc) {
        if (!w.is_object()) return failed<std::vector<Workspace>>("lists a workspace that is not an object");
        auto name = w.find("name");
        if (name == w.end() || !name->is_string())
            return failed<std::vector<Workspace>>("lists a workspace without a name");
        // How the number below is chosen: 3 is taken as it is; -1 is an integer out of range, so
        // neither branch runs and num stays none whatever the name says; a missing or null "num"
        // leaves it to the name, where "3:Web" gives 3.
        Workspace ws;
        ws.name = name->get<std::string>();
        // "num" is -1 for a workspace without a number; an absent one is read from the name.
        if (auto num = integer(w, "num"); num && *num >= 0 && *num <= std::numeric_limits<int>::max())
            ws.num = static_cast<int>(*num);
        else if (!num)
            ws.num = workspaceNumber(ws.name);
        ws.output = text(w, "output");
        ws.focused = flag(w, "focused");
        ws.visible = flag(w, "visible");
        ws.rect = rectOf(w);
        out.push_back(std::move(ws));
    }
    return {std::move(out), {}};
}

Parsed<std::vector<Output>> parseOutputs(std::string_view payload) {
    std::string error;
    auto doc = document(payload, error);
    if (!doc) return failed<std::vector<Output>>(error);
    if (!doc->is_array()) return failed<std::vector<Output>>("is not a list of outputs");
    std::vector<Output> out;
    for (auto& o : *doc) {
        if (!o.is_object()) return failed<std::vector<Output>>("lists an output that is not an object");
        auto name = o.find("name");
        if (name == o.end() || !name->is_string()) return failed<std::vector<Output>>("lists an output without a name");
        Output output;
        output.name = name->get<std::string>();
        output.active = flag(o, "active");
        output.primary = flag(o, "primary");
        output.rect = rectOf(o);
        // A null here leaves currentWorkspace empty and is no error.
        if (auto current = o.find("current_workspace"); current != o.end() && current->is_string())
            output.currentWorkspace = current->get<std::string>();
        out.push_back(std::move(output));
    }
    return {std::move(out), {}};
}

Parsed<std::vector<TreeWindow>> parseTree(std::string_view payload) {
    std::string error;
    auto doc = document(payload, error);
    if (!doc) return failed<std::vector<TreeWindow>>(error);
    if (!doc->is_object()) return failed<std::vector<TreeWindow>>("is not a tree");
    std::vector<TreeWindow> out;
    // A node still to be visited. `node` points into `doc`, which must stay alive and unchanged
    // until the walk ends. `workspace` is the nearest workspace above the node; each step carries
    // its own copy, so one branch can't change the name another sees.
    struct Step {
        const json* node;
        std::string workspace;
        std::size_t depth;
    };
    std::vector<Step> stack{{&*doc, {}, 0}};
    while (!stack.empty()) {
        // The step is moved into variables of its own before pop_back destroys it; the push_back
        // calls further down may also move the stack's storage.
        auto [node, workspace, depth] = std::move(stack.back());
        stack.pop_back();
        if (!node->is_object()) continue;
        // The root has depth 0, so depth 128 is still read. A node at 129 fails the whole reply,
        // not just its branch.
        if (depth > kMaxTreeDepth) return failed<std::vector<TreeWindow>>("is nested too deeply");
        // From here on the name holds for this node and all that is pushed below it. A window with
        // no workspace above it keeps "".
        if (text(*node, "type") == "workspace") workspace = text(*node, "name");
        // A client container: an X window ("window" is its id) or a Wayland surface (sway's
        // "app_id" or "shell").
        auto window = integer(*node, "window");
        // A container that only groups others has a null "window" and no "app_id", so it gives no
        // record, but its children are still walked. The null test is there for X windows under
        // sway, whose "app_id" is null.
        bool wayland = node->contains("app_id") && !node->at("app_id").is_null();
        if ((window && *window != 0) || wayland) {
            TreeWindow w;
            w.id = integer(*node, "id").value_or(0);
            w.title = text(*node, "name");
            if (auto props = node->find("window_properties"); props != node->end() && props->is_object())
                w.application = text(*props, "class");
            if (w.application.empty()) w.application = text(*node, "app_id");
            w.workspace = workspace;
            w.rect = rectOf(*node);
            w.focused = flag(*node, "focused");
            out.push_back(std::move(w));
        }
        // Children in reverse, so that they come off the stack in the tree's order.
        for (const char* key : {"floating_nodes", "nodes"}) {
            auto children = node->find(key);
            if (children == node->end() || !children->is_array()) continue;
            // Floating nodes are pushed first and so come off last: with tiled A and B and
            // floating F the pushes are F, B, A and the windows are read as A, B, F.
            for (auto it = children->rbegin(); it != children->rend(); ++it) stack.push_back({&*it, workspace, depth + 1});
        }
    }
    return {std::move(out), {}};
}

Parsed<std::vector<CommandResult>> parseCommandResults(std::string_view payload) {
    std::string error;
    auto doc = document(payload, error);
    if (!doc) return failed<std::vector<CommandResult>>(error);
    if (!doc->is_array()) return failed<std::vector<CommandResult>>("is not a list of command results");
    std::vector<CommandResult> out;
    for (auto& r : *doc) {
        if (!r.is_object()) return failed<std::vector<CommandResult>>("lists a result that is not an object");
        // A result without "success" counts as a failed command. An empty list is a valid reply
        // with no results.
        out.push_back({flag(r, "success"), text(r, "error")});
    }
    return {std::move(out), {}};
}

Parsed<Version> parseVersion(std::string_view payload) {
    std::string error;
    auto doc = document(payload, error);
    if (!doc) return failed<Version>(error);
    if (!doc->is_object()) return failed<Version>("is not a version");
    Version v;
    v.humanReadable = text(*doc, "human_readable");
    v.major = clampedInt(*doc, "major");
    v.minor = clampedInt(*doc, "minor");
    // The readable text is searched too, for a reply that has no "variant".
    v.sway = text(*doc, "variant") == "sway" || v.humanReadable.find("sway") != std::string::npos;
    return {std::move(v), {}};
}

Parsed<bool> parseSubscribeReply(std::string_view payload) {
    std::string error;
    auto doc = document(payload, error);
    if (!doc) return failed<bool>(error);
    if (!doc->is_object()) return failed<bool>("is not a subscription reply");
    // A missing "success" is a refusal as well, since flag reads it as false.
    if (!flag(*doc, "success")) return failed<bool>("refuses the subscription");
    return {true, {}};
}

Parsed<Event> parseEvent(std::uint32_t type, std::string_view payload) {
    // The type is tested before the payload is parsed, so an unknown event is reported by its type
    // even when its payload is unreadable.
    if (type != event::workspace && type != event::output) return failed<Event>("is an unknown " + typeName(type));
    std::string error;
    auto doc = document(payload, error);
    if (!doc) return failed<Event>(error);
    if (!doc->is_object()) return failed<Event>("is not an event object");
    auto change = doc->find("change");
    if (change == doc->end() || !change->is_string()) return failed<Event>("has no change");
    if (type == event::output) return {Event{OutputEvent{change->get<std::string>()}}, {}};
    // An event without a usable "current" is still valid: I3WindowServer::eventArrived reads the
    // layout again for it but has no new name to note.
    WorkspaceEvent e{change->get<std::string>(), std::nullopt};
    if (auto current = doc->find("current"); current != doc->end() && current->is_object())
        if (auto name = current->find("name"); name != current->end() && name->is_string())
            e.current = name->get<std::string>();
    return {Event{std::move(e)}, {}};
}

}  // namespace platform::i3
