// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names the user chose, as KWin should show them. Pure functions over plain lists, so the
// rules are testable without KWin.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/kwin/KWinDesktops.h"

namespace platform {
class Defaults;
}

namespace platform::kwin {

using NamesByUUID = std::map<std::string, std::string, std::less<>>;

// Names given while the desktops were known only by position (the X11 slot uuids, position for
// position) carried over to KWin's ids: a KWin desktop at a position whose slot has a name gets
// that name, unless it has a name of its own already. The slot entries stay as they are.
NamesByUUID carryOverNames(const NamesByUUID& names, const std::vector<std::string>& slotUUIDs,
                           const std::vector<KWinDesktop>& desktops);

// Where the user's settings per desktop are kept in the defaults: the names (a dictionary of
// strings by uuid) and the colours (a JSON object by uuid, stored as data); an empty key is
// not carried over.
struct PerDesktopKeys {
    std::string_view names;
    std::string_view colours;
};
// Both carried over by carryOverNames' rule, each entry as it is; stored only where something
// changed (true then). Colours that are not a JSON object are left as they are.
bool carryOverSettings(Defaults& defaults, PerDesktopKeys keys, const std::vector<std::string>& slotUUIDs,
                       const std::vector<KWinDesktop>& desktops);

// The renames to ask KWin for: each desktop with a chosen name (not empty) that differs from
// KWin's name for it, unless that very name was asked for already (`asked`, by id) and KWin has
// not shown it yet. A name chosen and then taken back leaves KWin's name as it is.
std::vector<std::pair<std::string, std::string>> renamesFor(const NamesByUUID& chosen,
                                                            const std::vector<KWinDesktop>& desktops,
                                                            const NamesByUUID& asked);

}  // namespace platform::kwin
