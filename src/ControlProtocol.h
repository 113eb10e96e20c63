// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages between a `zonelet COMMAND` and the running instance over its socket: one JSON
// object per line, each carrying the protocol version. A command sends one request and reads
// answers until the instance closes the connection (one answer, or a stream of them for
// `current --follow`). Both directions are bounded; anything else is refused with a reason.
//
//   request  {"v":1,"command":"switch","arguments":["3"]}
//   answer   {"v":1,"ok":true,"result":...}     or     {"v":1,"ok":false,"error":"..."}

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zonelet::control {

inline constexpr int version = 1;
// A request line without its line feed; the longest a command line could ask for fits.
inline constexpr std::size_t maxRequestBytes = 4096;
// An answer line: the list of many desktops with long names fits.
inline constexpr std::size_t maxAnswerBytes = 1 << 20;
inline constexpr std::size_t maxArguments = 16;
inline constexpr std::size_t maxCommandBytes = 32;

struct Request {
    std::string command;
    std::vector<std::string> arguments;
    bool operator==(const Request&) const = default;
};

struct Answer {
    bool ok = true;
    nlohmann::json result;  // when ok
    std::string error;      // when not
};

// Why a message was refused. Each kind is logged by the instance once.
enum class Fault { tooLarge, malformed, unknownVersion };

struct Refusal {
    Fault fault;
    std::string reason;  // for the other end, complete: "malformed request: ..."
};

std::string encode(const Request& request);
std::string encode(const Answer& answer);
std::string errorAnswer(std::string_view reason);

// `line` without its line feed.
std::variant<Request, Refusal> parseRequest(std::string_view line);
std::variant<Answer, Refusal> parseAnswer(std::string_view line);

// A short name for the log: "too large", "malformed", "of an unknown version".
std::string_view faultName(Fault fault);

}  // namespace zonelet::control
