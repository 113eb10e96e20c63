// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinNames.h"

namespace platform::kwin {

NamesByUUID carryOverNames(const NamesByUUID& names, const std::vector<std::string>& slotUUIDs,
                           const std::vector<KWinDesktop>& desktops) {
    NamesByUUID out = names;
    for (auto& desktop : desktops) {
        if (desktop.position >= slotUUIDs.size()) continue;
        auto given = names.find(slotUUIDs[desktop.position]);
        if (given == names.end() || given->second.empty()) continue;
        if (auto own = out.find(desktop.id); own != out.end() && !own->second.empty()) continue;
        out[desktop.id] = given->second;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> renamesFor(const NamesByUUID& chosen,
                                                            const std::vector<KWinDesktop>& desktops,
                                                            const NamesByUUID& asked) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& desktop : desktops) {
        auto name = chosen.find(desktop.id);
        if (name == chosen.end() || name->second.empty() || name->second == desktop.name) continue;
        if (auto pending = asked.find(desktop.id); pending != asked.end() && pending->second == name->second)
            continue;
        out.emplace_back(desktop.id, name->second);
    }
    return out;
}

}  // namespace platform::kwin
