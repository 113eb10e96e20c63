// SPDX-License-Identifier: GPL-3.0-or-later
// The socket's messages: what a request line may be, what is refused and how it says why.

#include <gtest/gtest.h>

#include "ControlProtocol.h"

namespace zonelet::control {
namespace {

TEST(ControlProtocolTest, ARequestGoesAndComesBackTheSame) {
    // The arguments are the ones likely to be damaged on the way: quotes that need escaping, an
    // empty string that must not vanish, and text outside ASCII.
    Request request{"rename", {"2", "Mail \"home\"", "", "Ünïcode ✓"}};
    auto line = encode(request);
    // Messages are separated by line ends, so a newline inside one would cut it in two.
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    auto parsed = parseRequest(line);
    // The streamed part is evaluated only on failure, when the variant does hold a Refusal;
    // otherwise this std::get would throw.
    ASSERT_TRUE(std::holds_alternative<Request>(parsed)) << std::get<Refusal>(parsed).reason;
    EXPECT_EQ(std::get<Request>(parsed), request);
    // Arguments may be left out.
    auto bare = parseRequest(R"({"v":1,"command":"list"})");
    ASSERT_TRUE(std::holds_alternative<Request>(bare));
    EXPECT_EQ(std::get<Request>(bare), (Request{"list", {}}));
}

TEST(ControlProtocolTest, BadRequestsAreRefusedWithTheirFaultAndReason) {
    // Starts with one element and adds maxArguments more, so with a bound of 16 the list has 17,
    // the smallest number to be refused.
    std::string tooManyArguments = "\"a\"";
    for (std::size_t i = 0; i < maxArguments; ++i) tooManyArguments += ",\"a\"";
    struct Case {
        std::string line;
        Fault fault;
        const char* says;
    };
    // The size is judged before the content, or the row of spaces would be "not JSON". The version
    // must be a JSON integer: 1.0, true and "1" count as no version at all, while any other
    // integer is a version that is not spoken. The largest unsigned 64-bit number must be quoted
    // in full and not wrapped to -1.
    const Case cases[] = {
        {std::string(maxRequestBytes + 1, ' '), Fault::tooLarge, "too large"},
        {"", Fault::malformed, "not JSON"},
        {"open-preferences", Fault::malformed, "not JSON"},
        {R"({"v":1,"command":"list")", Fault::malformed, "not JSON"},
        {"\xff\xfe{}", Fault::malformed, "not JSON"},
        {"{\"v\":1,\"command\":\"\xc3\"}", Fault::malformed, "not JSON"},  // not UTF-8
        {R"([1,"list"])", Fault::malformed, "not a JSON object"},
        {R"({"command":"list"})", Fault::malformed, "no protocol version"},
        {R"({"v":true,"command":"list"})", Fault::malformed, "no protocol version"},
        {R"({"v":1.0,"command":"list"})", Fault::malformed, "no protocol version"},
        {R"({"v":"1","command":"list"})", Fault::malformed, "no protocol version"},
        {R"({"v":2,"command":"list"})", Fault::unknownVersion, "protocol version 2 is not spoken here (version 1 is)"},
        {R"({"v":0,"command":"list"})", Fault::unknownVersion, "protocol version 0"},
        {R"({"v":-1,"command":"list"})", Fault::unknownVersion, "protocol version -1"},
        {R"({"v":18446744073709551615,"command":"list"})", Fault::unknownVersion, "18446744073709551615"},
        {R"({"v":1})", Fault::malformed, "no \"command\""},
        {R"({"v":1,"command":3})", Fault::malformed, "no \"command\""},
        {R"({"v":1,"command":""})", Fault::malformed, "empty or too long"},
        {R"({"v":1,"command":")" + std::string(maxCommandBytes + 1, 'a') + "\"}", Fault::malformed, "too long"},
        {R"({"v":1,"command":"list","arguments":"--json"})", Fault::malformed, "not an array"},
        {R"({"v":1,"command":"list","arguments":[1]})", Fault::malformed, "not text"},
        {R"({"v":1,"command":"list","arguments":[["x"]]})", Fault::malformed, "not text"},
        {R"({"v":1,"command":"list","arguments":[)" + tooManyArguments + "]}", Fault::malformed,
         "more than 16 arguments"},
    };
    for (auto& c : cases) {
        auto parsed = parseRequest(c.line);
        // Cut to 80 characters because the first row's line is longer than maxRequestBytes.
        ASSERT_TRUE(std::holds_alternative<Refusal>(parsed)) << c.line.substr(0, 80);
        auto& refusal = std::get<Refusal>(parsed);
        EXPECT_EQ(refusal.fault, c.fault) << c.line.substr(0, 80);
        EXPECT_NE(refusal.reason.find(c.says), std::string::npos) << refusal.reason;
    }
}

TEST(ControlProtocolTest, ARequestOfExactlyTheBoundIsRead) {
    std::string line = R"({"v":1,"command":"list","arguments":[]})";
    // Pads with spaces just before the closing brace, where JSON allows them, so the line stays
    // valid and only its length changes. The bound itself is still allowed; one byte more is the
    // refused case above.
    line.insert(line.size() - 1, std::string(maxRequestBytes - line.size(), ' '));
    ASSERT_EQ(line.size(), maxRequestBytes);
    EXPECT_TRUE(std::holds_alternative<Request>(parseRequest(line)));
}

TEST(ControlProtocolTest, AnswersCarryAResultOrAReason) {
    // The result goes through text and back, so this checks that encode() and parseAnswer() agree
    // with each other.
    auto ok = parseAnswer(encode(Answer{true, nlohmann::json{{"number", 3}}, {}}));
    ASSERT_TRUE(std::holds_alternative<Answer>(ok));
    EXPECT_TRUE(std::get<Answer>(ok).ok);
    EXPECT_EQ(std::get<Answer>(ok).result["number"], 3);

    auto error = parseAnswer(errorAnswer("no desktop 9 (there are 4)"));
    ASSERT_TRUE(std::holds_alternative<Answer>(error));
    EXPECT_FALSE(std::get<Answer>(error).ok);
    EXPECT_EQ(std::get<Answer>(error).error, "no desktop 9 (there are 4)");

    // A name that is not UTF-8 still makes a valid answer.
    auto odd = parseAnswer(encode(Answer{true, nlohmann::json{{"name", "ab\xff"}}, {}}));
    // The byte 0xff never occurs in UTF-8, and nlohmann's dump() throws on it by default, so
    // encode() has to deal with such names itself.
    ASSERT_TRUE(std::holds_alternative<Answer>(odd));

    // In order: not JSON, no "ok", an "ok" that is a number and not a boolean, a failure without a
    // reason, and a foreign version.
    for (const char* bad : {"ok\n", R"({"v":1})", R"({"v":1,"ok":1})", R"({"v":1,"ok":false})", R"({"v":7,"ok":true})"})
        EXPECT_TRUE(std::holds_alternative<Refusal>(parseAnswer(bad))) << bad;
    // The version fault is kept apart from malformed text, so a client can name the version
    // instead of calling the answer broken.
    EXPECT_EQ(std::get<Refusal>(parseAnswer(R"({"v":7,"ok":true})")).fault, Fault::unknownVersion);
}

}  // namespace
}  // namespace zonelet::control
