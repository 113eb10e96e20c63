// The "SpaceColors" document: any bytes decode or are refused without harm, and whatever
// decodes encodes and decodes again to the same records.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "PreferencesStore.h"

namespace {
bool finite(const zonelet::CodableColor& c) {
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = zonelet::PreferencesStore::decodeSpaceColors(text);
    if (!decoded) return 0;
    auto encoded = zonelet::PreferencesStore::encodeSpaceColors(*decoded);
    if (!encoded) {
        // Only a number JSON cannot write may fail the encoding.
        bool anyInfinite = false;
        for (auto& [uuid, config] : *decoded)
            anyInfinite = anyInfinite || !finite(config.foreground) || !finite(config.background);
        fuzzing::check(anyInfinite, "a decoded document failed to encode");
        return 0;
    }
    auto again = zonelet::PreferencesStore::decodeSpaceColors(*encoded);
    fuzzing::check(again.has_value(), "an encoded document does not decode");
    fuzzing::check(*again == *decoded, "the round trip changed the records");
    return 0;
}
