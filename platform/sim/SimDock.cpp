/*
 * Finds the ordinary desktop a swipe leads to among the Spaces of one display.
 */
#include "platform/sim/SimDock.h"

namespace sim {

std::optional<std::uint64_t> SimDock::neighbour(std::uint64_t from, bool towardsNext) const {
    auto index = desktop_.displayIndexOf(from);
    if (!index) return std::nullopt;
    auto& spaces = desktop_.displays()[*index].spaces;
    std::ptrdiff_t at = 0;
    while (spaces[static_cast<std::size_t>(at)].id != from) ++at;
    std::ptrdiff_t step = towardsNext ? 1 : -1;
    // The index is signed so a leftward walk can end at -1. With types 0, 4, 0 the first leads to
    // the third.
    for (auto i = at + step; i >= 0 && i < static_cast<std::ptrdiff_t>(spaces.size()); i += step)
        if (spaces[static_cast<std::size_t>(i)].type == 0) return spaces[static_cast<std::size_t>(i)].id;
    return std::nullopt;
}

}  // namespace sim
