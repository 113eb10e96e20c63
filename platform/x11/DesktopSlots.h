#pragma once
// EWMH desktops have no identity, only a position. A slot list gives every position a uuid that
// outlives the desktop: a desktop removed from the end and added back finds its slot, and so
// its uuid, again. Pure functions over plain lists, so the rules are testable without X.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

namespace platform::x11 {

// More desktop positions than any window manager offers; no slot list grows beyond this, so the
// slots file stays far below what its reader accepts.
inline constexpr std::size_t kMaxSlots = 1024;

// The slots to use, and whether some of `foreign` had to be ignored. `known` are the program's
// own (from its file, or what it holds while running): they stay as they are. `foreign` (the
// root window's list, which any client may write) may only add the positions after them, up to
// `count` and not beyond kMaxSlots, with uuids not used already; a position it cannot fill ends
// what it adds. New uuids then fill every position up to `count`. Entries of `known` that are
// not uuids or repeat one are dropped.
struct SlotsMerge {
    std::vector<std::string> uuids;
    bool ignoredForeign = false;  // `foreign` said something else than the result
};
SlotsMerge mergeSlots(const std::vector<std::string>& known, const std::vector<std::string>& foreign,
                      std::size_t count, const std::function<std::string()>& newUUID);

// The slots file, {"slots": ["<uuid>", ...]}: its slots, or nothing when it is not exactly that
// (another shape, an entry that is not a uuid, a repeat, more than kMaxSlots).
std::optional<std::vector<std::string>> parseSlotsFile(std::string_view text);
std::string encodeSlotsFile(const std::vector<std::string>& uuids);

// The slots file on disk. Only a regular file of at most kMaxSlotsFileBytes is read (the
// largest list the program writes is a small part of that).
inline constexpr std::uintmax_t kMaxSlotsFileBytes = 1 << 20;
struct SlotsFileRead {
    enum class State { missing, read, damaged };
    State state = State::missing;
    std::vector<std::string> uuids;
    std::string problem;  // why it is damaged
};
SlotsFileRead readSlotsFile(const std::filesystem::path& path);
// Moves a damaged file aside (<file>.unreadable, or -1, -2, ... when taken): the name it got,
// or nothing (with the reason) when it could not be moved.
struct KeptAside {
    std::optional<std::filesystem::path> aside;
    std::string problem;
};
KeptAside keepSlotsFileAside(const std::filesystem::path& path);
// Writes the file atomically (a temporary beside it, renamed over it, the folder synced), so
// that a kill at any moment leaves either the old list or the new one. False when it failed.
bool writeSlotsFile(const std::filesystem::path& path, const std::vector<std::string>& uuids, std::string* problem = nullptr);

// Whether the text is a uuid in the 8-4-4-4-12 hexadecimal form.
bool isUUID(const std::string& text);

// The names to publish for `count` desktops: a chosen name where the slot's uuid has one,
// otherwise the window manager's own name for that position (empty when it has none). The
// window manager's names of removed desktops stay after them, so that a desktop added back
// shows its name again; empty names are dropped from the end, but never below `count`.
std::vector<std::string> publishedNames(const std::vector<std::string>& uuids,
                                        const std::map<std::string, std::string, std::less<>>& chosen,
                                        const std::vector<std::string>& windowManagerNames,
                                        std::size_t count);

// The window manager's names after `seen` appeared on the root: a position whose name is the one
// chosen for it keeps the window manager's earlier name; any other name is the window manager's
// (or another pager's) own.
std::vector<std::string> windowManagerNamesAfter(const std::vector<std::string>& seen,
                                                 const std::vector<std::string>& uuids,
                                                 const std::map<std::string, std::string, std::less<>>& chosen,
                                                 const std::vector<std::string>& windowManagerNames);

// The desktops another program renamed, as (slot uuid, name), when `seen` appeared on the root
// where the program had published `published`: a position of a desktop whose name differs from
// both what was published and the window manager's own (a window manager writing its configured
// names again, as it does at every start, renames nothing); an empty name renames nothing.
std::vector<std::pair<std::string, std::string>> outsideRenames(const std::vector<std::string>& seen,
                                                                const std::vector<std::string>& published,
                                                                const std::vector<std::string>& windowManagerNames,
                                                                const std::vector<std::string>& uuids,
                                                                std::size_t count);

// A list of UTF-8 strings as X keeps it (each one terminated by a NUL) and back. A missing
// final NUL still ends the last string.
std::vector<std::string> splitNulList(const std::vector<std::uint8_t>& bytes);
std::string joinNulList(const std::vector<std::string>& strings);

}  // namespace platform::x11
