// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes from the window manager's socket, as the fuzzer makes them up: cut into frames in
// chunks of any size, each frame read as the reply or event its type says, and the outputs and
// workspaces read so far laid out as displays and named. The input's first byte sets the chunk
// size. Nothing may crash, and what comes out keeps its limits.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/i3/I3Ipc.h"
#include "platform/i3/I3Layout.h"
#include "platform/i3/I3Replies.h"

using namespace platform::i3;

namespace {

// Reads the argument the way a backslash-escaping parser would: a backslash sets `escaped`, and
// the character after it is skipped whatever it is. So an inner \" passes, while \\" fails,
// because the second backslash is used up by the first and leaves the quote bare.
void checkQuoted(std::string_view name) {
    auto q = quotedArgument(name);
    fuzzing::check(q.size() >= 2 && q.front() == '"' && q.back() == '"', "a quoted argument is in quotes");
    bool escaped = false;
    // The bounds leave out the two outer quotes; for an empty argument, "", the loop does not run
    // at all.
    for (std::size_t i = 1; i + 1 < q.size(); ++i) {
        auto c = static_cast<unsigned char>(q[i]);
        // Comes before the escape handling, so a control character fails even after a backslash.
        fuzzing::check(c >= 0x20 && c != 0x7f, "no control character in a command");
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == '\\') escaped = true;
        else fuzzing::check(c != '"', "no bare quote inside a quoted argument");
    }
    // A flag still set here would mean that the closing quote is itself escaped and the argument
    // never ends.
    fuzzing::check(!escaped, "a quoted argument does not end in a lone backslash");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Gives 1 to 64 (a byte of 63 gives 64, a byte of 64 gives 1); never 0, which would keep the
    // loop below from advancing.
    std::size_t chunk = 1 + data[0] % 64;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    FrameReader reader;
    std::vector<Output> outputs;
    std::vector<Workspace> workspaces;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        reader.append(bytes.substr(at, chunk));
        // One chunk may complete several frames or none, so the reader is drained before more is
        // appended.
        while (auto frame = reader.next()) {
            fuzzing::check(frame->payload.size() <= kMaxPayload, "a frame within the limit");
            switch (frame->type) {
                case message::getOutputs:
                    // A reply that parses replaces the earlier list; a refused one leaves it
                    // standing.
                    if (auto o = parseOutputs(frame->payload)) outputs = *o.value;
                    break;
                case message::getWorkspaces:
                    if (auto w = parseWorkspaces(frame->payload)) workspaces = *w.value;
                    break;
                case message::getTree:
                    (void)parseTree(frame->payload);
                    break;
                case message::runCommand:
                    (void)parseCommandResults(frame->payload);
                    break;
                case message::getVersion:
                    (void)parseVersion(frame->payload);
                    break;
                case message::subscribe:
                    (void)parseSubscribeReply(frame->payload);
                    break;
                default: {
                    auto e = parseEvent(frame->type, frame->payload);
                    // Holds only when exactly one of value and error is present; both or neither
                    // fails.
                    fuzzing::check(e.value.has_value() != !e.error.empty(), "an event is read or refused with a reason");
                }
            }
        }
    }
    // Counted identifiers instead of random ones, so the same input replays the same way.
    WorkspaceIdentities ids(std::nullopt, [n = 0]() mutable { return "uuid-" + std::to_string(++n); });
    LayoutBuilder builder(ids);
    // The two lists may come from unrelated replies, or be empty if none was read, so they need
    // not agree with each other.
    auto layout = builder.build(outputs, workspaces);
    std::vector<LayoutSpace> all;
    std::set<std::uint64_t> seen;
    for (auto& d : layout.displays)
        for (auto& s : d.spaces) {
            fuzzing::check(s.id != 0, "a Space has an identifier");
            // `seen` spans all displays, so a repeat on another display fails too.
            fuzzing::check(seen.insert(s.id).second, "no two Spaces share an identifier");
            all.push_back(s);
            checkQuoted(s.name);
        }
    std::map<std::string, std::string, std::less<>> chosen;
    // The added quote, newline and backslash make each chosen name differ from the current one and
    // carry the characters that could break a command.
    for (auto& s : all) chosen[s.uuid] = s.name + "\"\n\\";
    for (auto& command : renameCommands(all, chosen, {}))
        fuzzing::check(command.find('\n') == std::string::npos, "a rename is one line");
    (void)layout.managedDisplaySpaces();
    return 0;
}
