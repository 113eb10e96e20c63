// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/i3/I3Layout.h"

#include <QString>
#include <algorithm>
#include <set>

namespace platform::i3 {

// Turns the window manager's outputs and workspaces into displays holding spaces with lasting ids,
// and works out the renames that carry the program's names over. build() orders the active outputs
// first and then hangs each workspace on its output; the lookups and the dictionary form read that
// result. A space's uuid links it to the names that renameCommands() compares.
const LayoutSpace* Layout::space(std::uint64_t id) const {
    for (auto& d : displays)
        for (auto& s : d.spaces)
            if (s.id == id) return &s;
    return nullptr;
}

const LayoutDisplay* Layout::displayOf(std::uint64_t id) const {
    for (auto& d : displays)
        for (auto& s : d.spaces)
            if (s.id == id) return &d;
    return nullptr;
}

// A numbered space appears with both its id and its number, which differ by one: workspace 3 has
// id 4. "Current Space" is an empty dictionary when the display shows no known space.
Value Layout::managedDisplaySpaces() const {
    Value::Array out;
    for (auto& d : displays) {
        Value::Array spaces;
        for (auto& s : d.spaces) {
            Value::Dictionary space{{"ManagedSpaceID", Value(s.id)},
                                    {"id64", Value(s.id)},
                                    {"uuid", Value(s.uuid)},
                                    {"type", Value(std::int64_t{0})}};
            // Known by its number in the bar and the window manager's commands.
            if (s.num) space.emplace("number", Value(std::int64_t{*s.num}));
            spaces.emplace_back(std::move(space));
        }
        Value::Dictionary current;
        if (d.current)
            if (auto* s = space(*d.current)) current = {{"ManagedSpaceID", Value(s->id)}, {"uuid", Value(s->uuid)}};
        out.emplace_back(Value::Dictionary{{"Display Identifier", Value(d.output)},
                                           {"Current Space", Value(std::move(current))},
                                           {"Spaces", Value(std::move(spaces))}});
    }
    return Value(std::move(out));
}

Layout LayoutBuilder::build(const std::vector<Output>& outputs, const std::vector<Workspace>& workspaces) {
    Layout layout;
    std::vector<const Output*> active;
    for (auto& o : outputs)
        // i3 lists its internal "__i3" container's output on some versions; it is no screen.
        if (o.active && !o.name.starts_with("__")) active.push_back(&o);
    std::stable_sort(active.begin(), active.end(), [](const Output* a, const Output* b) {
        // Outputs that share no height are ordered top to bottom, others left to right. With one
        // at y 0, height 1080, a second at y 1080 comes after it, but a second at y 200 is placed
        // by its x.
        if (a->rect.y != b->rect.y && (a->rect.y >= b->rect.y + b->rect.height || b->rect.y >= a->rect.y + a->rect.height))
            return a->rect.y < b->rect.y;
        return a->rect.x < b->rect.x;
    });
    for (auto* o : active) layout.displays.push_back({o->name, o->rect, {}, std::nullopt});

    std::set<int> numbersTaken;
    for (auto& w : workspaces) {
        auto display = std::find_if(layout.displays.begin(), layout.displays.end(),
                                    [&](const LayoutDisplay& d) { return d.output == w.output; });
        if (display == layout.displays.end()) continue;  // on no screen (scratchpad, an output going away)
        LayoutSpace s;
        s.name = w.name;
        // Only the first workspace with a given number keeps it. With "2:a" and "2:b", the second
        // is treated as a named one, so the two do not share an id.
        if (w.num && numbersTaken.insert(*w.num).second) {
            s.num = w.num;
            // The added one leaves 0 free, which the Dock uses for no active desktop; workspace 0
            // gets id 1.
            s.id = static_cast<std::uint64_t>(*w.num) + 1;
            s.uuid = identities_.forNumber(*w.num);
        } else {
            // emplace keeps an existing entry, so a name seen in an earlier build gets the same id
            // again; a new one takes the next number after the base.
            auto [it, added] = namedIDs_.emplace(w.name, kNamedSpaceBase + namedIDs_.size());
            s.id = it->second;
            s.uuid = identities_.forName(w.name);
        }
        if (w.visible) display->current = s.id;
        if (w.focused) layout.active = s.id;
        display->spaces.push_back(std::move(s));
    }
    return layout;
}

std::string programName(const LayoutSpace& space) {
    if (!space.num) return space.name;
    const auto rest = nameAfterNumber(space.name);
    return QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size())).trimmed().toStdString();
}

std::vector<std::string> renameCommands(const std::vector<LayoutSpace>& spaces,
                                        const std::map<std::string, std::string, std::less<>>& chosen,
                                        const std::map<std::string, std::string, std::less<>>& published) {
    std::vector<std::string> out;
    std::set<std::string> names;
    for (auto& s : spaces) names.insert(s.name);
    for (auto& s : spaces) {
        if (!s.num) continue;
        std::optional<std::string> wanted;
        if (auto it = chosen.find(s.uuid); it != chosen.end() && !it->second.empty()) {
            // Compared without surrounding spaces, so a name that differs only in those is not
            // renamed.
            if (programName(s) == it->second) continue;
            wanted = numberedName(*s.num, it->second);
        }
        else if (auto was = published.find(s.uuid);
                 was != published.end() && s.name == numberedName(*s.num, was->second))
            wanted = numberedName(*s.num, "");
        if (!wanted || *wanted == s.name) continue;
        // Two workspaces cannot share a name; the window manager would refuse the rename.
        if (names.count(*wanted)) continue;
        // Follows the names as they will be once the commands so far have run, so a later rename
        // may take a name freed here. The commands must therefore run in this order.
        names.erase(s.name);
        names.insert(*wanted);
        out.push_back("rename workspace " + quotedArgument(s.name) + " to " + quotedArgument(*wanted));
    }
    return out;
}

}  // namespace platform::i3
