#include "AppDelegate.h"

#include "AppContext.h"
#include "MissionControlWatcher.h"
#include "OverviewWindowController.h"
#include "SpaceHeatTracker.h"
#include "SwipeWatcher.h"
#include "ThemePreviewRenderer.h"
#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Defaults.h"
#include "platform/DesktopFeatures.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"

namespace zonelet {

void migrateLegacyDefaultsIfNeeded() {
    auto& defaults = *services().defaults;
    if (defaults.object(kDidMigrateKey).asBool().value_or(false)) return;
    auto keys = defaults.keyList(kLegacyDomain);
    if (keys.isArrayOfStrings()) {
        for (auto& key : *keys.asArray()) {
            auto& name = *key.asString();
            if (!defaults.object(name).isAbsent()) continue;
            auto value = defaults.appValue(name, kLegacyDomain);
            if (!value.isAbsent()) defaults.set(name, std::move(value));
        }
        logLine("migrated " + std::to_string(keys.asArray()->size()) + " settings from legacy domain");
    }
    defaults.set(kDidMigrateKey, true);
}

EntryResult runEntrySequence() {
    migrateLegacyDefaultsIfNeeded();
    services().application->setActivationPolicy(platform::Application::ActivationPolicy::accessory);
    if (auto status = ThemePreviewRenderer::runIfRequested(services().arguments)) return {nullptr, *status};
    return {std::make_shared<AppDelegate>(), 0};
}

// The launch sequence, in its fixed order: trust prompt; SpaceObserver; registry reload; the
// Mission Control watcher; the heat tracker; the menu bar; the label controller; the hot-corner
// watcher; the swipe watcher; the tour 1.5 s later. Each object finds the ones before it ready.
void AppDelegate::applicationDidFinishLaunching() {
    auto& s = services();
    if (!s.accessibility->isProcessTrusted()) s.accessibility->isProcessTrustedWithOptions(true);

    observer = std::make_unique<SpaceObserver>();
    observerRegistration_ = s.workspace->notificationCenter().addObserver(
        std::string(platform::notifications::activeSpaceDidChange),
        [o = observer.get()] { o->activeSpaceDidChange(); });
    SpaceManager::shared().reload();
    MissionControlWatcher::shared().start();
    // Before the label controller's own observer, so that it finds the registry reloaded.
    missionControlRegistration_ = s.notificationCenter->addObserver(
        std::string(MissionControlWatcher::didChange), [o = observer.get()] { o->missionControlDidChange(); });
    SpaceHeatTracker::shared().start();
    menuBar = std::make_unique<MenuBarController>();
    signs = std::make_unique<SpaceSignWindowController>();

    auto* features = s.features;
    hot = std::make_unique<HotCornerWatcher>();
    hot->onApproach = [weak = weak_from_this(), features] {
        auto self = weak.lock();
        if (!self) return;
        // Where the other desktops' labels cannot show over this one, the corner opens the
        // program's own overview of the desktops.
        if (features && features->needsOwnOverview()) {
            OverviewWindowController::shared().open();
            return;
        }
        if (self->signs) self->signs->showAll();
    };
    hot->start();

    swipes = std::make_unique<SwipeWatcher>();
    swipes->onSwipeBegan = [weak = weak_from_this()](bool isRight) {
        if (auto self = weak.lock(); self && self->signs) self->signs->handleSwipeBegan(isRight);
    };
    swipes->start();

    // The tour visits every desktop so that each one gets its sign; where the window server binds
    // a window to any desktop directly, every sign is bound now and no desktop flips.
    if (features && features->bindsWindowsWithoutVisiting()) {
        signs->bindAllSigns();
        logLine("labels bound to all " + std::to_string(signs->windows().size()) +
                " desktops at launch; no start-up tour needed");
        return;
    }
    s.mainQueue->asyncAfter(1.5, [] { SpaceManager::shared().performAutoTour(); });
}

}  // namespace zonelet
