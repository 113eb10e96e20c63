#pragma once
// How recently each desktop was used. Clicks and key presses in other applications move the
// active ordinary desktop to the front of a stored recency order; a desktop's heat is 0.78 to
// the power of its place in that order, for the first six places, else 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Events.h"

namespace zonelet {

class SpaceHeatTracker {
public:
    static constexpr std::string_view didChange = "SpaceHeatTrackerDidChange";
    static constexpr std::string_view defaultsKey = "SpaceHeatRecency";
    // Left, right and other mouse down and key down.
    static constexpr std::uint64_t engagementMask = 0x0200040A;
    static constexpr std::size_t maxEntries = 32;
    static constexpr double decayPerPlace = 0.78;
    static constexpr std::size_t lastWarmPlace = 5;

    static SpaceHeatTracker& shared();

    SpaceHeatTracker();

    // Installs the engagement monitor, once.
    void start();
    // 0...1; with includingActive false the active desktop is left out of the ranking, so the
    // one used before it is the hottest.
    double heat(std::string_view uuid, bool includingActive) const;
    // Most recently engaged first.
    const std::vector<std::string>& recency() const { return recency_; }

    // The monitor's handler: the active ordinary desktop moves to the front. Public so that it
    // can be timed on its own.
    void recordEngagement();

private:
    std::vector<std::string> recency_;
    // Owned here, so the handler never outlives the tracker it calls.
    platform::EventMonitor monitor_;
};

}  // namespace zonelet
