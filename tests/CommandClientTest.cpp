// SPDX-License-Identifier: GPL-3.0-or-later
// What `zonelet COMMAND` prints and how it exits, for every way an exchange can end.

#include <sstream>

#include <gtest/gtest.h>

#include "CommandClient.h"
#include "ControlProtocol.h"

namespace zonelet {
namespace {

using nlohmann::json;
using Outcome = CommandClient::Outcome;

// What one run leaves behind. `sent` holds the request line and stays empty if run() never calls
// the exchange.
struct Run {
    int status;
    std::string out, err, sent;
};

// Runs the words against an instance that answers `lines` and then ends as `outcome`.
Run runAgainst(const std::vector<std::string>& words, std::vector<std::string> lines, Outcome outcome = Outcome::ended) {
    std::ostringstream out, err;
    std::string sent;
    // Plays the connection. A line the client turns down ends the exchange as `ended`, so the
    // outcome a case asks for is reached only when every line was taken; with no lines it is
    // returned at once.
    auto exchange = [&](const std::string& request, const std::function<bool(std::string_view)>& onLine) {
        sent = request;
        for (auto& l : lines)
            if (!onLine(l)) return Outcome::ended;
        return outcome;
    };
    int status = CommandClient::run(words, exchange, out, err, "display :7");
    return {status, out.str(), err.str(), sent};
}

// Built by the protocol's own encoder, so the client gets lines in the form parseAnswer() reads. A
// null result is for a command that has nothing to tell.
std::string ok(json result) { return control::encode(control::Answer{true, std::move(result), {}}); }

// The color is fixed and the uuid follows from the number, desktop(2, ...) giving "u2", so equal
// arguments always dump to equal JSON text.
json desktop(int number, std::string name, bool current, int display = 1, std::string displayName = "Screen") {
    return json{{"number", number},   {"name", name},         {"color", "#112233"},     {"current", current},
                {"display", display}, {"displayName", displayName}, {"uuid", "u" + std::to_string(number)}};
}

TEST(CommandClientTest, TheRequestCarriesTheWordsAsTyped) {
    auto run = runAgainst({"rename", "2", "Mail"}, {ok(nullptr)});
    // Parsed back instead of compared as text, so the order of the JSON members does not matter.
    auto parsed = control::parseRequest(run.sent);
    ASSERT_TRUE(std::holds_alternative<control::Request>(parsed));
    EXPECT_EQ(std::get<control::Request>(parsed), (control::Request{"rename", {"2", "Mail"}}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST(CommandClientTest, AnswersPrintAsTextOrAsTheirJSON) {
    json list{{"desktops", {desktop(1, "Desktop 1", false), desktop(2, "Mail", true)}}};
    struct Case {
        std::vector<std::string> words;
        std::string answer;
        std::string printed;
    };
    // Both listed desktops are on display 1, so the list has no heading and no extra indent. The
    // answer to switch carries a desktop and still prints nothing.
    const Case cases[] = {
        {{"list"}, ok(list), "  1 #112233 Desktop 1\n* 2 #112233 Mail\n"},
        {{"list", "--json"}, ok(list), list.dump() + "\n"},
        {{"current"}, ok(desktop(2, "Mail", true)), "2 Mail\n"},
        {{"current", "--json"}, ok(desktop(2, "Mail", true)), desktop(2, "Mail", true).dump() + "\n"},
        {{"switch", "2"}, ok(desktop(2, "Mail", true)), ""},
        {{"quit"}, ok(nullptr), ""},
    };
    for (auto& c : cases) {
        auto run = runAgainst(c.words, {c.answer});
        EXPECT_EQ(run.status, 0) << c.words[0] << run.err;
        EXPECT_EQ(run.out, c.printed) << c.words[0];
        EXPECT_EQ(run.err, "");
    }
}

TEST(CommandClientTest, SeveralDisplaysGetAHeadingEach) {
    // Numbers run on across displays while names may repeat: "Desktop 1" is number 1 on Left and
    // number 3 on Right. Rows under a heading are indented by two more spaces.
    json list{{"desktops",
               {desktop(1, "Desktop 1", true, 1, "Left"), desktop(2, "Desktop 2", false, 1, "Left"),
                desktop(3, "Desktop 1", false, 2, "Right")}}};
    EXPECT_EQ(runAgainst({"list"}, {ok(list)}).out,
              "Left:\n  * 1 #112233 Desktop 1\n    2 #112233 Desktop 2\nRight:\n    3 #112233 Desktop 1\n");
}

TEST(CommandClientTest, FollowPrintsALinePerAnswerUntilTheInstanceEnds) {
    auto run = runAgainst({"current", "--follow"},
                          {ok(desktop(1, "A", true)), ok(desktop(3, "C", true)), ok(desktop(2, "B", true))});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1 A\n3 C\n2 B\n");
}

TEST(CommandClientTest, EveryFailureSaysWhatOnStandardErrorAndExitsOne) {
    struct Case {
        std::vector<std::string> lines;
        Outcome outcome;
        const char* says;
    };
    // Without lines the outcome alone picks the message. In the last three rows the exchange ends
    // normally and the message comes from the line: a refusal, text that is not JSON, and a
    // foreign version.
    const Case cases[] = {
        {{}, Outcome::noInstance, "zonelet: Zonelet is not running (display :7)"},
        {{}, Outcome::noAnswer, "does not answer"},
        {{}, Outcome::ended, "closed without answering"},
        {{}, Outcome::tooLarge, "answer is too large"},
        {{control::errorAnswer("no desktop 9 (there are 4)")}, Outcome::ended, "zonelet: no desktop 9 (there are 4)\n"},
        {{"ok"}, Outcome::ended, "answer is not understood: malformed answer"},
        {{R"({"v":2,"ok":true})"}, Outcome::ended, "protocol version 2 is not spoken here"},
    };
    for (auto& c : cases) {
        auto run = runAgainst({"switch", "9"}, c.lines, c.outcome);
        EXPECT_EQ(run.status, 1) << c.says;
        // Nothing may reach standard output on failure, or a script reading it would take the
        // message for an answer.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST(CommandClientTest, AnOutputThatCannotBeWrittenEndsTheFollow) {
    std::ostringstream out, err;
    out.setstate(std::ios::badbit);  // a status bar that has gone
    int lines = 0;
    auto exchange = [&](const std::string&, const std::function<bool(std::string_view)>& onLine) {
        for (int i = 0; i < 3; ++i) {
            // Counted before the line is handed over, so a final count of 1 shows that the first
            // failed write already made onLine return false.
            ++lines;
            if (!onLine(ok(desktop(1, "A", true)))) break;
        }
        // Ending this way after an answer is exit status 0 in the follow test above, so the 1
        // expected below can only come from the failed write.
        return Outcome::ended;
    };
    EXPECT_EQ(CommandClient::run({"current", "--follow"}, exchange, out, err, "display :7"), 1);
    EXPECT_EQ(lines, 1);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace zonelet
