// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinNames.h"

#include <nlohmann/json.hpp>

#include "platform/Defaults.h"
#include "platform/Value.h"

namespace platform::kwin {

// Copies settings kept under X11 slot uuids to the KWin desktops at the same positions, and works
// out which desktops KWin must still be asked to rename. carryOverSettings() sends names and
// colours through carryOverNames(), which only adds to a copy or fills empty entries; each helper
// stores the result only if it differs. renamesFor() stands apart and changes nothing itself.
NamesByUUID carryOverNames(const NamesByUUID& names, const std::vector<std::string>& slotUUIDs,
                           const std::vector<KWinDesktop>& desktops) {
    NamesByUUID out = names;
    for (auto& desktop : desktops) {
        // The position is the index into the slots: with three slots, a desktop at position 3 has
        // no counterpart and is skipped.
        if (desktop.position >= slotUUIDs.size()) continue;
        auto given = names.find(slotUUIDs[desktop.position]);
        if (given == names.end() || given->second.empty()) continue;
        // A name already kept under KWin's id wins; an empty one counts as missing and is filled.
        if (auto own = out.find(desktop.id); own != out.end() && !own->second.empty()) continue;
        out[desktop.id] = given->second;
    }
    return out;
}

namespace {

bool carryOverNamesIn(Defaults& defaults, std::string_view key, const std::vector<std::string>& slotUUIDs,
                      const std::vector<KWinDesktop>& desktops) {
    auto stored = defaults.object(key);
    auto* dict = stored.asDictionary();
    if (!dict) return false;
    NamesByUUID names;
    for (auto& [uuid, value] : *dict)
        if (auto* text = value.asString()) names.emplace(uuid, *text);
    auto carried = carryOverNames(names, slotUUIDs, desktops);
    if (carried == names) return false;
    // Starts from the stored dictionary, so values that are not strings, left out of names above,
    // survive the rewrite.
    Value::Dictionary out = *dict;
    for (auto& [uuid, name] : carried) out[uuid] = Value(name);
    defaults.set(key, Value(std::move(out)));
    return true;
}

// Each desktop's record goes over whole, as its JSON text.
bool carryOverColoursIn(Defaults& defaults, std::string_view key, const std::vector<std::string>& slotUUIDs,
                        const std::vector<KWinDesktop>& desktops) {
    auto stored = defaults.object(key);
    auto* data = stored.asData();
    if (!data) return false;
    auto document = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) return false;
    NamesByUUID records;
    // Dumped text is never empty, even for an empty JSON string, so carryOverNames() treats each
    // existing record as given and does not replace it.
    for (auto& [uuid, record] : document.items()) records.emplace(uuid, record.dump());
    auto carried = carryOverNames(records, slotUUIDs, desktops);
    if (carried == records) return false;
    // Only ids new to the document are added; existing records are not parsed again.
    for (auto& [uuid, record] : carried)
        if (!document.contains(uuid)) document[uuid] = nlohmann::json::parse(record);
    auto text = document.dump();
    defaults.set(key, Value(Value::Data(text.begin(), text.end())));
    return true;
}

}  // namespace

bool carryOverSettings(Defaults& defaults, PerDesktopKeys keys, const std::vector<std::string>& slotUUIDs,
                       const std::vector<KWinDesktop>& desktops) {
    bool names = !keys.names.empty() && carryOverNamesIn(defaults, keys.names, slotUUIDs, desktops);
    // Worked out on its own line, so that a successful carry-over of names does not skip the
    // colours through the || below.
    bool colours = !keys.colours.empty() && carryOverColoursIn(defaults, keys.colours, slotUUIDs, desktops);
    return names || colours;
}

std::vector<std::pair<std::string, std::string>> renamesFor(const NamesByUUID& chosen,
                                                            const std::vector<KWinDesktop>& desktops,
                                                            const NamesByUUID& asked) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& desktop : desktops) {
        auto name = chosen.find(desktop.id);
        if (name == chosen.end() || name->second.empty() || name->second == desktop.name) continue;
        // Keeps a request from being repeated while KWin's list still shows the old name. With
        // "Mail" chosen for a desktop listed as "Work", the pair is returned while asked lacks it
        // and left out once asked holds "Mail"; choosing "Post" then returns a pair again.
        if (auto pending = asked.find(desktop.id); pending != asked.end() && pending->second == name->second)
            continue;
        out.emplace_back(desktop.id, name->second);
    }
    return out;
}

}  // namespace platform::kwin
