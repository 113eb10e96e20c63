// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The framing of the i3 IPC, which sway speaks too: every message, both ways, is the magic
// "i3-ipc", the payload's length and the message type (32-bit, native byte order), then the
// payload (JSON). Replies carry the type of the request; events carry their own type with the
// high bit set.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace platform::i3 {

inline constexpr std::string_view kMagic = "i3-ipc";
inline constexpr std::size_t kHeaderSize = 6 + 4 + 4;
inline constexpr std::uint32_t kEventBit = 0x80000000u;
// get_tree of a busy session is a few hundred kilobytes; a frame past this is not believed.
inline constexpr std::size_t kMaxPayload = 16u << 20;

namespace message {
inline constexpr std::uint32_t runCommand = 0;
inline constexpr std::uint32_t getWorkspaces = 1;
inline constexpr std::uint32_t subscribe = 2;
inline constexpr std::uint32_t getOutputs = 3;
inline constexpr std::uint32_t getTree = 4;
inline constexpr std::uint32_t getVersion = 7;
}  // namespace message

namespace event {
inline constexpr std::uint32_t workspace = kEventBit | 0;
inline constexpr std::uint32_t output = kEventBit | 1;
inline constexpr std::uint32_t mode = kEventBit | 2;
inline constexpr std::uint32_t window = kEventBit | 3;
inline constexpr std::uint32_t barconfigUpdate = kEventBit | 4;
inline constexpr std::uint32_t binding = kEventBit | 5;
inline constexpr std::uint32_t shutdown = kEventBit | 6;
inline constexpr std::uint32_t tick = kEventBit | 7;
}  // namespace event

// The name of a request or event type for log lines ("get_workspaces", "workspace event").
std::string typeName(std::uint32_t type);

// One message ready to be written.
std::string encode(std::uint32_t type, std::string_view payload);

struct Frame {
    std::uint32_t type = 0;
    std::string payload;
    bool isEvent() const { return (type & kEventBit) != 0; }
};

// Cuts a byte stream into frames. A stream that goes wrong (a header without the magic, a
// length past kMaxPayload) stays wrong: nothing after it can be trusted.
class FrameReader {
public:
    void append(std::string_view bytes);
    // The next complete frame, if one is there.
    std::optional<Frame> next();
    // Why the stream cannot be read on, if it cannot.
    const std::optional<std::string>& error() const { return error_; }
    // Bytes waiting for the rest of their frame.
    std::size_t pending() const { return buffer_.size() - offset_; }

private:
    std::string buffer_;
    std::size_t offset_ = 0;
    std::optional<std::string> error_;
};

}  // namespace platform::i3
