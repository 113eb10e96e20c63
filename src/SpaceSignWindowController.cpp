#include "SpaceSignWindowController.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "AppContext.h"
#include "CGSPrivate.h"
#include "MissionControlWatcher.h"
#include "PreferencesStore.h"
#include "SpaceHeatTracker.h"
#include "SpaceManager.h"
#include "platform/Animator.h"
#include "platform/Fonts.h"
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

// SignLabel -----------------------------------------------------------------------------------

void SignLabel::setStringValue(std::string text) {
    text_ = std::move(text);
    owner_.update();
}

void SignLabel::setFont(QFont font) {
    font_ = std::move(font);
    owner_.update();
}

void SignLabel::setTextColor(QColor color) {
    color_ = color;
    owner_.update();
}

// SignView ------------------------------------------------------------------------------------

QFont SignView::signFont() {
    QFont font = platform::generalSystemFont();
    double size = PreferencesStore::shared().signTextSize();
    // A size the toolkit cannot draw (zero, negative, not a number) gets the smallest one.
    int pixels = std::isfinite(size) ? static_cast<int>(std::lround(std::clamp(size, 1.0, 4096.0))) : 1;
    font.setPixelSize(pixels);
    font.setWeight(QFont::ExtraBold);
    return font;
}

SignView::SignView(const std::string& text) : QWidget(nullptr), label(*this) {
    setAttribute(Qt::WA_TranslucentBackground);
    label.setStringValue(text);
    label.setFont(signFont());
    applyHeat();
    prefsObservation_ = services().notificationCenter->addObserver(
        std::string(PreferencesStore::didChange), [this] { prefsChanged(); });
}

void SignView::applyHeat() {
    auto palette = PreferencesStore::shared().heatPalette();
    QColor cold = palette.cold.color();
    QColor hot = palette.hot.color();
    fill_ = blend(cold, hot, heat);
    borderWidth_ = heat <= noBorderUpTo ? 0.0 : std::max(borderPerHeat * heat, minimumBorder);
    QColor rim = palette.rim.color();
    rim.setAlphaF(static_cast<float>(std::clamp(heat, 0.0, 1.0)));
    borderColor_ = rim;
    label.setTextColor(textColorFor(fill_));
    update();
}

void SignView::prefsChanged() {
    label.setFont(signFont());
    applyHeat();
}

namespace {
// Colour components in double precision: Qt keeps 16 bits per channel, and its float accessors
// would move a fill of luminance 0.6 just above the threshold.
struct Components {
    double r, g, b, a;
};
Components components(const QColor& c) {
    QRgba64 v = c.toRgb().rgba64();
    return {v.red() / 65535.0, v.green() / 65535.0, v.blue() / 65535.0, v.alpha() / 65535.0};
}
quint16 channel(double v) { return static_cast<quint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); }
}  // namespace

QColor SignView::blend(const QColor& a, const QColor& b, double t) {
    t = t < 0 ? 0 : (t >= 1 ? 1 : t);
    if (!a.isValid() || !b.isValid()) return a;
    auto x = components(a), y = components(b);
    auto mix = [t](double p, double q) { return channel(p + t * (q - p)); };
    return QColor(QRgba64::fromRgba64(mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)));
}

double SignView::luminance(const QColor& c) {
    if (!c.isValid()) return 0;
    auto v = components(c);
    return 0.299 * v.r + 0.587 * v.g + 0.114 * v.b;
}

QColor SignView::textColorFor(const QColor& fill) {
    return luminance(fill) > blackTextAbove ? QColor(Qt::black) : QColor(Qt::white);
}

QRectF SignView::labelRect() const {
    QFontMetricsF metrics(label.font());
    double available = std::max(0.0, width() - 2 * horizontalMargin);
    double w = std::min(metrics.horizontalAdvance(qs(label.stringValue())), available);
    double h = metrics.height();
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

QString SignView::displayedText() const {
    QFontMetricsF metrics(label.font());
    return metrics.elidedText(qs(label.stringValue()), Qt::ElideRight, labelRect().width());
}

void SignView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = rect();
    QPainterPath panel;
    panel.addRoundedRect(bounds, cornerRadius, cornerRadius);
    p.fillPath(panel, fill_);
    if (borderWidth_ > 0) {
        // The rim lies inside the panel, as a layer border does.
        double inset = borderWidth_ / 2;
        QPainterPath rim;
        rim.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                           cornerRadius - inset);
        p.setPen(QPen(borderColor_, borderWidth_));
        p.drawPath(rim);
    }
    p.setFont(label.font());
    p.setPen(label.textColor());
    p.drawText(labelRect(), Qt::AlignCenter | Qt::TextSingleLine, displayedText());
}

// TourOverlayView -----------------------------------------------------------------------------

TourOverlayView::TourOverlayView(const QRect& frame) : QWidget(nullptr), radius_(frame.height() / 2.0) {
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(frame);
}

QFont TourOverlayView::textFont() {
    QFont font = platform::generalSystemFont();
    font.setPixelSize(static_cast<int>(fontSize));
    font.setWeight(QFont::DemiBold);
    return font;
}

QRectF TourOverlayView::textRect() const {
    QFontMetricsF metrics(textFont());
    double stackMax = std::max(0.0, width() - 2 * minimumMargin);
    double textWidth = std::min(metrics.horizontalAdvance(text), std::max(0.0, stackMax - indicatorSize - spacing));
    double stack = indicatorSize + spacing + textWidth;
    double x = (width() - stack) / 2 + indicatorSize + spacing;
    return QRectF(x, (height() - metrics.height()) / 2, textWidth, metrics.height());
}

QRectF TourOverlayView::indicatorRect() const {
    auto t = textRect();
    return QRectF(t.x() - spacing - indicatorSize, (height() - indicatorSize) / 2, indicatorSize,
                  indicatorSize);
}

void TourOverlayView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(rect(), radius_, radius_);
    p.fillPath(capsule, QColor::fromRgbF(0, 0, 0, static_cast<float>(backgroundAlpha)));

    // The spinner: twelve spokes, the leading one brightest; it turns with the clock.
    auto box = indicatorRect();
    double now = AppContext::exists() && services().mainQueue ? services().mainQueue->now() : 0;
    int lead = static_cast<int>(std::floor(now * 12)) % 12;
    p.save();
    p.translate(box.center());
    for (int i = 0; i < 12; ++i) {
        int age = (lead - i + 12) % 12;
        QColor spoke = Qt::white;
        spoke.setAlphaF(static_cast<float>(1.0 - age * 0.07));
        p.setPen(QPen(spoke, 2.4, Qt::SolidLine, Qt::RoundCap));
        double angle = i * std::numbers::pi / 6;
        double r0 = box.width() * 0.24, r1 = box.width() * 0.46;
        p.drawLine(QPointF(std::sin(angle) * r0, -std::cos(angle) * r0),
                   QPointF(std::sin(angle) * r1, -std::cos(angle) * r1));
    }
    p.restore();

    QFontMetricsF metrics(textFont());
    p.setFont(textFont());
    p.setPen(Qt::white);
    auto t = textRect();
    p.drawText(t, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               metrics.elidedText(text, Qt::ElideRight, t.width()));
}

// The controller ------------------------------------------------------------------------------

SpaceSignWindowController::SpaceSignWindowController()
    : missionControl_(MissionControlWatcher::shared()), manager_(SpaceManager::shared()) {
    ensureSignForActiveSpace();

    auto& s = services();
    auto& center = *s.notificationCenter;
    std::weak_ptr<bool> weak = alive_;
    auto on = [this, weak](platform::NotificationCenter& c, std::string_view name, void (SpaceSignWindowController::*handler)()) {
        observations_.push_back(c.addObserver(std::string(name), [this, weak, handler] {
            if (weak.lock()) (this->*handler)();
        }));
    };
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
    startPrimeTimer();
    startMouseMonitor();
}

SpaceSignWindowController::~SpaceSignWindowController() {
    for (auto* item : {&hideWorkItem_, &flashWorkItem_, &preArmWorkItem_})
        if (*item) (*item)->cancel();
}

platform::Window* SpaceSignWindowController::signFor(std::uint64_t spaceID) const {
    auto it = windows_.find(spaceID);
    return it == windows_.end() ? nullptr : it->second.get();
}

// Making, sizing and binding signs -------------------------------------------------------------

Rect SpaceSignWindowController::signFrame(const std::string& text) { return signFrame(text, mainScreenFrame()); }

Rect SpaceSignWindowController::signFrame(const std::string& text, const SpaceInfo& space) {
    return signFrame(text, screenFrameOf(space.displayUUID));
}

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

SpaceSignWindowController::WindowPtr SpaceSignWindowController::makeSignWindow(
    const SpaceInfo& entry, double alpha, bool includingActive) {
    auto name = SpaceManager::shared().displayName(entry);
    auto frame = signFrame(name, entry);
    auto window = std::make_shared<Window>(services().windows, frame, platform::stylemask::borderless);
    window->setOpaque(false);
    window->setBackgroundColor(Qt::transparent);
    window->setHasShadow(true);
    window->setIgnoresMouseEvents(true);
    window->setLevel(platform::windowlevel::floating);
    window->setCollectionBehavior(signBehavior);
    auto* view = new SignView(name);
    view->setGeometry(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
    window->setContentView(view);
    double h = SpaceHeatTracker::shared().heat(entry.uuid, includingActive);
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
        if (auto* view = dynamic_cast<SignView*>(existing->contentView())) view->label.setStringValue(name);
        return;
    }
    auto id = entry->spaceID;
    auto window = makeSignWindow(*entry, 0.0, true);
    window->orderFront();
    pinWindow(*window, id);
    windows_[id] = std::move(window);
    signsChanged();
}

void SpaceSignWindowController::signsChanged() {
    signList_.clear();
    for (auto& [id, window] : windows_) signList_.push_back(window.get());
    signLookedUpFor_.reset();
}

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
            out.insert(static_cast<std::uint64_t>(*d));
        } else {
            return std::nullopt;
        }
    }
    return out;
}
}  // namespace

void SpaceSignWindowController::reconcileWindowSpaces() {
    auto cid = CGSMainConnectionID();
    for (auto& [id, window] : windows_) {
        auto number = windowList(window->windowNumber());
        auto found = spaceSet(CGSCopySpacesForWindows(cid, spacesSelectorAll, number));
        if (!found) continue;
        if (found->size() == 1 && *found->begin() == id) continue;
        std::string listed;
        for (auto s : *found) listed += (listed.empty() ? "" : ", ") + std::to_string(s);
        logLine("sign for space " + std::to_string(id) + " found on [" + listed + "] \u2014 re-pinning");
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
    if (auto* view = window.contentView())
        view->setGeometry(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
}

void SpaceSignWindowController::spacesChanged() {
    auto& manager = SpaceManager::shared();
    auto ordinary = manager.ordinarySpaces();
    std::set<std::uint64_t> keep;
    for (auto& s : ordinary) keep.insert(s.spaceID);
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (keep.count(it->first)) {
            ++it;
            continue;
        }
        it->second->orderOut();
        it = windows_.erase(it);
    }
    signsChanged();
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
        if (entry == spaces.end()) continue;
        reframe(*window, *entry, manager.displayName(*entry));
    }
}

void SpaceSignWindowController::prefsDidChange() {
    screenParametersChanged();
    refreshHeat();
}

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
    std::weak_ptr<bool> weak = alive_;
    primeTimer_ = services().mainQueue->scheduleRepeating(primePeriod, primePeriod, [this, weak] {
        if (!weak.lock()) return;
        primeNonActiveSigns();
        ++primeTick_;
        if (primeTick_ % reconcileEveryTicks == 0) {
            // Another display's front can change with no notification (a desktop removed there):
            // the registry reads every display again, so the signs in view are the ones shown.
            SpaceManager::shared().reload();
            reconcileWindowSpaces();
        }
    });
}

// Visibility ------------------------------------------------------------------------------------

std::vector<SpaceSignWindowController::WindowPtr> SpaceSignWindowController::signsExcept(
    std::uint64_t spaceID) const {
    std::vector<WindowPtr> out;
    for (auto& [id, window] : windows_)
        if (id != spaceID) out.push_back(window);
    return out;
}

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

void SpaceSignWindowController::cancel(std::shared_ptr<platform::WorkItem>& item) {
    if (item) item->cancel();
}

void SpaceSignWindowController::primeNonActiveSigns() {
    auto& prefs = PreferencesStore::shared();
    if (!prefs.showSignInSwipeMode()) {
        for (auto& [id, window] : windows_)
            if (window->alphaValue() != 0) window->setAlphaValue(0);
        return;
    }
    if (isTouring_) return;
    // The Space in front on every display is in view, as the active one is.
    const auto& inView = manager_.spacesInView();
    if (missionControl_.isActive()) {
        for (auto& [id, window] : windows_) {
            window->setAlphaValue(inView.count(id) ? 0.0 : raisedAlpha);
            window->setNeedsDisplay();
        }
        return;
    }
    if (isShowing_) return;
    double swipeAlpha = prefs.signSwipeAlpha();
    for (auto& [id, window] : windows_) {
        if (inView.count(id) || dismissedSpaceIDs_.count(id)) continue;
        if (window->alphaValue() != swipeAlpha) window->setAlphaValue(swipeAlpha);
    }
}

void SpaceSignWindowController::missionControlChanged() {
    if (MissionControlWatcher::shared().isActive()) dismissedSpaceIDs_.clear();
    primeNonActiveSigns();
}

void SpaceSignWindowController::showAll() {
    if (!PreferencesStore::shared().showSignAfterSelection() || MissionControlWatcher::shared().isActive())
        return;
    cancel(flashWorkItem_);
    cancel(preArmWorkItem_);
    isShowing_ = true;
    auto inView = SpaceManager::shared().spacesInView();
    for (auto id : inView)
        if (auto* sign = signFor(id)) {
            sign->setCollectionBehavior(showingActiveBehavior);
            sign->setAlphaValue(0);
        }
    auto& queue = *services().mainQueue;
    std::weak_ptr<bool> weak = alive_;
    queue.asyncAfter(showAllRaiseDelay, [this, weak, inView] {
        if (!weak.lock() || !isShowing_) return;
        for (auto& w : signsOutOfView(inView)) w->setAlphaValue(raisedAlpha);
    });
    cancel(hideWorkItem_);
    hideWorkItem_ = std::make_shared<platform::WorkItem>([this, weak] {
        if (weak.lock()) hideAll();
    });
    queue.asyncAfter(showAllDuration, hideWorkItem_);
}

void SpaceSignWindowController::hideAll() {
    if (!isShowing_) return;
    isShowing_ = false;
    cancel(flashWorkItem_);
    cancel(preArmWorkItem_);
    cancel(hideWorkItem_);
    hideWorkItem_.reset();
    std::vector<WindowPtr> all;
    for (auto& [id, window] : windows_) {
        window->setCollectionBehavior(signBehavior);
        all.push_back(window);
    }
    fade(all, 0.0, hideAllFade);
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
    if (!activeSign_->frame().contains(services().events->mouseLocation())) return;
    dismissedSpaceIDs_.insert(activeSpaceID);
    fade({windows_.at(activeSpaceID)}, 0.0, dismissFade);
}

void SpaceSignWindowController::hideIfPointedAt() {
    auto p = services().events->mouseLocation();
    for (auto* window : signList_)
        if (window->frame().contains(p)) return hideAll();
}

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
    if (at == desktops.end()) return;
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
    CGSRemoveWindowsFromSpaces(cid, windowList(window->windowNumber()), spaceList(a));
    windows_[destination.spaceID] = std::move(window);
    signsChanged();
}

void SpaceSignWindowController::activeChanged() {
    bool wasShowing = isShowing_;
    if (wasShowing) hideAll();
    dismissedSpaceIDs_.clear();
    auto& manager = SpaceManager::shared();
    bool lacked = !(manager.activeSpace() && windows_.count(manager.activeSpaceID()));
    ensureSignForActiveSpace();
    reconcileWindowSpaces();
    auto a = manager.activeSpaceID();
    refreshHeat();
    cancel(flashWorkItem_);
    cancel(preArmWorkItem_);
    if (isTouring_) {
        for (auto& w : signsExcept(a)) w->setAlphaValue(0);
        return;
    }
    bool swipeMode = PreferencesStore::shared().showSignInSwipeMode();
    double target = swipeMode ? PreferencesStore::shared().signSwipeAlpha() : 0.0;
    for (auto& w : signsOutOfView(manager.spacesInView())) w->setAlphaValue(target);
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
    flashWorkItem_ = std::make_shared<platform::WorkItem>([this, weak, arrived] {
        if (weak.lock()) fade(arrived, 0.0, arrivalFade);
    });
    services().mainQueue->asyncAfter(0, flashWorkItem_);
}

void SpaceSignWindowController::tourWillStart() {
    isTouring_ = true;
    for (auto& [id, window] : windows_) window->setAlphaValue(0);
    showTourOverlay();
}

void SpaceSignWindowController::tourDidEnd() {
    isTouring_ = false;
    hideTourOverlay();
}

// The tour overlay ------------------------------------------------------------------------------

void SpaceSignWindowController::showTourOverlay() {
    if (tourOverlayWindow_) return;
    auto frame = tourOverlayFrame();
    auto window = std::make_shared<Window>(services().windows, frame, platform::stylemask::borderless);
    window->setOpaque(false);
    window->setBackgroundColor(Qt::transparent);
    window->setHasShadow(true);
    window->setIgnoresMouseEvents(true);
    window->setLevel(platform::windowlevel::status);
    window->setCollectionBehavior(overlayBehavior);
    window->setContentView(new TourOverlayView(
        QRect(0, 0, static_cast<int>(TourOverlayView::windowWidth), static_cast<int>(TourOverlayView::windowHeight))));
    window->setAlphaValue(0);
    window->orderFront();
    fade({window}, 1.0, overlayFadeIn);
    tourOverlayWindow_ = std::move(window);
}

void SpaceSignWindowController::hideTourOverlay() {
    if (!tourOverlayWindow_) return;
    auto window = std::move(tourOverlayWindow_);
    tourOverlayWindow_.reset();
    fade({window}, 0.0, overlayFadeOut, [window] { window->orderOut(); });
}

}  // namespace zonelet
