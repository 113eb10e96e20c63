// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/i3/I3Ipc.h"

#include <cstring>

namespace platform::i3 {

// Writes and cuts the messages of the IPC stream and names their types for logs. Bytes go in
// through append() in pieces of whatever size, and next() hands out one whole frame per call until
// too few bytes are left. A bad header sets a lasting error, after which both do nothing.
std::string typeName(std::uint32_t type) {
    static constexpr const char* requests[] = {"run_command", "get_workspaces", "subscribe", "get_outputs",
                                               "get_tree",    "get_marks",      "get_bar_config", "get_version"};
    static constexpr const char* events[] = {"workspace", "output",  "mode",     "window",
                                             "barconfig_update", "binding", "shutdown", "tick"};
    if (type & kEventBit) {
        auto n = type & ~kEventBit;
        if (n < std::size(events)) return std::string(events[n]) + " event";
        return "event type " + std::to_string(n);
    }
    if (type < std::size(requests)) return requests[type];
    return "message type " + std::to_string(type);
}

std::string encode(std::uint32_t type, std::string_view payload) {
    std::string out(kMagic);
    auto length = static_cast<std::uint32_t>(payload.size());
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(reinterpret_cast<const char*>(&type), 4);
    out.append(payload);
    return out;
}

// Read bytes are dropped only once they fill at least half the buffer, so an erase never moves
// more than it frees: with 600 of 1000 bytes read it moves 400, with 300 read it waits.
void FrameReader::append(std::string_view bytes) {
    if (error_) return;
    // What was read already goes before the buffer grows again.
    if (offset_ > 0 && offset_ * 2 >= buffer_.size()) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<Frame> FrameReader::next() {
    if (error_ || pending() < kHeaderSize) return std::nullopt;
    const char* head = buffer_.data() + offset_;
    if (std::string_view(head, kMagic.size()) != kMagic) {
        error_ = "a message does not start with \"i3-ipc\"";
        return std::nullopt;
    }
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    std::memcpy(&length, head + 6, 4);
    std::memcpy(&type, head + 10, 4);
    // Checked before waiting for the payload, so a corrupt length cannot make the buffer grow
    // without end.
    if (length > kMaxPayload) {
        error_ = "a " + typeName(type) + " message of " + std::to_string(length) + " bytes is too large (at most " +
                 std::to_string(kMaxPayload) + ")";
        return std::nullopt;
    }
    // The offset has not moved, so the next call reads this header again.
    if (pending() < kHeaderSize + length) return std::nullopt;
    // The payload is copied out first because head points into the buffer that is cleared below.
    Frame frame{type, std::string(head + kHeaderSize, length)};
    offset_ += kHeaderSize + length;
    if (offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    }
    return frame;
}

}  // namespace platform::i3
