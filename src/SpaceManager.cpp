/*
 * Builds the list of Spaces from the window server's report, keeps the users' names for them and
 * moves between desktops. reload() reads the report and hands it to update(), which refreshes the
 * members derived from the list before it posts a notification. A switch goes out as posted swipe
 * events or as a direct request to the window server; neither writes the registry, which learns of
 * the move through a reload(). The tour chains such steps on the main queue, each ended by an
 * arrival or a timeout. Delayed blocks check alive_ before they touch the manager.
 */
#include "SpaceManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <QCoreApplication>
#include <QString>

#include "AppContext.h"
#include "CGSPrivate.h"
#include "MissionControlWatcher.h"
#include "platform/DesktopFeatures.h"
#include "PreferencesStore.h"
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/Events.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"
#include "platform/Translation.h"

namespace zonelet {

using platform::Value;

// QString does the trimming because it knows Unicode white space, which a trim byte by byte would
// miss. The explicit size means that the view needs no terminating null.
std::string trimmedName(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed().toStdString();
}

namespace {

platform::MainQueue& queue() { return *services().mainQueue; }

// "Desktop 3": a desktop without a name of its own, by its number on its display.
std::string numberedName(int number) {
    return QCoreApplication::translate("Desktop", "Desktop %1").arg(number).toStdString();
}

// 2^-149, the smallest positive single-precision value: a fling of practically no distance.
constexpr double kSmallestFloat = static_cast<double>(std::numeric_limits<float>::denorm_min());

// Progress and velocity both carry the direction in their sign, and the two velocity fields get
// the same value. Callers send phase 1 first, phase 2 in between and phase 4 last.
void postSwipeEvent(std::int64_t phase, double progress, double velocity) {
    auto* events = services().events;
    if (!events) return;  // no event system: nothing can be created or posted
    platform::CGEvent e;
    e.setIntegerValueField(platform::dockswipe::fieldEventClass, platform::dockswipe::dockControlClass);
    e.setIntegerValueField(platform::dockswipe::fieldGestureKind, platform::dockswipe::swipeKind);
    e.setIntegerValueField(platform::dockswipe::fieldPhase, phase);
    e.setDoubleValueField(platform::dockswipe::fieldProgress, progress);
    e.setIntegerValueField(platform::dockswipe::fieldAxis, platform::dockswipe::horizontalAxis);
    e.setDoubleValueField(platform::dockswipe::fieldVelocityX, velocity);
    e.setDoubleValueField(platform::dockswipe::fieldVelocityX2, velocity);
    events->post(std::move(e), platform::cgevent::tapLocationSession);
}

}  // namespace

// The number is left out: entries that differ only in it share a hash and are told apart by ==,
// while equal entries still hash alike. Each mix feeds in the hash so far, so the order of the
// fields counts and equal texts in uuid and displayUUID do not cancel out.
std::size_t SpaceInfoHash::operator()(const SpaceInfo& s) const {
    std::size_t h = std::hash<std::uint64_t>{}(s.spaceID);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>{}(s.uuid));
    mix(std::hash<std::string>{}(s.displayUUID));
    mix(std::hash<std::int64_t>{}(s.type));
    return h;
}


SpaceManager::SpaceManager() {
    auto stored = services().defaults->object(defaultsKey);
    if (auto* dict = stored.asDictionary()) {
        // Gathered apart from names_, so that the early return below leaves no half-read set of
        // names behind.
        std::map<std::string, std::string, std::less<>> names;
        for (auto& [uuid, value] : *dict) {
            auto* text = value.asString();
            if (!text) return;  // one value of another kind: the whole entry is ignored
            names.emplace(uuid, *text);
        }
        names_ = std::move(names);
    }
}

std::vector<SpaceInfo> SpaceManager::ordinarySpaces() const {
    std::vector<SpaceInfo> out;
    for (auto& s : spaces_)
        if (s.isOrdinary()) out.push_back(s);
    return out;
}

// An answer that is not an array of dictionaries leaves the list empty, and update() then takes it
// that there are no Spaces; the names are kept apart and survive this.
void SpaceManager::reload() {
    auto cid = CGSMainConnectionID();
    auto displays = CGSCopyManagedDisplaySpaces(cid);
    std::vector<SpaceInfo> list;
    std::map<std::string, std::uint64_t, std::less<>> current;
    if (displays.isArrayOfDictionaries()) {
        for (auto& display : *displays.asArray()) {
            auto* id = display["Display Identifier"].asString();
            std::string displayText = id ? *id : "Main";
            auto& front = display["Current Space"];
            // id64 is asked only where ManagedSpaceID is not an integer at all. If two displays
            // come with the same text, emplace keeps the first one's front Space.
            if (auto frontID = front["ManagedSpaceID"].isInteger() ? front["ManagedSpaceID"].asUInt64()
                                                                   : front["id64"].asUInt64())
                current.emplace(displayText, *frontID);
            auto& spaces = display["Spaces"];
            if (!spaces.isArrayOfDictionaries()) continue;
            for (auto& space : *spaces.asArray()) {
                // Identifiers are unsigned; a negative one is no identifier.
                auto spaceID = space["ManagedSpaceID"].isInteger() ? space["ManagedSpaceID"].asUInt64()
                                                                   : space["id64"].asUInt64();
                if (!spaceID) continue;
                auto* uuid = space["uuid"].asString();
                // An entry without a type falls back to 0 below and so counts as an ordinary
                // desktop.
                auto type = space["type"].asInt64();
                // A number past what a desktop number holds counts as none.
                auto number = space["number"].asInt64().value_or(0);
                if (number > std::numeric_limits<int>::max()) number = 0;
                // A Space without a uuid gets one from its identifier, 7 giving "space-7", because
                // names and recency are kept by uuid. A negative number is stored as 0, which
                // means numbered by place.
                list.push_back({*spaceID, uuid ? *uuid : "space-" + std::to_string(*spaceID),
                                displayText, type.value_or(0), number > 0 ? number : 0});
            }
        }
    }
    auto active = CGSGetActiveSpace(cid);
    // Set before the update announces anything, so that its observers see the displays as they are.
    currentSpaceIDs_ = std::move(current);
    update(std::move(list), active);
}

void SpaceManager::update(std::vector<SpaceInfo> spaces, std::uint64_t activeSpaceID) {
    // Both comparisons need the old state, so this one is made, and the old active identifier
    // kept, before the members are overwritten.
    bool listChanged = spaces != spaces_;
    auto oldActive = activeSpaceID_;
    // This replaces the elements that activeSpace_ points to, so the pointer must not be used
    // until it is looked up again below. Pointers and references into the list that a caller kept
    // from before are void as well.
    spaces_ = std::move(spaces);
    numberDesktops();
    activeSpaceID_ = activeSpaceID;
    // The active Space may be absent from the list; activeSpace_ is then null while activeSpaceID_
    // still holds the identifier.
    auto found = std::ranges::find(spaces_, activeSpaceID_, &SpaceInfo::spaceID);
    activeSpace_ = found == spaces_.end() ? nullptr : &*found;
    inView_ = {activeSpaceID_};
    // With Space 5 active on display A, A's own entry still saying 3 and display B showing 9, the
    // result is 5 and 9. Without a known active Space no display is left out.
    for (auto& [display, id] : currentSpaceIDs_) {
        // The active display's own entry may lag behind the active Space; the active one counts.
        if (activeSpace_ && display == activeSpace_->displayUUID) continue;
        inView_.insert(id);
    }

    auto& defaults = *services().defaults;
    // The stored set only grows here: uuids of desktops that are gone stay in it. A stored value
    // of another kind is dropped and the set starts anew from the present list.
    std::set<std::string> known;
    auto stored = defaults.object(knownUUIDsKey);
    if (stored.isArrayOfStrings())
        for (auto& v : *stored.asArray()) known.insert(*v.asString());
    for (auto& s : spaces_)
        if (s.isOrdinary()) known.insert(s.uuid);
    Value::Array out;
    for (auto& uuid : known) out.emplace_back(uuid);
    defaults.set(knownUUIDsKey, Value(std::move(out)));

    auto& center = *services().notificationCenter;
    // Posted last, when the list, numbers, active pointer and Spaces in view agree, since
    // observers may read any of them. A change of both posts the list's notification first.
    if (listChanged) center.post(didChange);
    if (activeSpaceID_ != oldActive) center.post(activeChanged);
}

void SpaceManager::numberDesktops() {
    desktopNumbers_.assign(spaces_.size(), 0);
    firstIndexOfID_.clear();
    // The keys are views into spaces_, which must not change during the loop.
    std::map<std::string_view, int> perDisplay;
    for (std::size_t i = 0; i < spaces_.size(); ++i) {
        auto& s = spaces_[i];
        // try_emplace leaves an existing entry alone, so a repeated identifier keeps its first
        // index.
        firstIndexOfID_.try_emplace(s.spaceID, i);
        // An ordinary desktop, a full-screen Space and another ordinary desktop on one display get
        // 1, 0 and 2. A desktop with a number of its own keeps it and does not advance the count;
        // reload() lets no number through that is too big for the cast.
        if (s.isOrdinary())
            desktopNumbers_[i] = s.number > 0 ? static_cast<int>(s.number) : ++perDisplay[s.displayUUID];
    }
}

// The user's name comes first, then the number worked out by numberDesktops(), then a count along
// the list. A stored name that is empty counts as none.
std::string SpaceManager::displayName(const SpaceInfo& space) const {
    if (auto it = names_.find(space.uuid); it != names_.end() && !it->second.empty())
        return it->second;
    if (auto it = firstIndexOfID_.find(space.spaceID); it != firstIndexOfID_.end()) {
        auto i = it->second;
        // The whole entry is compared, not just the identifier, because the caller may hold an
        // older copy or the second entry of a repeated identifier.
        if (spaces_[i] == space && desktopNumbers_[i] > 0) return numberedName(desktopNumbers_[i]);
    }
    // Not the first entry of its identifier (a list that repeats one): counted along the list.
    int position = 0;
    for (auto& s : spaces_) {
        if (s.displayUUID != space.displayUUID || !s.isOrdinary()) continue;
        ++position;
        if (s == space) return numberedName(position);
    }
    // Reached by unnamed Spaces that are not ordinary desktops, and by entries no longer in the
    // list.
    return platform::translated("Desktop", "Desktop");
}

// The name belongs to the uuid, not to the place in the list, so it follows a desktop that is
// moved. The whole dictionary is written each time, and didChange is posted even if the name stays
// the same.
void SpaceManager::setName(std::string_view name, const SpaceInfo& space) {
    auto text = trimmedName(name);
    if (text.empty())
        names_.erase(space.uuid);
    else
        names_.insert_or_assign(space.uuid, text);
    Value::Dictionary stored;
    for (auto& [uuid, n] : names_) stored.emplace(uuid, Value(n));
    services().defaults->set(defaultsKey, Value(std::move(stored)));
    services().notificationCenter->post(didChange);
}

bool SpaceManager::takeOutsideName(std::string_view uuid, std::string_view name) {
    // The other program may have renamed a desktop made since the last report, so the list is read
    // afresh before the search.
    reload();
    auto it = std::find_if(spaces_.begin(), spaces_.end(), [uuid](auto& s) { return s.uuid == uuid; });
    if (it == spaces_.end()) return false;
    // A copy, because setName() posts didChange and an observer that reloads would replace the
    // list under the iterator. The old name is also read before the change, for the log.
    auto space = *it;
    auto was = displayName(space);
    setName(name, space);
    if (trimmedName(name).empty())
        logLine("desktop " + was + " lost its name in another program, and is " + displayName(space) + " again");
    else
        logLine("desktop " + was + " renamed to " + std::string(name) + " in another program");
    return true;
}

// Switching --------------------------------------------------------------------------------

void SpaceManager::switchTo(const SpaceInfo& target) {
    if (target.spaceID == activeSpaceID_) return;
    // Asked before the trust check, so a desktop that switches directly needs no Accessibility
    // permission.
    if (auto* features = services().features; features && features->switchesDirectly()) {
        directSwitch(target, DirectReason::windowManager);
        return;
    }
    if (!services().accessibility->isProcessTrusted()) {
        directSwitch(target, DirectReason::noAccessibility);
        return;
    }
    // A full-screen Space has no place among the desktops a swipe walks through.
    if (auto* start = activeSpace(); start && !start->isOrdinary()) {
        directSwitch(target, DirectReason::fromFullScreen);
        return;
    }
    auto desktops = ordinarySpaces();
    // Both searches run over the same local copy, which is what allows the two iterators to be
    // compared and subtracted below.
    auto find = [&](std::uint64_t id) {
        return std::find_if(desktops.begin(), desktops.end(),
                            [id](auto& s) { return s.spaceID == id; });
    };
    auto from = find(activeSpaceID_);
    auto to = find(target.spaceID);
    // Swipes only join ordinary desktops, so nothing is sent if either end is not one or the
    // active Space is unknown.
    if (from == desktops.end() || to == desktops.end() || from == to) return;
    // A swipe never leaves its display: a target on another display is reached directly.
    if (to->displayUUID != from->displayUUID) {
        directSwitch(target, DirectReason::otherDisplay);
        return;
    }
    // From index 1 to index 4 this makes three swipes to the right, animated ones starting at 0,
    // 0.22 and 0.44 s. An animated swipe lasts 9 * 0.018 = 0.162 s, so each is over before the
    // next begins; a shorter pause than that would mix their events.
    auto n = std::abs(to - from);
    auto direction = to > from ? ISSDirection::right : ISSDirection::left;
    bool instant = PreferencesStore::shared().instantMenuSwitch();
    double pause = instant ? 0.05 : 0.22;
    std::weak_ptr<bool> weak = alive_;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        queue().asyncAfter(static_cast<double>(i) * pause, [this, weak, direction, instant] {
            if (!weak.lock()) return;
            if (instant)
                instantDockSwipe(direction);
            else
                animatedDockSwipe(direction);
        });
    }
}

// Each text starts with a blank because it is appended straight to the log line. The switch has no
// default, so a compiler can warn about a reason added without a text.
std::string_view SpaceManager::directReasonText(DirectReason reason) {
    switch (reason) {
        case DirectReason::noAccessibility: return " (no Accessibility)";
        case DirectReason::otherDisplay: return " (other display)";
        case DirectReason::fromFullScreen: return " (from a full-screen Space)";
        case DirectReason::afterTour: return " (back as before the tour)";
        case DirectReason::windowManager: return " (the window manager's own switch)";
    }
    return {};
}

// Reads the server's list again instead of using the registry, as the request needs the display
// identifier that the server itself gives for the Space. A target no longer listed is passed over
// without a log line.
void SpaceManager::directSwitch(const SpaceInfo& target, DirectReason reason) {
    auto cid = CGSMainConnectionID();
    auto displays = CGSCopyManagedDisplaySpaces(cid);
    if (!displays.isArrayOfDictionaries() || displays.asArray()->empty()) return;
    for (auto& display : *displays.asArray()) {
        auto* id = display["Display Identifier"].asString();
        auto& spaces = display["Spaces"];
        if (!id || !spaces.isArrayOfDictionaries()) continue;
        for (auto& space : *spaces.asArray()) {
            auto managed = space["ManagedSpaceID"].asUInt64();
            if (!managed || *managed != target.spaceID) continue;
            logLine("direct-switching to space " + std::to_string(*managed) +
                    std::string(directReasonText(reason)));
            CGSManagedDisplaySetCurrentSpace(cid, *id, *managed);
            return;
        }
    }
}

// Sends the whole gesture at once: hardly any progress, but a velocity of 400 against the 1.5 of
// the animated one. The progress is tiny and not zero, so that it still carries the sign of the
// direction.
void SpaceManager::instantDockSwipe(ISSDirection direction) {
    double d = sign(direction);
    postSwipeEvent(1, d * kSmallestFloat, d * 400.0);
    postSwipeEvent(2, d * kSmallestFloat, d * 400.0);
    postSwipeEvent(4, d * kSmallestFloat, d * 400.0);
}

// The first event goes out now, eight more follow 18 ms apart and the last one comes at 162 ms.
// For a swipe to the right, i = 4 is sent at 72 ms with progress 0.5; to the left it is -0.5.
void SpaceManager::animatedDockSwipe(ISSDirection direction) {
    double d = sign(direction);
    std::weak_ptr<bool> weak = alive_;
    postSwipeEvent(1, d * 0.001, d * 0.5);
    for (int i = 1; i <= 8; ++i)
        queue().asyncAfter(i * 0.018, [weak, d, i] {
            if (weak.lock()) postSwipeEvent(2, d * i / 8.0, d * 1.5);
        });
    queue().asyncAfter(9 * 0.018, [weak, d] {
        if (weak.lock()) postSwipeEvent(4, d * 1.0, d * 1.5);
    });
}

// The start-up tour ---------------------------------------------------------------------------

void SpaceManager::performAutoTour(std::function<void()> completion) {
    auto desktops = ordinarySpaces();
    auto n = static_cast<std::ptrdiff_t>(desktops.size());
    // These early ways out run the completion before the function returns and post neither
    // tourWillStart nor tourDidEnd.
    auto finishAtOnce = [&] {
        if (completion) completion();
    };
    if (n <= 1) return finishAtOnce();
    auto at = std::find_if(desktops.begin(), desktops.end(),
                           [&](auto& s) { return s.spaceID == activeSpaceID_; });
    if (at == desktops.end()) return finishAtOnce();
    auto a = at - desktops.begin();

    // Right to the last desktop, left to the first, then right to the start. With n = 4 and a = 1
    // that is 2 right, 3 left and 1 right, visiting indices 1, 3, 0 and 1; the total is always 2 *
    // (n - 1), here 6.
    std::deque<ISSDirection> steps;
    steps.insert(steps.end(), static_cast<std::size_t>(n - 1 - a), ISSDirection::right);
    steps.insert(steps.end(), static_cast<std::size_t>(n - 1), ISSDirection::left);
    steps.insert(steps.end(), static_cast<std::size_t>(a), ISSDirection::right);
    tourQueue_ = std::move(steps);
    tourCompletion_ = std::move(completion);
    // Noted before the first step moves anything; restoreDisplaysAfterTour() compares against it.
    tourStartFronts_ = currentSpaceIDs_;
    tourStartDisplay_ = at->displayUUID;
    tourStep_ = 0;
    tourRetried_ = false;

    std::weak_ptr<bool> weak = alive_;
    // The live observation is also the mark of a running tour. It must exist before tourWillStart
    // is posted, so that isTouring() is true for its observers, and before advanceTour(), which
    // does nothing without it.
    tourObserver_ = services().workspace->notificationCenter().addObserver(
        std::string(platform::notifications::activeSpaceDidChange), [this, weak] {
            if (weak.lock()) tourSpaceArrived();
        });
    logLine("tour start: " + std::to_string(tourQueue_.size()) + " steps");
    services().notificationCenter->post(tourWillStart);
    // Bounds the tour as a whole, since the limits of the steps add up: six desktops make ten
    // steps, which at 2.4 s each could take 24 s.
    queue().asyncAfter(20.0, [this, weak] {
        if (!weak.lock() || !tourObserver_.isActive()) return;
        logLine("tour hard timeout after 20s, forcing end");
        endTour();
    });
    advanceTour();
}

void SpaceManager::advanceTour() {
    if (!tourObserver_.isActive()) return;
    // The arrival or timeout of the last step also leads here, finds the queue empty and so ends
    // the tour.
    if (tourQueue_.empty()) return endTour();
    auto direction = tourQueue_.front();
    tourQueue_.pop_front();
    currentTourDirection_ = direction;
    tourRetried_ = false;
    // The step number is what outdated timers and arrivals are checked against, so it has to
    // change with every step.
    auto step = ++tourStep_;
    takeTourStep(direction);

    std::weak_ptr<bool> weak = alive_;
    // alive_ is tested first, so that no member is read once the manager is gone.
    auto stillOnStep = [this, weak, step] {
        return weak.lock() && tourObserver_.isActive() && tourStep_ == step;
    };
    // A step gets 1.2 s, one retry and another 1.2 s; after that the tour goes on without it, so a
    // lost swipe cannot stall it. An arrival in time raises tourStep_, which makes both timers do
    // nothing.
    queue().asyncAfter(1.2, [this, step, stillOnStep] {
        if (!stillOnStep()) return;
        tourRetried_ = true;
        logLine("tour step " + std::to_string(step) + " retrying swipe");
        if (currentTourDirection_) takeTourStep(*currentTourDirection_);
        queue().asyncAfter(1.2, [this, step, stillOnStep] {
            if (!stillOnStep()) return;
            logLine("tour step " + std::to_string(step) + " timed out after retry, skipping");
            advanceTour();
        });
    });
}

// Registry order runs on from one display to the next, so the neighbour may be on another display.
// There is none beyond either end, nor when the active Space is not an ordinary desktop.
std::optional<SpaceInfo> SpaceManager::neighbourOfActive(ISSDirection direction) const {
    auto desktops = ordinarySpaces();
    auto at = std::find_if(desktops.begin(), desktops.end(),
                           [&](auto& s) { return s.spaceID == activeSpaceID_; });
    if (at == desktops.end()) return std::nullopt;
    auto position = (at - desktops.begin()) + (direction == ISSDirection::right ? 1 : -1);
    if (position < 0 || position >= static_cast<std::ptrdiff_t>(desktops.size())) return std::nullopt;
    return desktops[static_cast<std::size_t>(position)];
}

void SpaceManager::takeTourStep(ISSDirection direction) {
    // Looked up anew at each call, so a retry aims from the desktop that is active by then.
    // Without a neighbour an untrusted step sends nothing and is left to its timeout.
    auto destination = neighbourOfActive(direction);
    // Without trust a swipe is dropped, and a swipe never crosses to another display: both are
    // reached through the window server; the step then waits for the arrival as any step does.
    if (!services().accessibility->isProcessTrusted()) {
        if (destination) directSwitch(*destination, DirectReason::noAccessibility);
        return;
    }
    auto* start = activeSpace();
    if (destination && start && start->displayUUID != destination->displayUUID) {
        directSwitch(*destination, DirectReason::otherDisplay);
        return;
    }
    animatedDockSwipe(direction);
}

// Several notifications for one step carry the same step number: the first block to run advances
// the tour, and the others find the number changed. Without that check a repeated notification
// would skip a step.
void SpaceManager::tourSpaceArrived() {
    auto step = tourStep_;
    std::weak_ptr<bool> weak = alive_;
    queue().asyncAfter(0.08, [this, weak, step] {
        if (weak.lock() && tourObserver_.isActive() && tourStep_ == step) advanceTour();
    });
}

void SpaceManager::endTour() {
    // Comes first, so that isTouring() is already false for whoever hears tourDidEnd, and the
    // switches made by the restore are not taken for tour arrivals.
    tourObserver_.reset();
    restoreDisplaysAfterTour();
    logLine("tour end");
    services().notificationCenter->post(tourDidEnd);
    // The member is emptied before the call, so a completion that starts another tour can store
    // its own without losing it.
    if (auto completion = std::exchange(tourCompletion_, nullptr)) completion();
}

void SpaceManager::restoreDisplaysAfterTour() {
    auto fronts = std::exchange(tourStartFronts_, {});
    bool moved = false;
    for (auto& [display, front] : fronts) {
        if (display == tourStartDisplay_) continue;  // the tour's own display ends where it began
        // A display that still shows its old desktop is left alone, which spares a needless switch
        // and the change of focus it brings.
        if (auto now = currentSpaceIDs_.find(display); now != currentSpaceIDs_.end() && now->second == front) continue;
        auto entry = std::ranges::find(spaces_, front, &SpaceInfo::spaceID);
        if (entry == spaces_.end()) continue;  // gone meanwhile
        directSwitch(*entry, DirectReason::afterTour);
        moved = true;
    }
    // Showing a desktop on a display gives that display the focus: it goes back to the desktop
    // the tour ended on.
    if (moved && activeSpace_) directSwitch(*activeSpace_, DirectReason::afterTour);
}

void SpaceObserver::activeSpaceDidChange() { SpaceManager::shared().reload(); }

void SpaceObserver::missionControlDidChange() {
    // A call that finds Mission Control open does nothing; the list is read once it is closed and
    // the changes made there are complete.
    if (!MissionControlWatcher::shared().isActive()) SpaceManager::shared().reload();
}

}  // namespace zonelet
