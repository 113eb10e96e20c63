#pragma once
// The process entry sequence, the one-time legacy migration and the application delegate that
// creates and wires every long-lived object in a fixed order.

#include <memory>
#include <optional>

#include "HotCornerWatcher.h"
#include "MenuBarController.h"
#include "SpaceManager.h"
#include "SpaceSignWindowController.h"
#include "SwipeWatcher.h"
#include "platform/NotificationCenter.h"

namespace zonelet {

inline constexpr std::string_view kLegacyDomain = "com.roomstacks.app";
inline constexpr std::string_view kDidMigrateKey = "DidMigrateLegacyDefaults";

void migrateLegacyDefaultsIfNeeded();

class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    void applicationDidFinishLaunching();

    std::unique_ptr<SpaceObserver> observer;
    std::unique_ptr<MenuBarController> menuBar;
    std::unique_ptr<SpaceSignWindowController> signs;
    std::unique_ptr<HotCornerWatcher> hot;
    std::unique_ptr<SwipeWatcher> swipes;

private:
    platform::Observation observerRegistration_;
    platform::Observation missionControlRegistration_;
};

// Entry steps before the event loop: the migration, the accessory policy, the theme-preview
// mode and the delegate. Returns the delegate to launch, or the exit status when the process
// has finished its work already.
struct EntryResult {
    std::shared_ptr<AppDelegate> delegate;
    int exitStatus = 0;
};
EntryResult runEntrySequence();

}  // namespace zonelet
