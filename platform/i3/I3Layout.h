// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window manager's outputs and workspaces as the program's displays and Spaces: every
// active output is a display (left to right, then top to bottom), its workspaces in the window
// manager's order are its Spaces, the visible one is in front and the focused one is active.
// A numbered workspace's Space identifier is its number plus one and its uuid that of its
// number; a workspace without a number (or a second one with a number already taken) is
// known by its name.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/i3/I3Replies.h"
#include "platform/i3/WorkspaceIdentities.h"

namespace platform::i3 {

struct LayoutSpace {
    std::uint64_t id = 0;
    std::string uuid;
    std::string name;        // the window manager's name for it ("3:Web")
    std::optional<int> num;  // the number it is known by (none: known by its name)
    bool operator==(const LayoutSpace&) const = default;
};

struct LayoutDisplay {
    std::string output;
    PixelRect rect;
    std::vector<LayoutSpace> spaces;
    std::optional<std::uint64_t> current;
    bool operator==(const LayoutDisplay&) const = default;
};

struct Layout {
    std::vector<LayoutDisplay> displays;
    std::optional<std::uint64_t> active;
    bool operator==(const Layout&) const = default;

    const LayoutSpace* space(std::uint64_t id) const;
    const LayoutDisplay* displayOf(std::uint64_t id) const;
    // The window server's display list: "Display Identifier" (the output's name), "Current
    // Space" and "Spaces" ("ManagedSpaceID", "id64", "uuid", "type" 0).
    Value managedDisplaySpaces() const;
};

// Workspaces known by name take identifiers from here up, in the order first seen.
inline constexpr std::uint64_t kNamedSpaceBase = std::uint64_t{1} << 32;

class LayoutBuilder {
public:
    explicit LayoutBuilder(WorkspaceIdentities& identities) : identities_(identities) {}
    Layout build(const std::vector<Output>& outputs, const std::vector<Workspace>& workspaces);

private:
    WorkspaceIdentities& identities_;
    std::map<std::string, std::uint64_t, std::less<>> namedIDs_;
};

// The name a workspace's own name gives it in the program: the part after its number with the
// spaces around it taken off ("Mail" for "2:Mail" and "2: Mail", "" for "2"), or the whole
// name of a workspace without a number.
std::string programName(const LayoutSpace& space);

// The rename commands that give the existing workspaces in `spaces` their chosen names
// ("N:Name"); one whose name already gives its chosen name (programName) is left as it is. A
// workspace with no chosen name keeps the window manager's, unless it still
// carries the name this program last gave it (`published`, by uuid), which then goes again.
// Workspaces known by name are never renamed: their name is all that identifies them.
std::vector<std::string> renameCommands(const std::vector<LayoutSpace>& spaces,
                                        const std::map<std::string, std::string, std::less<>>& chosen,
                                        const std::map<std::string, std::string, std::less<>>& published);

}  // namespace platform::i3
