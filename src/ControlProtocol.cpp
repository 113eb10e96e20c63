// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlProtocol.h"

namespace zonelet::control {

namespace {

using nlohmann::json;

// Puts the reason into one shape, such as "malformed request: not JSON", which is sent to the
// client and logged as it stands.
Refusal refused(Fault fault, std::string_view what, std::string reason) {
    return {fault, std::string(what) + ": " + std::move(reason)};
}

// The object of a line, and its version checked; a refusal otherwise. `what` names the message
// in the reason ("request", "answer").
std::variant<json, Refusal> versionedObject(std::string_view line, std::size_t bound, std::string_view what) {
    // Measured before parsing, so an oversized line costs no parsing work. A line of exactly the
    // bound still passes.
    if (line.size() > bound)
        return refused(Fault::tooLarge, what,
                       "too large (" + std::to_string(line.size()) + " bytes, at most " + std::to_string(bound) + ")");
    // No exceptions: a parse error gives a discarded value. Strings must be valid UTF-8.
    json object = json::parse(line.begin(), line.end(), nullptr, false);
    if (object.is_discarded()) return refused(Fault::malformed, "malformed " + std::string(what), "not JSON");
    if (!object.is_object()) return refused(Fault::malformed, "malformed " + std::string(what), "not a JSON object");
    auto v = object.find("v");
    // A boolean is not a number; a real is not a version.
    if (v == object.end() || !v->is_number_integer())
        return refused(Fault::malformed, "malformed " + std::string(what), "no protocol version \"v\"");
    // Only an exact match passes; older and newer versions are refused alike, with a fault of
    // their own so that the reason can name both versions.
    if (*v != version) {
        // The library keeps non-negative integers as unsigned. Reading 18446744073709551615 as
        // signed would put a negative number into the message, so each kind is read in its own
        // type.
        std::string given = v->is_number_unsigned() ? std::to_string(v->get<std::uint64_t>())
                                                    : std::to_string(v->get<std::int64_t>());
        return refused(Fault::unknownVersion, what,
                       "protocol version " + given + " is not spoken here (version " + std::to_string(version) + " is)");
    }
    return object;
}

}  // namespace

std::string encode(const Request& request) {
    json object{{"v", version}, {"command", request.command}, {"arguments", request.arguments}};
    // An indent of -1 puts the object on one line, and a line feed inside a text is escaped, so a
    // message cannot break apart on a channel that splits at line feeds. The final line feed is
    // not added here.
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string encode(const Answer& answer) {
    json object{{"v", version}, {"ok", answer.ok}};
    // Exactly one of the two keys is written. A command with nothing to report sends a null
    // result, which still counts as success.
    if (answer.ok) object["result"] = answer.result;
    else object["error"] = answer.error;
    // A name that is not valid UTF-8 is sent with replacement characters, never refused here.
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string errorAnswer(std::string_view reason) { return encode(Answer{false, nullptr, std::string(reason)}); }

// Checks form only: whether the command exists and its arguments fit is left to
// InstanceCommand::parse. Keys other than the ones read here are ignored.
std::variant<Request, Refusal> parseRequest(std::string_view line) {
    auto checked = versionedObject(line, maxRequestBytes, "request");
    if (auto* refusal = std::get_if<Refusal>(&checked)) return *refusal;
    auto& object = std::get<json>(checked);
    auto bad = [](std::string reason) { return refused(Fault::malformed, "malformed request", std::move(reason)); };
    Request request;
    auto command = object.find("command");
    if (command == object.end() || !command->is_string()) return bad("no \"command\" text");
    request.command = command->get<std::string>();
    // The length is in bytes, not characters. Arguments have no length limit of their own; the
    // bound on the whole line covers them.
    if (request.command.empty() || request.command.size() > maxCommandBytes) return bad("the command is empty or too long");
    // A request without the key has no arguments; a key of the wrong type is refused instead of
    // being taken as none.
    if (auto arguments = object.find("arguments"); arguments != object.end()) {
        if (!arguments->is_array()) return bad("\"arguments\" is not an array");
        if (arguments->size() > maxArguments)
            return bad("more than " + std::to_string(maxArguments) + " arguments");
        for (auto& argument : *arguments) {
            // Numbers have to come as text: ["3"] passes and [3] is refused, as the command parser
            // works on words.
            if (!argument.is_string()) return bad("an argument is not text");
            request.arguments.push_back(argument.get<std::string>());
        }
    }
    return request;
}

std::variant<Answer, Refusal> parseAnswer(std::string_view line) {
    auto checked = versionedObject(line, maxAnswerBytes, "answer");
    if (auto* refusal = std::get_if<Refusal>(&checked)) return *refusal;
    auto& object = std::get<json>(checked);
    auto bad = [](std::string reason) { return refused(Fault::malformed, "malformed answer", std::move(reason)); };
    auto ok = object.find("ok");
    if (ok == object.end() || !ok->is_boolean()) return bad("no \"ok\" flag");
    Answer answer;
    answer.ok = ok->get<bool>();
    if (answer.ok) {
        // A missing result is accepted and leaves the field as constructed, whereas a failure has
        // to carry its reason, since the client prints it.
        auto result = object.find("result");
        if (result != object.end()) answer.result = *result;
    } else {
        auto error = object.find("error");
        if (error == object.end() || !error->is_string()) return bad("an error without its reason");
        answer.error = error->get<std::string>();
    }
    return answer;
}

// Worded to follow "a command request that is" in the server's log line, so a new text has to fit
// that sentence.
std::string_view faultName(Fault fault) {
    switch (fault) {
        case Fault::tooLarge: return "too large";
        case Fault::malformed: return "malformed";
        case Fault::unknownVersion: return "of an unknown version";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new fault is not handled.
    return "refused";
}

}  // namespace zonelet::control
