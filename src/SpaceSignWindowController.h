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

namespace zonelet {

struct SpaceInfo;
class MissionControlWatcher;
class SpaceManager;

// The text field of a sign: its text, font and colour. The sign view draws it.
class SignLabel {
public:
    explicit SignLabel(QWidget& owner) : owner_(owner) {}
    const std::string& stringValue() const { return text_; }
    void setStringValue(std::string text);
    const QFont& font() const { return font_; }
    void setFont(QFont font);
    QColor textColor() const { return color_; }
    void setTextColor(QColor color);

private:
    QWidget& owner_;
    std::string text_;
    QFont font_;
    QColor color_ = Qt::white;
};

// The content of a sign window: a rounded panel filled between the heat palette's cold and hot
// colours by `heat`, with a rim that grows with it, and the name in heavy type, black or white
// by the fill's luminance, cut off at its end inside 40-point margins.
class SignView : public QWidget {
public:
    static constexpr double cornerRadius = 40;
    static constexpr double horizontalMargin = 40;
    static constexpr double noBorderUpTo = 0.05;
    static constexpr double minimumBorder = 2;
    static constexpr double borderPerHeat = 4;
    static constexpr double blackTextAbove = 0.6;

    explicit SignView(const std::string& text);

    SignLabel label;
    double heat = 0;

    // Recomputes fill, border and text colour from `heat` and the current heat palette.
    void applyHeat();
    // PreferencesStoreDidChange: the font from the text size, then the colours.
    void prefsChanged();

    QColor fillColor() const { return fill_; }
    double borderWidth() const { return borderWidth_; }
    QColor borderColor() const { return borderColor_; }
    // Where the label sits in the view and the text it shows after truncation.
    QRectF labelRect() const;
    QString displayedText() const;

    // The system font at the sign text size, heavy.
    static QFont signFont();
    static QColor blend(const QColor& a, const QColor& b, double t);
    static double luminance(const QColor& c);
    // Black on a fill lighter than 0.6, white otherwise.
    static QColor textColorFor(const QColor& fill);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_;
    double borderWidth_ = 0;
    QColor borderColor_;
    platform::Observation prefsObservation_;
};

// The capsule shown during the start-up tour: a spinner painted here and the stand-by text.
class TourOverlayView : public QWidget {
public:
    static constexpr double windowWidth = 520;
    static constexpr double windowHeight = 96;
    static constexpr double backgroundAlpha = 0.72;
    static constexpr double indicatorSize = 24;
    static constexpr double spacing = 16;
    static constexpr double minimumMargin = 28;
    static constexpr double fontSize = 22;
    static constexpr const char* text = "Initializing desktops, stand by";

    explicit TourOverlayView(const QRect& frame);

    double cornerRadius() const { return radius_; }
    static QFont textFont();
    // The indicator's and the text's rectangles in the view.
    QRectF indicatorRect() const;
    QRectF textRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double radius_;
};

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
    static constexpr unsigned signBehavior = 324;
    static constexpr unsigned showingActiveBehavior = 72;
    static constexpr unsigned overlayBehavior = 81;
    static constexpr double overlayFadeIn = 0.2;
    static constexpr double overlayFadeOut = 0.25;
    static constexpr int spacesSelectorAll = 7;
    static constexpr const char* activityReason = "Keep desktop-label priming responsive";

    SpaceSignWindowController();
    ~SpaceSignWindowController();
    SpaceSignWindowController(const SpaceSignWindowController&) = delete;
    SpaceSignWindowController& operator=(const SpaceSignWindowController&) = delete;

    // The hot corner: raise every other sign for a while.
    void showAll();
    void hideAll();
    // At the start of every user Dock swipe; isRight means towards the next ordinary desktop.
    void handleSwipeBegan(bool isRight);
    // The priming tick's work: every other sign to the swipe opacity (or the rule that wins).
    void primeNonActiveSigns();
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
    bool isShowing_ = false;
    platform::Timer primeTimer_;
    std::set<std::uint64_t> dismissedSpaceIDs_;
    bool isTouring_ = false;
    WindowPtr tourOverlayWindow_;
    platform::ActivityToken activityToken_;
    std::int64_t primeTick_ = 0;

    std::vector<platform::Observation> observations_;
    // Delayed blocks and handlers hold this weakly, so that they do nothing once we are gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zonelet
