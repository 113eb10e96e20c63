#pragma once
// Input on an X11 desktop. Global monitors hear XInput2 raw events selected on the root (no
// grab, no special rights) while another application is active. Pointer moves cost a wake-up
// each and the pointer's place a round trip, so they are heard only while a monitor asks for
// them, and the pointer is read at most every pointerReadInterval then; the hot corner comes from
// pointer barriers instead, with no pointer traffic at all. Local monitors see the program's own
// spontaneous key and mouse events. Event taps exist but never see a Dock gesture (there is none
// on X11); posted events go to the virtual Dock.

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/DockSwitcher.h"
#include "platform/EventMonitors.h"
#include "platform/Events.h"
#include "platform/x11/CornerBarriers.h"
#include "platform/x11/X11Connection.h"

namespace platform::x11 {

class X11Events : public QObject, public platform::Events {
public:
    // The least time between two reads of the pointer while it moves, in milliseconds.
    static constexpr int pointerReadInterval = 50;
    // Where the pointer is said to be once it left the corner: past any corner zone.
    static constexpr double cornerLeftAt = 16;

    X11Events(X11Connection& x, std::function<bool()> programActive, DockSwitcher& dock);
    ~X11Events() override;

    void post(CGEvent event, int tapLocation) override;
    std::shared_ptr<EventTap> tapCreate(int location, int placement, int options, std::uint64_t eventMask,
                                        TapCallback callback) override;
    void tapEnable(EventTap& tap, bool enable) override;
    EventMonitor addGlobalMonitor(std::uint64_t mask, GlobalHandler handler) override;
    EventMonitor addLocalMonitor(std::uint64_t mask, LocalHandler handler) override;
    // From the corner's pointer barriers; where the server has none, every move, as a global
    // monitor hears them.
    EventMonitor addCornerMonitor(GlobalHandler handler) override;
    Point mouseLocation() const override;

    // The pointer reached the corner or left it, as something else sensed it (a window at the
    // corner that takes the pointer where the server keeps no barriers).
    void cornerSensed(bool reached);

    // Whether the raw-event selection on the root took (the XInput extension is present).
    bool rawEventsAvailable() const { return xiOpcode_ != 0; }
    // The XI event bits selected on the root now.
    std::uint32_t selectedEvents() const { return selected_; }
    // Whether the corner is watched through barriers placed now.
    bool cornerBarriersPlaced() const { return barriers_.placed(); }
    // Reads of the pointer's place so far.
    std::uint64_t pointerReads() const { return pointerReads_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tap : EventTap {
        bool enabled = false;
        bool isEnabled() const override { return enabled; }
    };
    bool rawEvent(const xcb_generic_event_t& event);
    void toGlobals(const InputEvent& event);
    void toCorners(Point location);
    void readPointer();
    void monitorsChanged();
    void placeBarriers();
    // Whether the corner monitors hear every move (no barriers here).
    bool cornersFollowMoves() const { return !corners_.empty() && !barriers_.placed(); }

    X11Connection& x_;
    std::function<bool()> programActive_;
    DockSwitcher& dock_;
    std::uint8_t xiOpcode_ = 0;
    int listener_ = 0;
    std::uint32_t selected_ = 0;
    EventMonitors<GlobalHandler> globals_;
    EventMonitors<GlobalHandler> corners_;
    EventMonitors<LocalHandler> locals_;
    bool filtering_ = false;
    CornerBarriers barriers_;
    bool readPending_ = false;
    QElapsedTimer lastRead_;
    QPoint lastPointer_{-1, -1};
    std::uint64_t pointerReads_ = 0;
    // The location of the event being delivered: handlers that ask for the pointer while they
    // handle it get it without another round trip to the server.
    std::optional<Point> delivering_;
};

}  // namespace platform::x11
