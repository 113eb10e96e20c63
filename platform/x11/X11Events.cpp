/*
 * Turns X and Qt input into InputEvents and hands them to the global, corner and local monitors.
 * Raw events arrive through the connection's listener, where the barriers look first and
 * rawEvent() second; buttons and keys go out at once, while motion waits for a timed
 * readPointer(). Corner monitors are fed by the barrier callbacks, or by readPointer() when no
 * barriers are placed. Local monitors are fed by an event filter on the application. Adding or
 * removing a monitor has to end in monitorsChanged(), which brings the root selection and that
 * filter in line with what is still wanted.
 */
#include "platform/x11/X11Events.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <unistd.h>
#include <xcb/xinput.h>

#include "platform/TextInput.h"
#include "platform/x11/X11Geometry.h"

namespace platform::x11 {

namespace {

using namespace nsevent;

// XInput selects raw presses for all buttons together, so any one of these bits turns the
// selection on.
constexpr std::uint64_t kButtonMask = maskFor(leftMouseDown) | maskFor(rightMouseDown) | maskFor(otherMouseDown);

// X button numbers to the event types; 4 to 7 are the wheel, not clicks.
std::optional<int> buttonType(std::uint32_t button) {
    if (button == 1) return leftMouseDown;
    if (button == 3) return rightMouseDown;
    if (button == 2 || button >= 8) return otherMouseDown;
    // Nothing is delivered for a wheel step: button 5 ends here, while button 8 counts as another
    // mouse button.
    return std::nullopt;
}

// Ctrl is this desktop's shortcut key: it plays the command key's part.
using platform::modifierFlags;

// Releases, wheel and other events give nullopt, and eventFilter() then lets them pass untouched.
std::optional<InputEvent> fromQt(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            int type = m->button() == Qt::LeftButton    ? leftMouseDown
                       : m->button() == Qt::RightButton ? rightMouseDown
                                                        : otherMouseDown;
            return InputEvent{type, toGlobal(m->globalPosition()), 0, {}, modifierFlags(m->modifiers())};
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            return InputEvent{mouseMoved, toGlobal(m->globalPosition()), 0, {}, modifierFlags(m->modifiers())};
        }
        case QEvent::KeyPress: {
            // A key event carries no position, so the pointer's place is asked for.
            auto* k = static_cast<QKeyEvent*>(event);
            // The editing keys by the virtual codes the program reads, the rest by their text.
            return InputEvent{keyDown, toGlobal(QPointF(QCursor::pos())), virtualKeyCode(k->key()),
                              k->text().toStdString(), modifierFlags(k->modifiers())};
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

// Without XInput the opcode and the listener id both stay 0: monitorsChanged() then selects
// nothing and the destructor has no listener to remove.
X11Events::X11Events(X11Connection& x, std::function<bool()> programActive, DockSwitcher& dock)
    : x_(x), programActive_(std::move(programActive)), dock_(dock), barriers_(x) {
    auto* c = x_.connection();
    // The extension data belongs to xcb and must not be freed, unlike the version reply below.
    if (auto* ext = xcb_get_extension_data(c, &xcb_input_id); ext && ext->present) {
        // Qt has announced its XInput version on this connection already; asking again for the
        // raw events' 2.2 is harmless.
        std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        xiOpcode_ = ext->major_opcode;
        listener_ = x_.addListener([this](const xcb_generic_event_t& e) { return barriers_.handle(e) || rawEvent(e); });
    }
    barriers_.onReached = [this] { cornerSensed(true); };
    barriers_.onLeft = [this] { cornerSensed(false); };
    // The corner moves with the screens.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    // Passing this as the context ends these connections together with the object.
    auto watch = [this](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, this, [this] { placeBarriers(); });
    };
    for (auto* screen : QGuiApplication::screens()) watch(screen);
    // A screen plugged in later needs its own geometry watch. The lambda is captured by value
    // because the local one is gone by then.
    QObject::connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        placeBarriers();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, this, [this] { placeBarriers(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { placeBarriers(); });
}

// The listener captures this, so it must be off the connection before the object goes; the
// connection therefore has to outlive this object.
X11Events::~X11Events() {
    if (listener_) x_.removeListener(listener_);
    if (filtering_) QCoreApplication::instance()->removeEventFilter(this);
}

void X11Events::post(CGEvent event, int) {
    // Any process id already in the event is overwritten with this program's own before the
    // virtual Dock sees it.
    event.setIntegerValueField(cgevent::fieldSourceProcessID, ::getpid());
    dock_.receive(event);
}

std::shared_ptr<EventTap> X11Events::tapCreate(int, int, int, std::uint64_t, TapCallback) {
    // Trust is always granted here; the tap exists, and no gesture ever reaches it.
    return std::make_shared<Tap>();
}

// The cast holds only for taps made by tapCreate().
void X11Events::tapEnable(EventTap& tap, bool enable) { static_cast<Tap&>(tap).enabled = enable; }

EventMonitor X11Events::addGlobalMonitor(std::uint64_t mask, GlobalHandler handler) {
    int id = globals_.add(mask, std::move(handler));
    monitorsChanged();
    // The closure holds a bare this, so it must not run after this object is destroyed.
    return EventMonitor([this, id] {
        globals_.remove(id);
        monitorsChanged();
    });
}

EventMonitor X11Events::addCornerMonitor(GlobalHandler handler) {
    int id = corners_.add(nsevent::maskMouseMoved, std::move(handler));
    // Only the first corner monitor places the barriers; later ones share them.
    if (corners_.size() == 1) placeBarriers();
    // Needed even after placeBarriers(), which reports only a change in the placed state: if no
    // barriers could be placed, this call is what turns raw motion on.
    monitorsChanged();
    return EventMonitor([this, id] {
        corners_.remove(id);
        // The barriers go before monitorsChanged(), so that their event bits leave the selection
        // too.
        if (corners_.empty()) barriers_.remove();
        monitorsChanged();
    });
}

EventMonitor X11Events::addLocalMonitor(std::uint64_t mask, LocalHandler handler) {
    int id = locals_.add(mask, std::move(handler));
    monitorsChanged();
    return EventMonitor([this, id] {
        locals_.remove(id);
        monitorsChanged();
    });
}

Point X11Events::mouseLocation() const {
    return delivering_ ? *delivering_ : toGlobal(QPointF(QCursor::pos()));
}

void X11Events::placeBarriers() {
    if (corners_.empty()) return;
    // Root-window pixels: Qt's logical geometry times each screen's pixel ratio.
    auto native = [](QScreen* s) {
        // A 1280x720 screen at the origin with ratio 1.5 becomes 1920x1080.
        auto g = s->geometry();
        double r = s->devicePixelRatio();
        return QRect(qRound(g.x() * r), qRound(g.y() * r), qRound(g.width() * r), qRound(g.height() * r));
    };
    std::vector<QRect> screens;
    for (auto* s : QGuiApplication::screens()) screens.push_back(native(s));
    auto* primary = QGuiApplication::primaryScreen();
    bool had = barriers_.placed();
    if (primary) barriers_.place(native(primary), screens);
    else barriers_.remove();
    // The selection depends on whether barriers are placed, not on where, so a mere move of them
    // needs no new one.
    if (had != barriers_.placed()) monitorsChanged();
}

// Works out the wanted state from scratch and applies only the differences, so it can be called at
// any time.
void X11Events::monitorsChanged() {
    auto mask = globals_.mask();
    bool wantMoves = (mask & maskMouseMoved) || cornersFollowMoves();
    // Only the events someone listens to are selected, so an idle desktop wakes nobody.
    std::uint32_t selection = 0;
    if (mask & kButtonMask) selection |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    if (mask & maskKeyDown) selection |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
    if (wantMoves) selection |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    if (barriers_.placed()) selection |= CornerBarriers::eventMask();
    if (xiOpcode_ && selection != selected_) {
        // The request reads the mask words straight after the header, so bits must follow head
        // directly; the 1 is the mask's length in 32-bit words.
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t bits;
        } chosen{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, selection};
        // This replaces the earlier mask for these devices, so a selection of 0 switches the
        // events off.
        xcb_input_xi_select_events(x_.connection(), x_.root(), 1, &chosen.head);
        // No reply is awaited here, so without a flush the request could sit in the output buffer.
        xcb_flush(x_.connection());
        selected_ = selection;
    }
    // Forgets the old place, so the first read after a pause is reported even if the pointer has
    // not moved.
    if (!wantMoves) lastPointer_ = QPoint(-1, -1);
    bool wantLocal = !locals_.empty();
    if (wantLocal != filtering_) {
        filtering_ = wantLocal;
        if (wantLocal)
            QCoreApplication::instance()->installEventFilter(this);
        else
            QCoreApplication::instance()->removeEventFilter(this);
    }
}

// Returns false on every path: raw events are only observed, and stay available to whoever reads
// them next.
bool X11Events::rawEvent(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) return false;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (ge.extension != xiOpcode_) return false;
    switch (ge.event_type) {
        case XCB_INPUT_RAW_MOTION: {
            // The read already scheduled asks for the place when it runs, so it covers this move
            // as well.
            if (readPending_) return false;
            // A burst of motion becomes one read of the pointer, and reads come at most every
            // pointerReadInterval, however fast the pointer moves.
            readPending_ = true;
            // If the last read was 20 ms ago the wait is 30 ms; after 70 ms, or before any read,
            // it is 0.
            qint64 since = lastRead_.isValid() ? lastRead_.elapsed() : pointerReadInterval;
            int wait = static_cast<int>(std::max<qint64>(0, pointerReadInterval - since));
            QTimer::singleShot(wait, Qt::CoarseTimer, this, [this] { readPointer(); });
            return false;
        }
        case XCB_INPUT_RAW_BUTTON_PRESS: {
            const auto& b = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
            if (auto type = buttonType(b.detail)) toGlobals({*type, mouseLocation(), 0, {}, 0});
            return false;
        }
        case XCB_INPUT_RAW_KEY_PRESS: {
            // The detail is the X keycode and goes out untranslated, with no text and no
            // modifiers.
            const auto& k = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
            toGlobals({keyDown, mouseLocation(), static_cast<std::uint16_t>(k.detail), {}, 0});
            return false;
        }
        default:
            return false;
    }
}

void X11Events::toGlobals(const InputEvent& event) {
    // Global monitors hear other applications' input only.
    if (programActive_ && programActive_()) return;
    // Puts the previous location back on leaving the scope, so a delivery started inside a handler
    // does not erase the outer one's.
    struct Delivering {
        std::optional<Point>& slot;
        std::optional<Point> outer;
        ~Delivering() { slot = outer; }
    } delivering{delivering_, std::exchange(delivering_, event.location)};
    globals_.each(maskFor(event.type), [&](const GlobalHandler& handler) {
        handler(event);
        return true;
    });
}

void X11Events::readPointer() {
    // Cleared before any return, or no later motion would schedule a read.
    readPending_ = false;
    // The monitors may have gone while the read waited.
    if (!(globals_.mask() & maskMouseMoved) && !cornersFollowMoves()) return;
    lastRead_.start();
    ++pointerReads_;
    auto pos = QCursor::pos();
    // Raw motion also comes when the pointer is pushed against a screen edge and stays put; that
    // is not reported.
    if (pos == lastPointer_) return;
    lastPointer_ = pos;
    InputEvent moved{mouseMoved, toGlobal(QPointF(pos)), 0, {}, 0};
    toGlobals(moved);
    // Asked again here because a handler just called may have changed the monitors.
    if (cornersFollowMoves()) toCorners(moved.location);
}

// With a primary screen 1080 high, reaching the corner reports (0, 1080) and leaving it (16,
// 1064), since y grows upwards.
void X11Events::cornerSensed(bool reached) {
    auto primary = primaryScreenGeometry();
    if (primary.isEmpty()) return;
    Point corner = toGlobal(QPointF(primary.topLeft()), primary);
    toCorners(reached ? corner : Point{corner.x + cornerLeftAt, corner.y - cornerLeftAt});
}

void X11Events::toCorners(Point location) {
    // Like the global monitors, they hear other applications' input only.
    if (programActive_ && programActive_()) return;
    InputEvent moved{mouseMoved, location, 0, {}, 0};
    struct Delivering {
        std::optional<Point>& slot;
        std::optional<Point> outer;
        ~Delivering() { slot = outer; }
    } delivering{delivering_, std::exchange(delivering_, location)};
    corners_.each(maskMouseMoved, [&](const GlobalHandler& handler) {
        handler(moved);
        return true;
    });
}

bool X11Events::eventFilter(QObject* watched, QEvent* event) {
    // Input reaches the window first, then its widgets: the window's copy is the one to count.
    if (!event->spontaneous() || !qobject_cast<QWindow*>(watched)) return false;
    auto input = fromQt(event);
    if (!input) return false;
    // Each monitor gets the event as the one before returned it. Changes reach later monitors
    // only; the Qt event itself is either passed on as it was or stopped.
    std::optional<InputEvent> current = input;
    locals_.each(maskFor(input->type), [&](const LocalHandler& handler) {
        current = handler(*current);
        return current.has_value();
    });
    return !current;  // a monitor consumed it
}

}  // namespace platform::x11
