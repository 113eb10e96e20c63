/*
 * Keeps at most one borderless, click-through window per desktop that shows the desktop's name,
 * and reveals or hides it through its alpha. Signs on desktops out of view are primed, that is
 * given the swipe alpha ahead of time, so they can be seen while a swipe slides in and then fade
 * on arrival. Notifications run a handler, then schedule priming and adjust the pointer monitor.
 * The touring, showing and Mission Control states decide who may change alphas. The windows live
 * in windows_; signList_ and the remembered active sign hold plain pointers into it, so
 * signsChanged must follow each change of the map. Delayed work checks alive_ before using the
 * controller.
 */
#include "SpaceSignWindowController.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "AppContext.h"
#include "CGSPrivate.h"
#include "MissionControlWatcher.h"
#include "PreferencesStore.h"
#include "SpaceHeatTracker.h"
#include "SpaceManager.h"
#include "platform/Animator.h"
#include "platform/DesktopFeatures.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"

namespace zonelet {

using platform::Rect;
using platform::Window;

namespace {

// The main screen, or the first one; an empty rectangle at the origin when there is none, so
// that windows are placed somewhere harmless until the screens come back.
Rect mainScreenFrame() {
    auto* screens = services().screens;
    if (!screens) return {};
    if (auto main = screens->mainScreenFrame()) return *main;
    auto all = screens->screenFrames();
    return all.empty() ? Rect{} : all.front();
}

// The screen of the display a Space belongs to; the main screen when the platform cannot tell.
Rect screenFrameOf(std::string_view displayUUID) {
    auto* screens = services().screens;
    if (screens)
        if (auto d = screens->display(displayUUID)) return d->frame;
    return mainScreenFrame();
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

platform::Animator animator() { return platform::Animator(*services().mainQueue); }

}  // namespace

// The controller ------------------------------------------------------------------------------

SpaceSignWindowController::SpaceSignWindowController()
    : missionControl_(MissionControlWatcher::shared()), manager_(SpaceManager::shared()) {
    // The active desktop's sign is made before the observers are added; the signs of other
    // desktops wait for bindAllSigns or a swipe.
    ensureSignForActiveSpace();

    auto& s = services();
    auto& center = *s.notificationCenter;
    std::weak_ptr<bool> weak = alive_;
    // Wraps a handler so that priming and the pointer monitor are brought up to date after it,
    // which is why the handlers themselves mostly leave both alone.
    auto on = [this, weak](platform::NotificationCenter& c, std::string_view name, void (SpaceSignWindowController::*handler)()) {
        observations_.push_back(c.addObserver(std::string(name), [this, weak, handler] {
            if (!weak.lock()) return;
            (this->*handler)();
            primeAfterChange();
            followPointerWhileReactive();
        }));
    };
    // Switches of the active desktop and waking come from the workspace's own centre, the other
    // notifications from the general one.
    auto& workspace = s.workspace->notificationCenter();
    on(center, SpaceManager::didChange, &SpaceSignWindowController::spacesChanged);
    on(center, SpaceManager::activeChanged, &SpaceSignWindowController::activeChanged);
    on(center, PreferencesStore::didChange, &SpaceSignWindowController::prefsDidChange);
    on(workspace, platform::notifications::activeSpaceDidChange, &SpaceSignWindowController::workspaceSpaceDidChange);
    on(center, platform::notifications::screenParametersDidChange, &SpaceSignWindowController::screenParametersChanged);
    on(center, SpaceManager::tourWillStart, &SpaceSignWindowController::tourWillStart);
    on(center, SpaceManager::tourDidEnd, &SpaceSignWindowController::tourDidEnd);
    on(center, MissionControlWatcher::didChange, &SpaceSignWindowController::missionControlChanged);
    on(center, SpaceHeatTracker::didChange, &SpaceSignWindowController::heatDidChange);
    on(workspace, platform::notifications::didWake, &SpaceSignWindowController::systemDidWake);

    if (s.processInfo)
        activityToken_ = s.processInfo->beginActivity(
            platform::activity::userInitiatedAllowingIdleSystemSleep, activityReason);
    // Settles primesOnATick_, which primeAfterChange reads to know whether the timer does its
    // work.
    startPrimeTimer();
    pointerMovesFree_ = platform::pointerMovesAreFreeOn(s.features);
    // Where watching the pointer costs nothing the monitor stays on; elsewhere
    // followPointerWhileReactive turns it on and off as signs become visible.
    if (pointerMovesFree_) startMouseMonitor();
}

// Cancels the work items still queued. The delayed raise in showAll has no item to cancel and
// relies on its alive_ check.
SpaceSignWindowController::~SpaceSignWindowController() {
    for (auto* item : {&hideWorkItem_, &flashWorkItem_, &preArmWorkItem_, &primeWorkItem_})
        if (*item) (*item)->cancel();
}

// Returns a plain pointer that owns nothing, or null when the desktop has no sign. It must not be
// kept across a change of windows_.
platform::Window* SpaceSignWindowController::signFor(std::uint64_t spaceID) const {
    auto it = windows_.find(spaceID);
    return it == windows_.end() ? nullptr : it->second.get();
}

// Making, sizing and binding signs -------------------------------------------------------------

Rect SpaceSignWindowController::signFrame(const std::string& text) { return signFrame(text, mainScreenFrame()); }

Rect SpaceSignWindowController::signFrame(const std::string& text, const SpaceInfo& space) {
    return signFrame(text, screenFrameOf(space.displayUUID));
}

// Centres the sign on the screen and caps its size. Text 300 wide and 100 high on a 1440 by 900
// screen at the origin gives min(460, 1296) by min(220, 540), so 460 by 220 at (490, 340). An
// empty screen gives an empty size.
Rect SpaceSignWindowController::signFrame(const std::string& text, const Rect& screen) {
    QFontMetricsF metrics(SignView::signFont());
    double width = std::min(metrics.horizontalAdvance(qs(text)) + 160, 0.9 * screen.width);
    double height = std::min(metrics.height() + 120, 0.6 * screen.height);
    return {screen.midX() - width / 2, screen.midY() - height / 2, width, height};
}

Rect SpaceSignWindowController::tourOverlayFrame() {
    Rect screen = mainScreenFrame();
    return {screen.midX() - TourOverlayView::windowWidth / 2, screen.midY() - TourOverlayView::windowHeight / 2,
            TourOverlayView::windowWidth, TourOverlayView::windowHeight};
}

// Builds and fills the window but neither orders it front, binds it to its desktop nor stores it.
// The caller does these, in an order that depends on whether the desktop is the current one.
SpaceSignWindowController::WindowPtr SpaceSignWindowController::makeSignWindow(
    const SpaceInfo& entry, double alpha, bool includingActive) {
    auto name = SpaceManager::shared().displayName(entry);
    auto frame = signFrame(name, entry);
    auto window = std::make_shared<Window>(services().windows, frame, platform::stylemask::borderless);
    window->setOpaque(false);
    window->setBackgroundColor(Qt::transparent);
    window->setHasShadow(true);
    // The sign never takes a click meant for what lies under it; reactions to the pointer come
    // from the monitor instead.
    window->setIgnoresMouseEvents(true);
    window->setLevel(platform::windowlevel::floating);
    window->setCollectionBehavior(signBehavior);
    auto* view = new SignView(name);
    view->setGeometry(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
    window->setContentView(view);
    double h = SpaceHeatTracker::shared().heat(entry.uuid, includingActive);
    // A fresh view already looks right for its starting heat, so the look is applied just for a
    // different value.
    if (h != view->heat) {
        view->heat = h;
        view->applyHeat();
    }
    window->setAlphaValue(alpha);
    return window;
}

void SpaceSignWindowController::ensureSignForActiveSpace() {
    auto& manager = SpaceManager::shared();
    const SpaceInfo* entry = manager.activeSpace();
    if (!entry) return;
    auto name = manager.displayName(*entry);
    if (auto* existing = signFor(entry->spaceID)) {
        // An existing sign gets just its text here; spacesChanged also fits the frame to it.
        if (auto* view = dynamic_cast<SignView*>(existing->contentView())) view->label.setStringValue(name);
        return;
    }
    auto id = entry->spaceID;
    // Starts invisible, because the user is already looking at this desktop.
    auto window = makeSignWindow(*entry, 0.0, true);
    window->orderFront();
    // Ordering front before binding does no harm here, since the current desktop is the one the
    // sign belongs to.
    pinWindow(*window, id);
    windows_[id] = std::move(window);
    signsChanged();
}

void SpaceSignWindowController::bindAllSigns() {
    // Stays set, so spacesChanged goes on to make signs for desktops that are added later.
    bindsAll_ = true;
    bindMissingSigns();
}

void SpaceSignWindowController::bindMissingSigns() {
    auto& manager = SpaceManager::shared();
    bool made = false;
    for (auto& entry : manager.ordinarySpaces()) {
        // Existing signs are skipped, so the function can run again at any change.
        if (windows_.count(entry.spaceID)) continue;
        bool active = entry.spaceID == manager.activeSpaceID();
        auto window = makeSignWindow(entry, 0.0, active);
        // Bound first: ordered front unbound, a window would land on the current desktop too.
        pinWindow(*window, entry.spaceID);
        window->orderFront();
        windows_[entry.spaceID] = std::move(window);
        made = true;
    }
    if (!made) return;
    signsChanged();
    // Primed at once, so that a desktop reached before the next tick shows its sign.
    primeNonActiveSigns();
}

// Rebuilds the plain pointers from the map, as erasing an entry may free its window. Clearing the
// remembered desktop makes the next pointer move look up the active sign again.
void SpaceSignWindowController::signsChanged() {
    signList_.clear();
    for (auto& [id, window] : windows_) signList_.push_back(window.get());
    signLookedUpFor_.reset();
}

// Adds the desktop to those the window is on and removes none; reconcileWindowSpaces takes away
// the extra ones.
void SpaceSignWindowController::pinWindow(Window& window, std::uint64_t spaceID) {
    CGSAddWindowsToSpaces(CGSMainConnectionID(), windowList(window.windowNumber()), spaceList(spaceID));
}

namespace {
// The Spaces in a window server answer, or nothing when it is not a list of numbers.
std::optional<std::set<std::uint64_t>> spaceSet(const platform::Value& answer) {
    auto* list = answer.asArray();
    if (!list) return std::nullopt;
    std::set<std::uint64_t> out;
    for (auto& v : *list) {
        if (auto u = v.asUInt64()) {
            out.insert(*u);
        } else if (auto d = v.isReal() ? v.asDouble() : std::nullopt;
                   d && std::isfinite(*d) && *d >= 0 && *d < 18446744073709551616.0) {
            // Converting a double outside the integer's range is undefined in C++, hence the
            // checks above. 3.0 gives 3, while a negative, infinite or too large number makes the
            // whole answer count as unreadable.
            out.insert(static_cast<std::uint64_t>(*d));
        } else {
            return std::nullopt;
        }
    }
    return out;
}
}  // namespace

// Asks the window server where each sign really is and corrects it. A sign for desktop 5 found on
// 3 and 5 is taken off 3; one found on 3 alone is first added to 5 and then taken off 3.
void SpaceSignWindowController::reconcileWindowSpaces() {
    auto cid = CGSMainConnectionID();
    for (auto& [id, window] : windows_) {
        auto number = windowList(window->windowNumber());
        auto found = spaceSet(CGSCopySpacesForWindows(cid, spacesSelectorAll, number));
        // An answer that cannot be read is no proof of a wrong place, so the window is left as it
        // is.
        if (!found) continue;
        if (found->size() == 1 && *found->begin() == id) continue;
        std::string listed;
        for (auto s : *found) listed += (listed.empty() ? "" : ", ") + std::to_string(s);
        logLine("sign for space " + std::to_string(id) + " found on [" + listed + "] \u2014 re-pinning");
        // Added before the others are removed, so the window is not left without a desktop in
        // between.
        if (!found->count(id)) CGSAddWindowsToSpaces(cid, number, spaceList(id));
        platform::Value::Array others;
        for (auto s : *found)
            if (s != id) others.emplace_back(s);
        if (!others.empty()) CGSRemoveWindowsFromSpaces(cid, number, platform::Value(std::move(others)));
    }
}

void SpaceSignWindowController::reframe(Window& window, const SpaceInfo& space, const std::string& name) {
    auto frame = signFrame(name, space);
    window.setFrame(frame, true);
    // The content view does not get its size from setFrame here, so it is set to match.
    if (auto* view = window.contentView())
        view->setGeometry(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
}

void SpaceSignWindowController::spacesChanged() {
    auto& manager = SpaceManager::shared();
    auto ordinary = manager.ordinarySpaces();
    std::set<std::uint64_t> keep;
    // Signs whose desktop is not in this set are ordered out and dropped below.
    for (auto& s : ordinary) keep.insert(s.spaceID);
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (keep.count(it->first)) {
            ++it;
            continue;
        }
        it->second->orderOut();
        // erase returns the next valid iterator; advancing the erased one would be undefined.
        it = windows_.erase(it);
    }
    // Runs right after the removals, before anything can use a pointer to a dropped window.
    signsChanged();
    // A desktop added later (or added back) has its sign before its first visit.
    if (bindsAll_) bindMissingSigns();
    // Names may have changed with the desktops, and the frame depends on the name's width, so text
    // and frame are renewed together.
    for (auto& s : ordinary) {
        auto* window = signFor(s.spaceID);
        if (!window) continue;
        auto name = manager.displayName(s);
        if (auto* view = dynamic_cast<SignView*>(window->contentView())) view->label.setStringValue(name);
        reframe(*window, s, name);
    }
    refreshHeat();
    // A desktop can come to the front of another display without being reached (the one in
    // front there went away); its primed sign then fades as on an arrival instead of staying.
    if (isTouring_ || isShowing_) return;
    std::vector<WindowPtr> showing;
    for (auto id : manager.spacesInView()) {
        // The active desktop's sign is left to activeChanged and flashActiveSign.
        if (id == manager.activeSpaceID()) continue;
        if (auto it = windows_.find(id); it != windows_.end() && it->second->alphaValue() != 0)
            showing.push_back(it->second);
    }
    if (!showing.empty()) fade(showing, 0.0, arrivalFade);
}

void SpaceSignWindowController::screenParametersChanged() {
    auto& manager = SpaceManager::shared();
    for (auto& [id, window] : windows_) {
        auto& spaces = manager.spaces();
        auto entry = std::find_if(spaces.begin(), spaces.end(), [id = id](auto& s) { return s.spaceID == id; });
        // A sign whose desktop is not in the registry's list keeps its frame.
        if (entry == spaces.end()) continue;
        reframe(*window, *entry, manager.displayName(*entry));
    }
    // The overlay stays centred on the main screen as it changes.
    if (tourOverlayWindow_) tourOverlayWindow_->setFrame(tourOverlayFrame(), true);
}

// Uses the screen handler for its resizing and then brings the heat up to date. A changed swipe
// alpha or a sign turned off takes effect at the next priming.
void SpaceSignWindowController::prefsDidChange() {
    screenParametersChanged();
    refreshHeat();
}

// Updates the heat of signs other than the active one, which keeps the look it has until another
// desktop is active. An unchanged value causes no new drawing.
void SpaceSignWindowController::refreshHeat() {
    auto& manager = SpaceManager::shared();
    auto& spaces = manager.spaces();
    for (auto& [id, window] : windows_) {
        if (id == manager.activeSpaceID()) continue;
        auto entry = std::find_if(spaces.begin(), spaces.end(), [id = id](auto& s) { return s.spaceID == id; });
        if (entry == spaces.end()) continue;
        auto* view = dynamic_cast<SignView*>(window->contentView());
        if (!view) continue;
        double h = SpaceHeatTracker::shared().heat(entry->uuid, false);
        if (h != view->heat) {
            view->heat = h;
            view->applyHeat();
        }
    }
}

void SpaceSignWindowController::startPrimeTimer() {
    // The repeating timer is used just where desktops can come to the front unannounced. Elsewhere
    // a change starts primeAfterChange, and nothing runs while all is at rest.
    primesOnATick_ = platform::unannouncedOn(services().features).frontDesktops;
    if (!primesOnATick_) return;
    std::weak_ptr<bool> weak = alive_;
    primeTimer_ = services().mainQueue->scheduleRepeating(primePeriod, primePeriod, [this, weak] {
        if (!weak.lock()) return;
        primeNonActiveSigns();
        ++primeTick_;
        // Reading the displays and asking the window server is kept to one tick in
        // reconcileEveryTicks, while priming happens on each tick.
        if (primeTick_ % reconcileEveryTicks == 0) {
            // Another display's front can change with no notification (a desktop removed there):
            // the registry reads every display again, so the signs in view are the ones shown.
            SpaceManager::shared().reload();
            reconcileWindowSpaces();
        }
    });
}

void SpaceSignWindowController::primeAfterChange() {
    // With the timer running, the next tick primes the signs anyway.
    if (primesOnATick_) return;
    // A later change starts the wait again: its fades are over by the first tick.
    cancel(primeWorkItem_);
    std::weak_ptr<bool> weak = alive_;
    primeWorkItem_ = std::make_shared<platform::WorkItem>([this, weak] {
        if (!weak.lock()) return;
        ++primeTick_;
        // Cleared before the repeat below, which stores a new item in the same member.
        primeWorkItem_.reset();
        // Goes round again until a pass changes nothing. If the first pass sets two alphas, a
        // second one follows after the wait; if that finds them unchanged, the chain ends.
        if (primeNonActiveSigns()) primeAfterChange();
        followPointerWhileReactive();
    });
    services().mainQueue->asyncAfter(primePeriod, primeWorkItem_);
}

// Visibility ------------------------------------------------------------------------------------

std::vector<SpaceSignWindowController::WindowPtr> SpaceSignWindowController::signsExcept(
    std::uint64_t spaceID) const {
    // Shared pointers are handed out, so a window lives through a fade even if its desktop goes
    // away meanwhile.
    std::vector<WindowPtr> out;
    for (auto& [id, window] : windows_)
        if (id != spaceID) out.push_back(window);
    return out;
}

// Differs from signsExcept when there are several displays: each can have a desktop in front, and
// none of those signs belongs in the result.
std::vector<SpaceSignWindowController::WindowPtr> SpaceSignWindowController::signsOutOfView(
    const std::set<std::uint64_t>& inView) const {
    std::vector<WindowPtr> out;
    for (auto& [id, window] : windows_)
        if (!inView.count(id)) out.push_back(window);
    return out;
}

void SpaceSignWindowController::fade(const std::vector<WindowPtr>& windows, double alpha,
                                     double duration, std::function<void()> completion) {
    animator().runAnimationGroup(
        [&](platform::AnimationContext& context) {
            context.setDuration(duration);
            for (auto& w : windows) context.animateAlpha(*w, alpha);
        },
        std::move(completion));
}

// Leaves the pointer in place, so a cancelled item stays in its member until it is replaced or
// reset.
void SpaceSignWindowController::cancel(std::shared_ptr<platform::WorkItem>& item) {
    if (item) item->cancel();
}

// Sets the resting alphas for the current state and tells whether any of them changed. The order
// of the tests matters: swipe signs turned off hides everything, a tour leaves the alphas alone,
// Mission Control raises the signs out of view, showAll keeps control of its own signs, and
// otherwise the swipe alpha is applied.
bool SpaceSignWindowController::primeNonActiveSigns() {
    bool changed = false;
    auto set = [&changed](Window& window, double alpha) {
        changed |= window.alphaValue() != alpha;
        window.setAlphaValue(alpha);
    };
    auto& prefs = PreferencesStore::shared();
    if (!prefs.showSignInSwipeMode()) {
        for (auto& [id, window] : windows_)
            if (window->alphaValue() != 0) set(*window, 0);
        return changed;
    }
    if (isTouring_) return false;
    // The Space in front on every display is in view, as the active one is.
    const auto& inView = manager_.spacesInView();
    if (missionControl_.isActive()) {
        for (auto& [id, window] : windows_) {
            set(*window, inView.count(id) ? 0.0 : raisedAlpha);
            window->setNeedsDisplay();
        }
        return changed;
    }
    if (isShowing_) return false;
    double swipeAlpha = prefs.signSwipeAlpha();
    for (auto& [id, window] : windows_) {
        // Signs in view are skipped because they may be in the middle of their arrival fade.
        // Dismissed ones stay hidden until the active desktop changes or Mission Control opens.
        if (inView.count(id) || dismissedSpaceIDs_.count(id)) continue;
        if (window->alphaValue() != swipeAlpha) set(*window, swipeAlpha);
    }
    return changed;
}

void SpaceSignWindowController::missionControlChanged() {
    // Opening Mission Control brings back the signs the pointer had dismissed.
    if (MissionControlWatcher::shared().isActive()) dismissedSpaceIDs_.clear();
    primeNonActiveSigns();
}

void SpaceSignWindowController::showAll() {
    if (!PreferencesStore::shared().showSignAfterSelection() || MissionControlWatcher::shared().isActive())
        return;
    // A waiting arrival fade would otherwise work against the alphas set here.
    cancel(flashWorkItem_);
    cancel(preArmWorkItem_);
    isShowing_ = true;
    // A copy, which the delayed raise below captures, so it leaves out the same desktops that are
    // hidden here even if the view changes in between.
    auto inView = SpaceManager::shared().spacesInView();
    for (auto id : inView)
        if (auto* sign = signFor(id)) {
            sign->setCollectionBehavior(showingActiveBehavior);
            sign->setAlphaValue(0);
        }
    auto& queue = *services().mainQueue;
    std::weak_ptr<bool> weak = alive_;
    queue.asyncAfter(showAllRaiseDelay, [this, weak, inView] {
        // The display may have been hidden again during the delay; raising the signs then would
        // leave them standing.
        if (!weak.lock() || !isShowing_) return;
        for (auto& w : signsOutOfView(inView)) w->setAlphaValue(raisedAlpha);
    });
    // Calling showAll again while the signs are up replaces the pending end and so starts the full
    // duration anew.
    cancel(hideWorkItem_);
    hideWorkItem_ = std::make_shared<platform::WorkItem>([this, weak] {
        if (weak.lock()) hideAll();
    });
    queue.asyncAfter(showAllDuration, hideWorkItem_);
    // While the signs are showing, pointing at one ends the display, which needs the monitor.
    followPointerWhileReactive();
}

void SpaceSignWindowController::hideAll() {
    if (!isShowing_) return;
    // Cleared at the start, so a second call returns at once and a raise still waiting does
    // nothing.
    isShowing_ = false;
    cancel(flashWorkItem_);
    cancel(preArmWorkItem_);
    cancel(hideWorkItem_);
    hideWorkItem_.reset();
    std::vector<WindowPtr> all;
    for (auto& [id, window] : windows_) {
        // Put back on all signs, since it is not recorded which ones showAll had changed.
        window->setCollectionBehavior(signBehavior);
        all.push_back(window);
    }
    fade(all, 0.0, hideAllFade);
    // The others are primed again once they have faded.
    primeAfterChange();
    followPointerWhileReactive();
}

void SpaceSignWindowController::startMouseMonitor() {
    stopMouseMonitor();
    std::weak_ptr<bool> weak = alive_;
    mouseMonitor_ = services().events->addGlobalMonitor(platform::nsevent::maskMouseMoved,
                                                        [this, weak](const platform::InputEvent&) {
                                                            if (weak.lock()) handleMouseMoved();
                                                        });
}

void SpaceSignWindowController::stopMouseMonitor() { mouseMonitor_.reset(); }

// Keeps the monitor running just while a move could matter: during showAll, or while the active
// sign is more visible than dismissAbove. Has to be called whenever either may have changed,
// including at the end of a fade.
void SpaceSignWindowController::followPointerWhileReactive() {
    if (pointerMovesFree_) return;
    auto* active = signFor(manager_.activeSpaceID());
    bool reacts = isShowing_ || (active && active->alphaValue() > dismissAbove);
    if (reacts && !mouseMonitor_)
        startMouseMonitor();
    else if (!reacts && mouseMonitor_)
        stopMouseMonitor();
}

// Runs for each pointer move, so it does as little as it can. The active sign is looked up once
// per desktop and then remembered, even when the result is null.
void SpaceSignWindowController::handleMouseMoved() {
    if (missionControl_.isActive()) return;
    if (isShowing_) return hideIfPointedAt();
    auto a = manager_.activeSpaceID();
    auto* sign = signLookedUpFor_ == a ? activeSign_ : lookUpActiveSign(a);
    // At rest the active sign is invisible: the pointer is not even read.
    if (sign && sign->alphaValue() > dismissAbove) [[unlikely]]
        dismissIfPointedAt(a);
}

platform::Window* SpaceSignWindowController::lookUpActiveSign(std::uint64_t activeSpaceID) {
    signLookedUpFor_ = activeSpaceID;
    return activeSign_ = signFor(activeSpaceID);
}

// Out of line, so that the handler at rest sets up no frame for them.
void SpaceSignWindowController::dismissIfPointedAt(std::uint64_t activeSpaceID) {
    // The caller has checked that activeSign_ is not null.
    if (!activeSign_->frame().contains(services().events->mouseLocation())) return;
    // Recorded before the fade, so that priming does not bring the sign back after the pointer has
    // dismissed it.
    dismissedSpaceIDs_.insert(activeSpaceID);
    std::weak_ptr<bool> weak = alive_;
    // The entry exists, because signsChanged resets the lookup whenever the map changes. When the
    // fade is over the monitor may no longer be needed.
    fade({windows_.at(activeSpaceID)}, 0.0, dismissFade, [this, weak] {
        if (weak.lock()) followPointerWhileReactive();
    });
}

void SpaceSignWindowController::hideIfPointedAt() {
    auto p = services().events->mouseLocation();
    // Frames alone decide, whatever a sign's alpha is, and the first hit ends the search.
    for (auto* window : signList_)
        if (window->frame().contains(p)) return hideAll();
}

// Gets the signs ready as a swipe starts: those out of view take the swipe alpha at once, and the
// neighbour being swiped to gets a sign if it has none.
void SpaceSignWindowController::handleSwipeBegan(bool isRight) {
    auto& prefs = PreferencesStore::shared();
    if (!prefs.showSignInSwipeMode() || isTouring_) return;
    auto& manager = SpaceManager::shared();
    auto a = manager.activeSpaceID();
    double o = prefs.signSwipeAlpha();
    cancel(flashWorkItem_);
    auto others = signsOutOfView(manager.spacesInView());
    animator().runAnimationGroup([&](platform::AnimationContext& context) {
        context.setDuration(0);
        context.setAllowsImplicitAnimation(false);
        for (auto& w : others) context.animateAlpha(*w, o);
    });
    for (auto& w : others) w->setAlphaValue(o);

    auto desktops = manager.ordinarySpaces();
    auto at = std::find_if(desktops.begin(), desktops.end(), [a](auto& s) { return s.spaceID == a; });
    // The active space may not be an ordinary desktop, and then it has no neighbour to work out.
    if (at == desktops.end()) return;
    // With four desktops and the third active (index 2), right leads to index 3 and left to 1.
    // From index 3, right gives 4, which is past the end, so no sign is made.
    auto position = (at - desktops.begin()) + (isRight ? 1 : -1);
    if (position < 0 || position >= static_cast<std::ptrdiff_t>(desktops.size())) return;
    auto& destination = desktops[static_cast<std::size_t>(position)];
    // A swipe stays on its display: the next desktop of another display is not where it goes.
    if (destination.displayUUID != at->displayUUID) return;
    if (windows_.count(destination.spaceID)) return;
    auto window = makeSignWindow(destination, o, false);
    window->orderFront();
    auto cid = CGSMainConnectionID();
    CGSAddWindowsToSpaces(cid, windowList(window->windowNumber()), spaceList(destination.spaceID));
    // Ordering the window front unbound has put it on the current desktop too, so that one is
    // taken away again.
    CGSRemoveWindowsFromSpaces(cid, windowList(window->windowNumber()), spaceList(a));
    windows_[destination.spaceID] = std::move(window);
    signsChanged();
}

void SpaceSignWindowController::activeChanged() {
    // Remembered before hideAll clears the flag. After a showAll the signs are already fading, so
    // no arrival fade is started below.
    bool wasShowing = isShowing_;
    if (wasShowing) hideAll();
    dismissedSpaceIDs_.clear();
    auto& manager = SpaceManager::shared();
    // Has to be read before the next step makes the missing sign.
    bool lacked = !(manager.activeSpace() && windows_.count(manager.activeSpaceID()));
    ensureSignForActiveSpace();
    // Comes after the sign is made, so a new one is checked as well.
    reconcileWindowSpaces();
    auto a = manager.activeSpaceID();
    refreshHeat();
    cancel(flashWorkItem_);
    cancel(preArmWorkItem_);
    if (isTouring_) {
        // During a tour the desktops pass by without their signs.
        for (auto& w : signsExcept(a)) w->setAlphaValue(0);
        return;
    }
    bool swipeMode = PreferencesStore::shared().showSignInSwipeMode();
    double target = swipeMode ? PreferencesStore::shared().signSwipeAlpha() : 0.0;
    // Sets the signs of desktops just left back to the swipe alpha, ready for a way back, or to 0
    // when swipe signs are off.
    for (auto& w : signsOutOfView(manager.spacesInView())) w->setAlphaValue(target);
    // A sign made just now is already at alpha 0, so there is nothing to fade; the argument leaves
    // it out.
    if (!wasShowing && swipeMode) flashActiveSign(!lacked);
}

void SpaceSignWindowController::flashActiveSign(bool includingActive) {
    auto& manager = SpaceManager::shared();
    std::vector<WindowPtr> arrived;
    if (includingActive && manager.activeSpace())
        if (auto it = windows_.find(manager.activeSpaceID()); it != windows_.end()) arrived.push_back(it->second);
    // A sign still showing in front on another display (its own arrival fade was cancelled by
    // this change) fades with the active one rather than stay there.
    for (auto id : manager.spacesInView()) {
        if (id == manager.activeSpaceID()) continue;
        if (auto it = windows_.find(id); it != windows_.end() && it->second->alphaValue() != 0)
            arrived.push_back(it->second);
    }
    if (arrived.empty()) return;
    cancel(flashWorkItem_);
    std::weak_ptr<bool> weak = alive_;
    // The windows are captured by value and so stay alive until the fade has run, even if their
    // desktops are removed.
    flashWorkItem_ = std::make_shared<platform::WorkItem>([this, weak, arrived] {
        if (weak.lock()) fade(arrived, 0.0, arrivalFade, [this, weak] {
            if (weak.lock()) followPointerWhileReactive();
        });
    });
    // A delay of 0 still goes through the queue, so the fade starts after this change has been
    // handled and the next change can cancel it.
    services().mainQueue->asyncAfter(0, flashWorkItem_);
}

void SpaceSignWindowController::tourWillStart() {
    // From here on primeNonActiveSigns leaves the alphas alone and handleSwipeBegan returns early,
    // so the signs hidden next are not raised by either.
    isTouring_ = true;
    for (auto& [id, window] : windows_) window->setAlphaValue(0);
    showTourOverlay();
}

void SpaceSignWindowController::tourDidEnd() {
    // Priming can work again once this is cleared; the observer wrapper or the timer then restores
    // the resting alphas.
    isTouring_ = false;
    hideTourOverlay();
}

// The tour overlay ------------------------------------------------------------------------------

void SpaceSignWindowController::showTourOverlay() {
    // A second start keeps the overlay that is already there.
    if (tourOverlayWindow_) return;
    auto frame = tourOverlayFrame();
    auto window = std::make_shared<Window>(services().windows, frame, platform::stylemask::borderless);
    window->setOpaque(false);
    window->setBackgroundColor(Qt::transparent);
    window->setHasShadow(true);
    window->setIgnoresMouseEvents(true);
    // A level above the signs' floating one, so the overlay is not covered by them.
    window->setLevel(platform::windowlevel::status);
    window->setCollectionBehavior(overlayBehavior);
    window->setContentView(new TourOverlayView(
        QRect(0, 0, static_cast<int>(TourOverlayView::windowWidth), static_cast<int>(TourOverlayView::windowHeight))));
    // Invisible before it is ordered front, so it does not flash up ahead of the fade.
    window->setAlphaValue(0);
    window->orderFront();
    fade({window}, 1.0, overlayFadeIn);
    tourOverlayWindow_ = std::move(window);
}

void SpaceSignWindowController::hideTourOverlay() {
    if (!tourOverlayWindow_) return;
    // Moved out of the member at once, so a tour that starts during the fade gets a new overlay
    // instead of finding the old one.
    auto window = std::move(tourOverlayWindow_);
    tourOverlayWindow_.reset();
    // The completion holds the last reference needed: it keeps the window alive through the fade
    // and then orders it out.
    fade({window}, 0.0, overlayFadeOut, [window] { window->orderOut(); });
}

}  // namespace zonelet
