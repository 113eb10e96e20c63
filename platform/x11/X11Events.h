#pragma once
// Input on an X11 desktop. Global monitors hear XInput2 raw events selected on the root (no
// grab, no special rights) while another application is active; the pointer is also sampled
// at a modest rate while a monitor wants moves, since a warped pointer makes no raw motion.
// Local monitors see the program's own spontaneous key and mouse events. Event taps exist but
// never see a Dock gesture (there is none on X11); posted events go to the virtual Dock.

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/DockSwitcher.h"
#include "platform/EventMonitors.h"
#include "platform/Events.h"
#include "platform/x11/X11Connection.h"

namespace platform::x11 {

class X11Events : public QObject, public platform::Events {
public:
    // While a global monitor wants moves, the pointer is sampled: raw motion does not come for
    // a warped pointer or absolute XTest input (remote desktops). Often while it moves, rarely
    // once it has rested, so that an idle desktop wakes the program (and the server) once a
    // second for it rather than five times; the first move seen sets the quick pace again.
    struct PointerSampling {
        int movingMs = 200;
        int restingMs = 1000;
        int stillSamplesBeforeResting = 25;  // 5 s at the moving pace
    };
    // Read when sampling starts and at each change of pace.
    PointerSampling pointerSampling;

    X11Events(X11Connection& x, std::function<bool()> programActive, DockSwitcher& dock);
    ~X11Events() override;

    void post(CGEvent event, int tapLocation) override;
    std::shared_ptr<EventTap> tapCreate(int location, int placement, int options, std::uint64_t eventMask,
                                        TapCallback callback) override;
    void tapEnable(EventTap& tap, bool enable) override;
    EventMonitor addGlobalMonitor(std::uint64_t mask, GlobalHandler handler) override;
    EventMonitor addLocalMonitor(std::uint64_t mask, LocalHandler handler) override;
    Point mouseLocation() const override;

    // Whether the raw-event selection on the root took (the XInput extension is present).
    bool rawEventsAvailable() const { return xiOpcode_ != 0; }
    bool samplingPointer() const { return sampler_.isActive(); }
    int pointerSampleInterval() const { return sampler_.interval(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tap : EventTap {
        bool enabled = false;
        bool isEnabled() const override { return enabled; }
    };
    bool rawEvent(const xcb_generic_event_t& event);
    void toGlobals(const InputEvent& event);
    void samplePointer();
    void monitorsChanged();

    X11Connection& x_;
    std::function<bool()> programActive_;
    DockSwitcher& dock_;
    std::uint8_t xiOpcode_ = 0;
    int listener_ = 0;
    std::uint32_t selectedRaw_ = 0;
    EventMonitors<GlobalHandler> globals_;
    EventMonitors<LocalHandler> locals_;
    bool filtering_ = false;
    QTimer sampler_;
    bool samplePending_ = false;
    QPoint lastPointer_;
    int stillSamples_ = 0;
    // The location of the event being delivered: handlers that ask for the pointer while they
    // handle it get it without another round trip to the server.
    std::optional<Point> delivering_;
};

}  // namespace platform::x11
