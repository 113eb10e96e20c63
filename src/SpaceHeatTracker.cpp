/*
 * Ranks desktops by how lately they were worked in and turns a rank into a warmth. The constructor
 * loads the stored order, start() hooks recordEngagement() to the event monitor, and each change
 * of order is saved and then announced. heat() only reads that order, together with the heat-map
 * preference and the active Space held by SpaceManager.
 */
#include "SpaceHeatTracker.h"

#include <algorithm>
#include <cmath>

#include "AppContext.h"
#include "PreferencesStore.h"
#include "SpaceManager.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

namespace zonelet {

using platform::Value;

SpaceHeatTracker& SpaceHeatTracker::shared() { return AppContext::current().shared<SpaceHeatTracker>(); }

SpaceHeatTracker::SpaceHeatTracker() {
    // A list with anything but texts in it is ignored whole; the next engagement replaces it.
    auto stored = services().defaults->object(defaultsKey);
    if (!stored.isArrayOfStrings()) return;
    for (auto& entry : *stored.asArray()) recency_.push_back(*entry.asString());
}

void SpaceHeatTracker::start() {
    if (monitor_) return;
    auto* events = services().events;
    if (!events) return;
    monitor_ = events->addGlobalMonitor(engagementMask,
                                        [this](const platform::InputEvent&) { recordEngagement(); });
}

void SpaceHeatTracker::recordEngagement() {
    auto* active = SpaceManager::shared().activeSpace();
    if (!active || !active->isOrdinary()) return;
    const std::string& uuid = active->uuid;
    // Typing on one desktop ends here at each further key, so neither the defaults nor the
    // observers are troubled.
    if (!recency_.empty() && recency_.front() == uuid) return;

    // Taking the old entry out first keeps each uuid in the list once.
    std::erase(recency_, uuid);
    recency_.insert(recency_.begin(), uuid);
    if (recency_.size() > maxEntries) recency_.resize(maxEntries);

    Value::Array stored(recency_.begin(), recency_.end());
    services().defaults->set(defaultsKey, Value(std::move(stored)));
    services().notificationCenter->post(didChange);
}

double SpaceHeatTracker::heat(std::string_view uuid, bool includingActive) const {
    if (!PreferencesStore::shared().heatMapSigns()) return 0;
    const std::string* skipped = nullptr;
    if (!includingActive)
        if (auto* active = SpaceManager::shared().activeSpace()) skipped = &active->uuid;
    std::size_t place = 0;
    for (auto& entry : recency_) {
        // A skipped desktop uses up no place, and asked about itself it gets 0.
        if (skipped && entry == *skipped) continue;
        // Places 0, 1 and 2 give 1, 0.78 and about 0.61; place 5 gives about 0.29 and place 6
        // gives 0.
        if (entry == uuid) return place > lastWarmPlace ? 0 : std::pow(decayPerPlace, double(place));
        ++place;
    }
    return 0;
}

}  // namespace zonelet
