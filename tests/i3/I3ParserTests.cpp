// SPDX-License-Identifier: GPL-3.0-or-later
// The IPC's framing and its JSON answers, as the window manager sends them and broken: each
// case is one stream or one payload and what the program makes of it.

#include <gtest/gtest.h>

#include "platform/i3/I3Ipc.h"
#include "platform/i3/I3Replies.h"

namespace platform::i3 {
namespace {

// The cases follow an answer from raw bytes to values: FrameReader cuts the stream into frames,
// the parse functions turn a payload into workspaces, outputs, windows, results or events, and the
// name helpers split and quote what commands use. A parser's result tests false when it refuses
// its input, and then its error says why; most cases look for a part of that text. This helper
// writes a frame's head alone, the magic and then length and type as four bytes each in the
// machine's own order. It checks nothing, so a test can claim a length or a magic that encode
// would not produce.
std::string header(std::uint32_t length, std::uint32_t type, std::string_view magic = kMagic) {
    std::string out(magic);
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(reinterpret_cast<const char*>(&type), 4);
    return out;
}

TEST(I3Framing, EncodedMessagesComeBackWhole) {
    FrameReader reader;
    // Both frames arrive in one append, so the reader has to stop at the first one's length and
    // keep the rest for the next call.
    reader.append(encode(message::getWorkspaces, "") + encode(event::workspace, R"({"change":"focus"})"));
    auto first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, message::getWorkspaces);
    // A frame without a payload is still a frame, and must not be taken for one that waits for
    // more bytes.
    EXPECT_EQ(first->payload, "");
    EXPECT_FALSE(first->isEvent());
    auto second = reader.next();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isEvent());
    EXPECT_EQ(second->payload, R"({"change":"focus"})");
    EXPECT_FALSE(reader.next());
    // Nothing may be left in the buffer once both frames are out.
    EXPECT_EQ(reader.pending(), 0u);
}

TEST(I3Framing, AFrameSplitAnywhereWaitsForItsRest) {
    auto bytes = encode(message::runCommand, R"([{"success":true}])");
    // Cuts run from no bytes at all to all but the last one, so the break falls inside the magic,
    // the length, the type and the payload in turn.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        FrameReader reader;
        reader.append(bytes.substr(0, cut));
        EXPECT_FALSE(reader.next()) << "cut at " << cut;
        reader.append(bytes.substr(cut));
        auto frame = reader.next();
        ASSERT_TRUE(frame) << "cut at " << cut;
        EXPECT_EQ(frame->payload, R"([{"success":true}])");
        // An incomplete frame is a reason to wait, not an error.
        EXPECT_FALSE(reader.error());
    }
}

// A stream that goes wrong at some point, and the words the reader's error must contain.
struct BrokenStream {
    const char* what;
    std::string bytes;
    const char* error;  // part of the reader's error
};

TEST(I3Framing, ABrokenStreamStaysBrokenAndSaysWhy) {
    // The oversized frames consist of a head with no payload behind it, so the length has to be
    // refused as soon as it is read, not after waiting for the bytes. kMaxPayload + 1 is the first
    // length past the limit. The last stream starts with a good frame and breaks after it.
    const BrokenStream cases[] = {
        {"wrong magic", header(2, 1, "i4-ipc") + "[]", "does not start with \"i3-ipc\""},
        {"too large", header(static_cast<std::uint32_t>(kMaxPayload + 1), 4), "too large"},
        {"too large event", header(0xFFFFFFFFu, event::window), "window event"},
        {"garbage after a frame", encode(1, "[]") + "HTTP/1.1 200 OK\r\n\r\n", "does not start"},
    };
    for (auto& c : cases) {
        FrameReader reader;
        reader.append(c.bytes);
        // Takes out the good frames first, since the reader meets the break only when it gets that
        // far.
        while (reader.next()) {
        }
        ASSERT_TRUE(reader.error()) << c.what;
        EXPECT_NE(reader.error()->find(c.error), std::string::npos) << c.what << ": " << *reader.error();
        // A whole, valid frame after the break must stay unread: once the framing is lost, there
        // is no telling where a frame begins.
        reader.append(encode(1, "[]"));
        EXPECT_FALSE(reader.next()) << c.what << ": nothing is read after the break";
    }
}

TEST(I3Framing, ALargeFrameWithinTheLimitIsRead) {
    // 1 << 20 is 1,048,576 bytes, so kMaxPayload can't go below that without failing here.
    std::string payload(1 << 20, 'x');
    FrameReader reader;
    reader.append(encode(message::getTree, payload));
    auto frame = reader.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->payload.size(), payload.size());
}

// Measured on sway 1.7 (trimmed): get_workspaces with workspace 1 focused on HEADLESS-1.
constexpr const char* kSwayWorkspaces = R"([{"id": 4, "type": "workspace", "orientation": "horizontal",
  "percent": null, "urgent": false, "marks": [], "layout": "splith", "border": "none",
  "current_border_width": 0, "rect": {"x": 0, "y": 0, "width": 1280, "height": 800},
  "deco_rect": {"x": 0, "y": 0, "width": 0, "height": 0}, "window_rect": {"x": 0, "y": 0, "width": 0, "height": 0},
  "geometry": {"x": 0, "y": 0, "width": 0, "height": 0}, "name": "1", "window": null, "nodes": [],
  "floating_nodes": [], "focus": [], "fullscreen_mode": 0, "sticky": false, "num": 1,
  "output": "HEADLESS-1", "representation": null, "focused": true, "visible": true},
 {"id": 9, "type": "workspace", "name": "3:Web", "num": 3, "output": "HEADLESS-2", "focused": false,
  "visible": true, "rect": {"x": 1280, "y": 0, "width": 1024, "height": 768}},
 {"name": "Mail", "num": -1, "output": "HEADLESS-1", "focused": false, "visible": false}])";

TEST(I3Replies, WorkspacesAsSwayGivesThem) {
    auto parsed = parseWorkspaces(kSwayWorkspaces);
    ASSERT_TRUE(parsed) << parsed.error;
    auto& ws = *parsed.value;
    ASSERT_EQ(ws.size(), 3u);
    EXPECT_EQ(ws[0], (Workspace{1, "1", "HEADLESS-1", true, true, {0, 0, 1280, 800}}));
    EXPECT_EQ(ws[1], (Workspace{3, "3:Web", "HEADLESS-2", false, true, {1280, 0, 1024, 768}}));
    // A "num" of -1 means a workspace without a number and reads as none, not as -1. The missing
    // rect reads as zeros.
    EXPECT_EQ(ws[2], (Workspace{std::nullopt, "Mail", "HEADLESS-1", false, false, {}}));
}

// A payload the parser must refuse, and a part of the reason it must give.
struct BadReply {
    const char* payload;
    const char* error;
};

// A workspace can't do without its name, so a missing one or one that isn't a string refuses the
// whole list. Other fields are treated more mildly, as the next test shows.
TEST(I3Replies, BrokenWorkspaceListsAreRefusedWithAReason) {
    const BadReply cases[] = {
        {"", "not JSON"},
        {"[{\"name\": \"1\"", "not JSON"},
        {"<html>", "not JSON"},
        {"{\"name\": \"1\"}", "not a list"},
        {"[1, 2]", "not an object"},
        {"[{\"num\": 1}]", "without a name"},
        {"[{\"name\": 7}]", "without a name"},
        {"\"workspaces\"", "not a list"},
    };
    for (auto& c : cases) {
        auto parsed = parseWorkspaces(c.payload);
        EXPECT_FALSE(parsed) << c.payload;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.payload << ": " << parsed.error;
    }
}

TEST(I3Replies, FieldsOfTheWrongKindReadAsAbsent) {
    // Neither "yes" nor 1 counts as true, as just a JSON boolean does. The width is too large for
    // an int and is held at 2147483647 rather than wrapping round, while a negative height passes
    // through unchanged.
    auto parsed = parseWorkspaces(R"([{"name": "4:Chat", "focused": "yes", "visible": 1, "output": null,
        "rect": {"x": "0", "y": 1.5, "width": 99999999999, "height": -5}}])");
    ASSERT_TRUE(parsed) << parsed.error;
    auto& w = parsed.value->front();
    EXPECT_EQ(w.num, 4);  // from the name, when "num" is absent
    EXPECT_FALSE(w.focused);
    EXPECT_FALSE(w.visible);
    EXPECT_EQ(w.output, "");
    EXPECT_EQ(w.rect.x, 0);
    EXPECT_EQ(w.rect.width, 2147483647);
    EXPECT_EQ(w.rect.height, -5);
}

TEST(I3Replies, OutputsWithTheirCurrentWorkspace) {
    auto parsed = parseOutputs(R"([{"name": "xroot-0", "active": false, "primary": false},
        {"name": "HDMI-1", "active": true, "primary": true, "current_workspace": "2",
         "rect": {"x": 0, "y": 0, "width": 1920, "height": 1080}},
        {"name": "DP-1", "active": true, "current_workspace": null, "rect": {"x": 1920, "y": 0, "width": 1280, "height": 1024}}])");
    ASSERT_TRUE(parsed) << parsed.error;
    ASSERT_EQ(parsed.value->size(), 3u);
    EXPECT_EQ((*parsed.value)[1], (Output{"HDMI-1", true, true, {0, 0, 1920, 1080}, "2"}));
    // A null current_workspace reads as none, not as an empty name.
    EXPECT_EQ((*parsed.value)[2].currentWorkspace, std::nullopt);
    // As with workspaces, an entry without a name refuses the list.
    EXPECT_FALSE(parseOutputs("[{\"active\": true}]"));
    EXPECT_FALSE(parseOutputs("{}"));
}

TEST(I3Replies, TreeWindowsOfXAndWaylandClientsWithTheirWorkspace) {
    // Container 12 has neither an X window nor an app_id, so it is no window itself, but the walk
    // must go on to container 13 inside it. Floating windows count as well, here the one on the
    // scratchpad workspace.
    auto parsed = parseTree(R"({"type": "root", "nodes": [
      {"type": "output", "name": "__i3", "nodes": [{"type": "workspace", "name": "__i3_scratch", "nodes": [],
        "floating_nodes": [{"id": 50, "window": 4194311, "name": "notes", "window_properties": {"class": "Gedit"},
          "rect": {"x": 10, "y": 10, "width": 300, "height": 200}}]}]},
      {"type": "output", "name": "HEADLESS-1", "nodes": [
        {"type": "workspace", "name": "1", "nodes": [
          {"id": 11, "type": "con", "name": "sink", "app_id": "sink", "pid": 77, "focused": true,
           "rect": {"x": 0, "y": 0, "width": 640, "height": 800}},
          {"id": 12, "type": "con", "window": null, "app_id": null, "layout": "splitv", "nodes": [
            {"id": 13, "name": "xterm", "window": 2097164, "window_properties": {"class": "XTerm", "instance": "xterm"},
             "rect": {"x": 640, "y": 0, "width": 640, "height": 800}}]}]}]}]})");
    ASSERT_TRUE(parsed) << parsed.error;
    ASSERT_EQ(parsed.value->size(), 3u);
    // The id is the container's, 50, and not the X window's 4194311. An X client is known by its
    // class, a Wayland client by its app_id.
    EXPECT_EQ((*parsed.value)[0], (TreeWindow{50, "notes", "Gedit", "__i3_scratch", {10, 10, 300, 200}, false}));
    EXPECT_EQ((*parsed.value)[1], (TreeWindow{11, "sink", "sink", "1", {0, 0, 640, 800}, true}));
    EXPECT_EQ((*parsed.value)[2], (TreeWindow{13, "xterm", "XTerm", "1", {640, 0, 640, 800}, false}));
}

TEST(I3Replies, ATreeNestedPastAnyRealOneIsRefused) {
    std::string deep;
    // 5000 objects, one inside the other, and well-formed JSON throughout, so depth is the one
    // reason to refuse it. Following such a tree by recursion would use stack for each level.
    for (int i = 0; i < 5000; ++i) deep += R"({"nodes": [)";
    for (int i = 0; i < 5000; ++i) deep += "]}";
    auto parsed = parseTree(deep);
    EXPECT_FALSE(parsed);
    EXPECT_NE(parsed.error.find("nested too deeply"), std::string::npos) << parsed.error;
}

TEST(I3Replies, CommandResultsAndRefusals) {
    auto parsed = parseCommandResults(R"([{"success": true}, {"success": false, "parse_error": true,
        "error": "Expected one of these tokens: <end>"}])");
    ASSERT_TRUE(parsed) << parsed.error;
    // A command the window manager refused is still a reply that parsed: its failure and error
    // text sit in the result at that command's place. The parse itself fails only on a wrong
    // shape, as below.
    EXPECT_EQ(*parsed.value, (std::vector<CommandResult>{{true, ""}, {false, "Expected one of these tokens: <end>"}}));
    EXPECT_FALSE(parseCommandResults(R"({"success": true})"));
    EXPECT_FALSE(parseCommandResults("[true]"));
}

TEST(I3Replies, VersionTellsSwayFromI3) {
    auto sway = parseVersion(R"({"human_readable": "1.7", "variant": "sway", "major": 1, "minor": 7, "patch": 0,
        "loaded_config_file_name": "/etc/sway/config"})");
    ASSERT_TRUE(sway);
    // The "variant" field marks sway. i3's answer below has none and reads as i3.
    EXPECT_TRUE(sway.value->sway);
    EXPECT_EQ(sway.value->minor, 7);
    // The j delimiter is needed because the text holds a closing parenthesis followed by a quote,
    // after the date, which would end a plain raw string there.
    auto i3 = parseVersion(R"j({"major": 4, "minor": 22, "patch": 0, "human_readable": "4.22 (2023-01-02)"})j");
    ASSERT_TRUE(i3);
    EXPECT_FALSE(i3.value->sway);
    EXPECT_EQ(i3.value->major, 4);
    EXPECT_FALSE(parseVersion("[]"));
}

// The answer must be an object whose "success" is the boolean true; the string "true" is not
// enough.
TEST(I3Replies, OnlyASuccessfulSubscriptionCounts) {
    EXPECT_TRUE(parseSubscribeReply(R"({"success": true})"));
    EXPECT_FALSE(parseSubscribeReply(R"({"success": false})"));
    EXPECT_FALSE(parseSubscribeReply(R"({"success": "true"})"));
    EXPECT_FALSE(parseSubscribeReply("[true]"));
    EXPECT_FALSE(parseSubscribeReply("ok"));
}

// One event as a frame carries it, and what parseEvent must make of it. Rows that are read can
// leave out the error, and for an output event current is not compared.
struct EventCase {
    std::uint32_t type;
    const char* payload;
    bool read;
    std::string change;                  // when read
    std::optional<std::string> current;  // when read, for a workspace event
    const char* error = "";              // part of the error otherwise
};

TEST(I3Events, TheEventsAsTheyComeAndBroken) {
    // An unknown event is named by its number without the event bit: 0x15 is 21. A workspace event
    // needs its "change" but not its "current", which reads as none when absent or null. A plain
    // reply type such as getTree is no event and is refused too.
    const EventCase cases[] = {
        // The run measured on sway: init, focus (with its old workspace), empty, rename.
        {event::workspace, R"({"change": "init", "current": {"id": 7, "name": "2", "num": 2}, "old": null})", true,
         "init", "2"},
        {event::workspace, R"({"change": "focus", "current": {"name": "3:Web"}, "old": {"name": "2"}})", true, "focus",
         "3:Web"},
        {event::workspace, R"({"change": "empty", "current": {"name": "2"}, "old": null})", true, "empty", "2"},
        {event::workspace, R"({"change": "rename", "current": {"name": "3:Mail"}})", true, "rename", "3:Mail"},
        {event::workspace, R"({"change": "reload"})", true, "reload", std::nullopt},
        {event::workspace, R"({"change": "move", "current": null})", true, "move", std::nullopt},
        {event::output, R"({"change": "unspecified"})", true, "unspecified", std::nullopt},
        {event::workspace, "not json", false, "", std::nullopt, "not JSON"},
        {event::workspace, "[]", false, "", std::nullopt, "not an event object"},
        {event::workspace, R"({"current": {"name": "1"}})", false, "", std::nullopt, "has no change"},
        {event::output, R"({"change": 3})", false, "", std::nullopt, "has no change"},
        {event::window, R"({"change": "new"})", false, "", std::nullopt, "unknown window event"},
        {kEventBit | 0x15, R"({"change": "added"})", false, "", std::nullopt, "unknown event type 21"},
        {message::getTree, "{}", false, "", std::nullopt, "unknown get_tree"},
    };
    for (auto& c : cases) {
        auto parsed = parseEvent(c.type, c.payload);
        // Has to be an ASSERT, because the rows that should be read go on to use the value.
        ASSERT_EQ(static_cast<bool>(parsed), c.read) << c.payload << ": " << parsed.error;
        if (!c.read) {
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.payload << ": " << parsed.error;
            continue;
        }
        // The value is a variant, and std::get throws on the wrong alternative, so output events
        // are dealt with before the WorkspaceEvent below.
        if (c.type == event::output) {
            EXPECT_EQ(std::get<OutputEvent>(*parsed.value).change, c.change);
            continue;
        }
        auto& e = std::get<WorkspaceEvent>(*parsed.value);
        EXPECT_EQ(e.change, c.change) << c.payload;
        EXPECT_EQ(e.current, c.current) << c.payload;
    }
}

// A workspace name, the number it starts with, if it has one, and the text that is left; without a
// number that is the whole name.
struct NameCase {
    const char* name;
    std::optional<int> number;
    const char* after;
};

TEST(I3Names, NumbersAndNamesOfWorkspaces) {
    // The first colon after the digits separates, so "12:a:b" gives 12 and "a:b", and "3x" shows
    // that the colon may be missing. A minus sign or a blank in front means no number. 99999999999
    // doesn't fit an int, so that name counts as having none and stays whole.
    const NameCase cases[] = {
        {"3:Web", 3, "Web"}, {"3", 3, ""},          {"12:a:b", 12, "a:b"}, {"3x", 3, "x"},
        {"Mail", {}, "Mail"}, {"-1", {}, "-1"},     {"", {}, ""},          {"99999999999:big", {}, "99999999999:big"},
        {"0:zero", 0, "zero"}, {" 3:Web", {}, " 3:Web"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(workspaceNumber(c.name), c.number) << c.name;
        EXPECT_EQ(nameAfterNumber(c.name), c.after) << c.name;
    }
    EXPECT_EQ(numberedName(3, "Mail"), "3:Mail");
    // With no name there is no colon either, so the result is "3" and not "3:".
    EXPECT_EQ(numberedName(3, ""), "3");
}

TEST(I3Names, ArgumentsAreQuotedSoThatNoNameEndsTheCommand) {
    EXPECT_EQ(quotedArgument("3:Mail"), "\"3:Mail\"");
    EXPECT_EQ(quotedArgument(R"(say "hi")"), R"("say \"hi\"")");
    // A backslash is doubled; left as it is at the end of a name, it would escape the closing
    // quote.
    EXPECT_EQ(quotedArgument(R"(a\b)"), R"("a\\b")");
    // The line break becomes a blank. The semicolon stays, as inside the quotes it doesn't
    // separate commands, so "exit" remains part of the name.
    EXPECT_EQ(quotedArgument("two\nlines; exit"), "\"two lines; exit\"");
}

}  // namespace
}  // namespace platform::i3
