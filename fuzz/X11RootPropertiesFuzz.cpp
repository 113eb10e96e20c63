// SPDX-License-Identifier: GPL-3.0-or-later
// What the X11 backend reads from the root window, where any client may write anything: a
// _NET_DESKTOP_NAMES or _ZONELET_DESKTOP_UUIDS value. The first byte picks the desktop count;
// the rest is the property. Whatever it holds, the program's own uuids stay, no list grows past
// its bound or holds a repeat, and the names to publish cover every desktop.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/x11/DesktopSlots.h"

using namespace platform::x11;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t count = data[0] % 17;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    auto strings = splitNulList(bytes);

    // Read back as the list it was written as.
    fuzzing::check(splitNulList([&] {
                       auto joined = joinNulList(strings);
                       return std::vector<std::uint8_t>(joined.begin(), joined.end());
                   }()) == strings,
                   "a list read from the root does not survive being written back");

    const std::vector<std::string> known{"aaaaaaaa-0000-4000-8000-000000000001", "bbbbbbbb-0000-4000-8000-000000000002"};
    int made = 0;
    auto merged = mergeSlots(known, strings, count, [&] {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "eeeeeeee-0000-4000-8000-%012d", ++made);
        return std::string(uuid);
    });
    auto& uuids = merged.uuids;
    fuzzing::check(uuids.size() <= kMaxSlots, "the uuids grew past their bound");
    fuzzing::check(uuids.size() >= std::max(count, known.size()), "a desktop has no slot");
    fuzzing::check(uuids.size() <= std::max(count, known.size()), "a foreign list added uuids beyond the desktops");
    fuzzing::check(std::equal(known.begin(), known.end(), uuids.begin()), "the program's own uuids changed");
    std::set<std::string> distinct(uuids.begin(), uuids.end());
    fuzzing::check(distinct.size() == uuids.size(), "a slot uuid repeats");
    for (auto& s : uuids) fuzzing::check(isUUID(s), "a slot is not a uuid");
    // A foreign list is taken when it is our uuids followed by positions we adopted from it; new
    // positions made after it do not make it ignored.
    bool taken = strings.size() >= known.size() && strings.size() <= uuids.size() &&
                 std::equal(strings.begin(), strings.end(), uuids.begin());
    fuzzing::check(merged.ignoredForeign == (!strings.empty() && !taken), "an ignored list was not reported");

    // The same bytes as the names on the root.
    std::map<std::string, std::string, std::less<>> chosen{{known[1], "Mail"}};
    std::vector<std::string> windowManager{"one", "two", "three"};
    auto after = windowManagerNamesAfter(strings, uuids, chosen, windowManager);
    fuzzing::check(after.size() == std::max(strings.size(), windowManager.size()), "names went missing");
    auto published = publishedNames(uuids, chosen, after, count);
    fuzzing::check(published.size() >= count, "fewer names than desktops");
    if (count > 1) fuzzing::check(published[1] == "Mail", "a chosen name was not published");
    return 0;
}
