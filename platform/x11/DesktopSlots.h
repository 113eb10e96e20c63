#pragma once
// EWMH desktops have no identity, only a position. A slot list gives every position a uuid that
// outlives the desktop: a desktop removed from the end and added back finds its slot, and so
// its uuid, again. Pure functions over plain lists, so the rules are testable without X.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::x11 {

// The slots to use: those of the running session (`session`, kept on the root window) first,
// then remembered ones from an earlier session (`remembered`, kept in a file) for positions the
// session has not seen, then new uuids until there are at least `count`. Entries that are not
// uuids, and repeats, are dropped.
std::vector<std::string> mergeSlots(const std::vector<std::string>& session,
                                    const std::vector<std::string>& remembered, std::size_t count,
                                    const std::function<std::string()>& newUUID);

// Whether the text is a uuid in the 8-4-4-4-12 hexadecimal form.
bool isUUID(const std::string& text);

// The names to publish for `slotCount` positions: a chosen name where the slot's uuid has one,
// otherwise the window manager's own name for that position (empty when it has none).
std::vector<std::string> publishedNames(const std::vector<std::string>& slots,
                                        const std::map<std::string, std::string, std::less<>>& chosen,
                                        const std::vector<std::string>& windowManagerNames,
                                        std::size_t slotCount);

// The window manager's names after `seen` appeared on the root: a position whose name is the one
// chosen for it keeps the window manager's earlier name; any other name is the window manager's
// (or another pager's) own.
std::vector<std::string> windowManagerNamesAfter(const std::vector<std::string>& seen,
                                                 const std::vector<std::string>& slots,
                                                 const std::map<std::string, std::string, std::less<>>& chosen,
                                                 const std::vector<std::string>& windowManagerNames);

// A list of UTF-8 strings as X keeps it (each one terminated by a NUL) and back. A missing
// final NUL still ends the last string.
std::vector<std::string> splitNulList(const std::vector<std::uint8_t>& bytes);
std::string joinNulList(const std::vector<std::string>& strings);

}  // namespace platform::x11
