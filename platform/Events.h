#pragma once
// Input events. A CGEvent is a set of integer and double fields by field number; posting it at
// the session tap stamps field 41 with the posting process's identifier. NSEvent-style monitors
// see clicks, keys and pointer moves: global ones while another application is frontmost,
// local ones while the program is.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

struct CGEvent {
    struct Field {
        int number;
        bool isDouble;
        std::int64_t integer;
        double real;
    };

    std::uint32_t type = 0;
    std::vector<Field> fields;  // in the order they were set

    void setIntegerValueField(int field, std::int64_t value);
    void setDoubleValueField(int field, double value);
    std::int64_t integerValueField(int field) const;  // 0 when unset
    double doubleValueField(int field) const;         // 0 when unset
};

namespace cgevent {
inline constexpr int tapLocationSession = 1;           // kCGSessionEventTap
inline constexpr int fieldSourceProcessID = 41;        // kCGEventSourceUnixProcessID
inline constexpr std::uint32_t tapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr std::uint32_t tapDisabledByUserInput = 0xFFFFFFFF;
inline constexpr std::uint64_t maskAllEvents = ~std::uint64_t{0};
}  // namespace cgevent

// The horizontal Dock-swipe gesture event of the system: the fields the Dock acts on, which a
// process may post and an event tap sees.
namespace dockswipe {
inline constexpr int fieldEventClass = 55;
inline constexpr int fieldGestureKind = 110;
inline constexpr int fieldPhase = 132;
inline constexpr int fieldProgress = 124;
inline constexpr int fieldAxis = 123;
inline constexpr int fieldVelocityX = 129;
inline constexpr int fieldVelocityX2 = 130;
inline constexpr std::int64_t dockControlClass = 30;
inline constexpr std::int64_t swipeKind = 23;
inline constexpr std::int64_t horizontalAxis = 1;
inline constexpr std::int64_t phaseBegan = 1;
inline constexpr std::int64_t phaseChanged = 2;
inline constexpr std::int64_t phaseEnded = 4;
inline constexpr std::int64_t phaseCancelled = 8;
}  // namespace dockswipe

class EventTap {
public:
    virtual ~EventTap() = default;
    virtual bool isEnabled() const = 0;
};

// NSEvent types and masks the program uses.
namespace nsevent {
inline constexpr int leftMouseDown = 1;
inline constexpr int rightMouseDown = 3;
inline constexpr int mouseMoved = 5;
inline constexpr int keyDown = 10;
inline constexpr int otherMouseDown = 25;
constexpr std::uint64_t maskFor(int type) { return std::uint64_t{1} << type; }
inline constexpr std::uint64_t maskMouseMoved = maskFor(mouseMoved);  // 32
inline constexpr std::uint64_t maskKeyDown = maskFor(keyDown);
inline constexpr std::uint64_t modifierShift = std::uint64_t{1} << 17;
inline constexpr std::uint64_t modifierControl = std::uint64_t{1} << 18;
inline constexpr std::uint64_t modifierOption = std::uint64_t{1} << 19;
inline constexpr std::uint64_t modifierCommand = std::uint64_t{1} << 20;
}  // namespace nsevent

struct InputEvent {
    int type = 0;
    Point location;            // global coordinates
    std::uint16_t keyCode = 0;
    std::string characters;
    std::uint64_t modifierFlags = 0;  // nsevent::modifier* bits
};

// Removes its monitor when destroyed or reset.
class EventMonitor {
public:
    EventMonitor() = default;
    explicit EventMonitor(std::function<void()> remove) : remove_(std::move(remove)) {}
    EventMonitor(const EventMonitor&) = delete;
    EventMonitor& operator=(const EventMonitor&) = delete;
    EventMonitor(EventMonitor&& o) noexcept : remove_(std::move(o.remove_)) { o.remove_ = nullptr; }
    EventMonitor& operator=(EventMonitor&& o) noexcept {
        if (this != &o) {
            reset();
            remove_ = std::move(o.remove_);
            o.remove_ = nullptr;
        }
        return *this;
    }
    ~EventMonitor() { reset(); }
    void reset() {
        if (remove_) std::exchange(remove_, nullptr)();
    }
    explicit operator bool() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

class Events {
public:
    using TapCallback = std::function<void(std::uint32_t type, const CGEvent& event)>;
    using GlobalHandler = std::function<void(const InputEvent&)>;
    // A local handler returns the event to pass it on, or nothing to consume it.
    using LocalHandler = std::function<std::optional<InputEvent>(const InputEvent&)>;

    virtual ~Events() = default;

    virtual void post(CGEvent event, int tapLocation) = 0;
    // A listen-only tap; none without Accessibility trust.
    virtual std::shared_ptr<EventTap> tapCreate(int location, int placement, int options,
                                                std::uint64_t eventMask, TapCallback callback) = 0;
    virtual void tapEnable(EventTap& tap, bool enable) = 0;

    [[nodiscard]] virtual EventMonitor addGlobalMonitor(std::uint64_t mask, GlobalHandler handler) = 0;
    // The pointer reaching the top-left corner of the main screen and leaving it, told as moves
    // (to the corner, and away past it) while another application is frontmost. A backend that
    // senses the corner without following the pointer (pointer barriers, a sensor surface) tells
    // only those; otherwise it is every move a global monitor hears.
    [[nodiscard]] virtual EventMonitor addCornerMonitor(GlobalHandler handler) {
        return addGlobalMonitor(nsevent::maskMouseMoved, std::move(handler));
    }
    [[nodiscard]] virtual EventMonitor addLocalMonitor(std::uint64_t mask, LocalHandler handler) = 0;
    virtual Point mouseLocation() const = 0;
};

}  // namespace platform
