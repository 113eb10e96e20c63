// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A desktop backend once started: the ports of one desktop (window server, screens, input, the
// status bar, ...) built on the run's runtime. The composition root picks one, lets it fill in
// its ports and keeps it for the run.

#include <functional>
#include <map>
#include <string>

#include "platform/Services.h"

namespace platform {

// Where the program keeps what a backend may carry into its desktop: the names chosen (a
// dictionary of desktop uuid to name in the defaults), the colours chosen (likewise), and the
// notification posted on the default centre when the names change.
struct ProgramKeys {
    std::string namesKey;
    std::string coloursKey;
    std::string namesChanged;
};

class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;
    // Fills in the ports this backend provides, leaving the rest as they are.
    virtual void fill(Services& services) = 0;
    // The names the user chose, by desktop uuid, for a desktop that shows names of its own
    // (a pager, a window manager's list); a backend without one ignores them.
    virtual void publishChosenNames(const std::map<std::string, std::string, std::less<>>& namesByUuid) {
        (void)namesByUuid;
    }
    // Calls `renamed(uuid, name)` when another program (a pager, the desktop's own settings)
    // renames a desktop; a backend whose desktop cannot tell ignores it.
    virtual void followOutsideRenames(std::function<void(const std::string& uuid, const std::string& name)> renamed) {
        (void)renamed;
    }
};

}  // namespace platform
