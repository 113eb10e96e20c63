// SPDX-License-Identifier: GPL-3.0-or-later
// A line on the instance's socket: any bytes are read as a request and as an answer, or refused
// without harm; a request that is read encodes and reads again the same, and its words are
// checked as a command as the instance checks them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ControlProtocol.h"
#include "FuzzSupport.h"
#include "InstanceCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zonelet;
    std::string_view line(reinterpret_cast<const char*>(data), size);
    auto request = control::parseRequest(line);
    if (auto* refusal = std::get_if<control::Refusal>(&request)) {
        fuzzing::check(!refusal->reason.empty(), "a refusal without a reason");
    } else {
        auto& read = std::get<control::Request>(request);
        auto again = control::parseRequest(control::encode(read));
        fuzzing::check(std::holds_alternative<control::Request>(again), "an encoded request is refused");
        fuzzing::check(std::get<control::Request>(again) == read, "the round trip changed the request");
        std::vector<std::string> words{read.command};
        words.insert(words.end(), read.arguments.begin(), read.arguments.end());
        (void)InstanceCommand::parse(words);
    }
    auto answer = control::parseAnswer(line);
    if (auto* read = std::get_if<control::Answer>(&answer)) {
        auto again = control::parseAnswer(control::encode(*read));
        fuzzing::check(std::holds_alternative<control::Answer>(again), "an encoded answer is refused");
    }
    return 0;
}
