#pragma once
// The desktop labels. Every desktop carries one sign: a borderless, click-through window with
// the desktop's name in large type, bound to its desktop through the window server. The
// controller makes the signs, keeps them in step with the desktop list, names, screen, text size
// and heat, and decides how opaque each one is at every moment. During the start-up tour it
// shows a small "stand by" overlay instead.

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/Events.h"
#include "platform/Geometry.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
// The views of the controller's windows, for the callers that look into them.
#include "SignView.h"
#include "TourOverlayView.h"

namespace zonelet {

struct SpaceInfo;
class MissionControlWatcher;
class SpaceManager;

class SpaceSignWindowController {
public:
    using WindowPtr = std::shared_ptr<platform::Window>;

    static constexpr double primePeriod = 0.5;
    static constexpr int reconcileEveryTicks = 10;
    static constexpr double showAllRaiseDelay = 0.5;
    static constexpr double raisedAlpha = 1.0;
    static constexpr double showAllDuration = 15.0;
    static constexpr double hideAllFade = 0.35;
    static constexpr double dismissFade = 0.3;
    static constexpr double dismissAbove = 0.05;
    static constexpr double arrivalFade = 0.5;
    // A sign: managed with its desktop, out of window cycling, allowed beside full-screen windows.
    static constexpr unsigned signBehavior = platform::collection::managed | platform::collection::ignoresCycle |
                                             platform::collection::fullScreenAuxiliary;
    // The signs in front while all are shown: transient instead of managed, out of window cycling.
    static constexpr unsigned showingActiveBehavior =
        platform::collection::transient | platform::collection::ignoresCycle;
    // The tour overlay: on every desktop, stationary, out of window cycling.
    static constexpr unsigned overlayBehavior = platform::collection::canJoinAllSpaces |
                                                platform::collection::stationary |
                                                platform::collection::ignoresCycle;
    static constexpr double overlayFadeIn = 0.2;
    static constexpr double overlayFadeOut = 0.25;
    static constexpr int spacesSelectorAll = 7;
    static constexpr const char* activityReason = "Keep desktop-label priming responsive";

    SpaceSignWindowController();
    ~SpaceSignWindowController();
    SpaceSignWindowController(const SpaceSignWindowController&) = delete;
    SpaceSignWindowController& operator=(const SpaceSignWindowController&) = delete;

    // Where the window server binds a window to any desktop without a visit: a sign for every
    // desktop at once (and for every desktop that appears later), so that none needs the tour.
    void bindAllSigns();
    bool bindsAllSigns() const { return bindsAll_; }

    // The hot corner: raise every other sign for a while.
    void showAll();
    void hideAll();
    // At the start of every user Dock swipe; isRight means towards the next ordinary desktop.
    void handleSwipeBegan(bool isRight);
    // The priming tick's work: every other sign to the swipe opacity (or the rule that wins).
    // Whether it changed any sign's opacity.
    bool primeNonActiveSigns();
    // Whether the priming runs on a steady tick (a desktop that does not announce every change)
    // rather than only after a change until the signs are settled.
    bool primesOnATick() const { return primesOnATick_; }
    // Whether the pointer's moves are being followed now.
    bool followsPointer() const { return static_cast<bool>(mouseMonitor_); }
    // The pointer monitor's handler (public so that it can be timed on its own).
    void handleMouseMoved();

    // The frame of a sign showing `text`: text size plus margins, capped by and centred on the
    // screen (the main one, or the one of the Space's display).
    static platform::Rect signFrame(const std::string& text);
    static platform::Rect signFrame(const std::string& text, const SpaceInfo& space);
    static platform::Rect signFrame(const std::string& text, const platform::Rect& screen);
    // The overlay's frame, centred on the main screen.
    static platform::Rect tourOverlayFrame();

    // What the label windows are now, for the simulator and tests.
    const std::map<std::uint64_t, WindowPtr>& windows() const { return windows_; }
    platform::Window* signFor(std::uint64_t spaceID) const;
    platform::Window* tourOverlayWindow() const { return tourOverlayWindow_.get(); }
    bool isShowing() const { return isShowing_; }
    bool isTouring() const { return isTouring_; }
    const std::set<std::uint64_t>& dismissedSpaceIDs() const { return dismissedSpaceIDs_; }
    std::int64_t primeTick() const { return primeTick_; }

private:
    void ensureSignForActiveSpace();
    WindowPtr makeSignWindow(const SpaceInfo& entry, double alpha, bool includingActive);
    void pinWindow(platform::Window& window, std::uint64_t spaceID);
    void reconcileWindowSpaces();
    void reframe(platform::Window& window, const SpaceInfo& space, const std::string& name);
    void spacesChanged();
    void screenParametersChanged();
    void prefsDidChange();
    void refreshHeat();
    void heatDidChange() { refreshHeat(); }
    void startPrimeTimer();
    // Something changed: priming follows, a tick later and on each tick after until one finds
    // nothing to change (on a desktop that announces its changes; the steady tick otherwise).
    void primeAfterChange();

    void activeChanged();
    void missionControlChanged();
    void workspaceSpaceDidChange() { primeNonActiveSigns(); }
    void systemDidWake() { primeNonActiveSigns(); }
    void tourWillStart();
    void tourDidEnd();
    // The arrival fade of the active sign (when `includingActive`) and of any sign in front on
    // another display that still shows.
    void flashActiveSign(bool includingActive = true);
    void startMouseMonitor();
    void stopMouseMonitor();
    // Where pointer moves cost (DesktopFeatures::pointerMovesAreFree), the pointer monitor is
    // there only while a sign reacts to the pointer: every sign shown, or the active one visible.
    void followPointerWhileReactive();
    void showTourOverlay();
    void hideTourOverlay();

    void fade(const std::vector<WindowPtr>& windows, double alpha, double duration,
              std::function<void()> completion = {});
    std::vector<WindowPtr> signsExcept(std::uint64_t spaceID) const;
    // The signs of the Spaces that are not in front on any display.
    std::vector<WindowPtr> signsOutOfView(const std::set<std::uint64_t>& inView) const;
    void cancel(std::shared_ptr<platform::WorkItem>& item);

    std::map<std::uint64_t, WindowPtr> windows_;
    // What the pointer handler reads on every movement, kept beside windows_ so that a move
    // costs a few loads instead of a map search: every sign, and the active desktop's sign as
    // last looked up (re-looked up when the active desktop or the signs change).
    void signsChanged();
    std::vector<platform::Window*> signList_;
    // The pointer handler's rare paths: the active desktop changed since the sign was looked
    // up, the active sign is visible, or all signs are shown.
    [[gnu::noinline]] platform::Window* lookUpActiveSign(std::uint64_t activeSpaceID);
    [[gnu::noinline]] void dismissIfPointedAt(std::uint64_t activeSpaceID);
    [[gnu::noinline]] void hideIfPointedAt();
    std::optional<std::uint64_t> signLookedUpFor_;  // none: look again
    platform::Window* activeSign_ = nullptr;
    const MissionControlWatcher& missionControl_;
    const SpaceManager& manager_;
    std::shared_ptr<platform::WorkItem> hideWorkItem_;
    std::shared_ptr<platform::WorkItem> flashWorkItem_;
    std::shared_ptr<platform::WorkItem> preArmWorkItem_;
    platform::EventMonitor mouseMonitor_;
    bool pointerMovesFree_ = true;
    bool isShowing_ = false;
    platform::Timer primeTimer_;
    bool primesOnATick_ = true;
    std::shared_ptr<platform::WorkItem> primeWorkItem_;
    std::set<std::uint64_t> dismissedSpaceIDs_;
    bool isTouring_ = false;
    bool bindsAll_ = false;
    void bindMissingSigns();
    WindowPtr tourOverlayWindow_;
    platform::ActivityToken activityToken_;
    std::int64_t primeTick_ = 0;

    std::vector<platform::Observation> observations_;
    // Delayed blocks and handlers hold this weakly, so that they do nothing once we are gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zonelet
