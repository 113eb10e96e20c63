// SPDX-License-Identifier: GPL-3.0-or-later
// The slots file: any bytes are a list of distinct desktop uuids within the bound or refused,
// and a list that reads back is written and read again unchanged.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/x11/DesktopSlots.h"

using namespace platform::x11;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto uuids = parseSlotsFile(text);
    if (!uuids) return 0;
    fuzzing::check(uuids->size() <= kMaxSlots, "more uuids than the bound");
    std::set<std::string> distinct(uuids->begin(), uuids->end());
    fuzzing::check(distinct.size() == uuids->size(), "a repeated uuid was read");
    for (auto& s : *uuids) fuzzing::check(isUUID(s), "an entry that is not a uuid was read");
    auto encoded = encodeSlotsFile(*uuids);
    fuzzing::check(encoded.size() <= kMaxSlotsFileBytes, "a list the reader takes is written larger than it reads");
    fuzzing::check(parseSlotsFile(encoded) == uuids, "the round trip changed the list");
    return 0;
}
