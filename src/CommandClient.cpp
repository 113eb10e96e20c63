// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandClient.h"

#include "ControlProtocol.h"
#include "InstanceCommand.h"

namespace zonelet {

namespace {

using nlohmann::json;

// A missing key and a value of another type both give empty text, so an odd answer prints with a
// gap instead of throwing, as get would on the wrong type.
std::string text(const json& value, const char* key) {
    auto it = value.find(key);
    return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The "-" covers the null number that the server sends when something other than a desktop is in
// front.
std::string number(const json& value) {
    auto it = value.find("number");
    return it != value.end() && it->is_number_integer() ? std::to_string(it->get<long>()) : std::string("-");
}

}  // namespace

// Number 3 with the name "Mail" prints "3 Mail". An object with a null number and an empty name
// prints "- ", and anything that is no object prints an empty line, so a follower still gets one
// line per answer.
std::string CommandClient::currentText(const json& desktop) {
    if (!desktop.is_object()) return "\n";
    return number(desktop) + " " + text(desktop, "name") + "\n";
}

std::string CommandClient::listText(const json& list) {
    auto desktops = list.is_object() ? list.value("desktops", json::array()) : json::array();
    // value() falls back to the empty array only when the key is absent; a "desktops" of another
    // type comes through as it is and ends here with no text.
    if (!desktops.is_array()) return {};
    // Display headings only where there are several displays.
    bool several = false;
    for (auto& d : desktops)
        if (d.is_object() && d.value("display", json()) != desktops.front().value("display", json())) several = true;
    std::string out;
    json lastDisplay;
    for (auto& d : desktops) {
        if (!d.is_object()) continue;
        // A heading goes out whenever the display differs from the one before, so desktops of one
        // display have to be adjacent in the list, or its heading appears again.
        if (several && d.value("display", json()) != lastDisplay) {
            lastDisplay = d.value("display", json());
            out += text(d, "displayName") + ":\n";
        }
        bool current = d.value("current", false) == true;
        out += std::string(several ? "  " : "") + (current ? "* " : "  ") + number(d) + " " + text(d, "color") + " " +
               text(d, "name") + "\n";
    }
    return out;
}

int CommandClient::run(const std::vector<std::string>& words, const Exchange& exchange, std::ostream& out,
                       std::ostream& err, const std::string& where) {
    // Parsing before the exchange lets a wrong command fail with status 2 without contacting the
    // instance. The parsed form only chooses how answers are printed; the request carries the
    // words themselves.
    auto parsed = InstanceCommand::parse(words);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        err << "zonelet: " << *error << "\n";
        return 2;
    }
    const auto& command = std::get<InstanceCommand>(parsed);
    control::Request request{words.front(), {words.begin() + 1, words.end()}};

    int status = 0;
    bool answered = false;
    // Called once per answer line, so for a following command many times. Returning false ends the
    // exchange, and status and answered carry the outcome to the switch below.
    auto onLine = [&](std::string_view line) {
        answered = true;
        auto answer = control::parseAnswer(line);
        if (auto* refusal = std::get_if<control::Refusal>(&answer)) {
            err << "zonelet: the running Zonelet's answer is not understood: " << refusal->reason << "\n";
            status = 1;
            return false;
        }
        auto& a = std::get<control::Answer>(answer);
        if (!a.ok) {
            err << "zonelet: " << a.error << "\n";
            status = 1;
            return false;
        }
        // Stays empty for verbs other than list and current: for those, success shows only in the
        // exit status.
        std::string printed;
        if (command.verb == InstanceCommand::Verb::list)
            printed = command.json ? a.result.dump() + "\n" : listText(a.result);
        else if (command.verb == InstanceCommand::Verb::current)
            printed = command.json ? a.result.dump() + "\n" : currentText(a.result);
        // A status bar reads line by line: each answer goes out at once.
        out << printed << std::flush;
        // Tested after the flush, which is when a reader that has gone away shows up. Without it a
        // following command would run on with nobody reading.
        if (!out) {
            err << "zonelet: cannot write the answer\n";
            status = 1;
            return false;
        }
        return true;
    };
    switch (exchange(control::encode(request), onLine)) {
        case Outcome::ended:
            if (!answered) {
                err << "zonelet: the running Zonelet (" << where << ") closed without answering\n";
                return 1;
            }
            // Still 0 unless onLine met a refusal, an error or a failed write.
            return status;
        case Outcome::noInstance:
            err << "zonelet: Zonelet is not running (" << where << ")\n";
            return 1;
        case Outcome::noAnswer:
            // Silence after at least one answer is no failure of its own; the status from the
            // answers stands.
            if (answered) return status;
            err << "zonelet: the running Zonelet (" << where << ") does not answer\n";
            return 1;
        case Outcome::tooLarge:
            err << "zonelet: the running Zonelet's answer is too large\n";
            return 1;
    }
    // Reached only by a value outside the enumerators, which counts as a failure.
    return 1;
}

}  // namespace zonelet
