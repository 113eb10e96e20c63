// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command side of `zonelet COMMAND`: sends the command's words to the running instance,
// prints its answers (as text, or as the JSON the manual page documents) and says how it went
// in the exit status: 0 done, 1 no instance, no answer or a refusal.

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zonelet {

class CommandClient {
public:
    // How an exchange with the instance ended, as the socket saw it.
    enum class Outcome { ended, noInstance, noAnswer, tooLarge };
    // Sends the request line and hands each answer line to the callback until the instance
    // closes or the callback returns false.
    using Exchange = std::function<Outcome(const std::string& request, const std::function<bool(std::string_view)>&)>;

    // `words`: the command and its arguments, checked already. `where` names the instance in
    // messages ("display :0").
    static int run(const std::vector<std::string>& words, const Exchange& exchange, std::ostream& out,
                   std::ostream& err, const std::string& where);

    // The text forms of the answers.
    static std::string listText(const nlohmann::json& list);
    static std::string currentText(const nlohmann::json& desktop);
};

}  // namespace zonelet
