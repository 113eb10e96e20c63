// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hot corner where Xwayland cannot see the pointer (over Wayland windows and the empty
// desktop its pointer stays where it last was). Two ways to sense it:
//  - LayerCornerSensor: a 2x2 overlay layer surface at the top-left of the output holding the
//    main screen's corner, which takes the pointer (KWin, sway);
//  - XCornerSensor: a 2x2 override-redirect X window there that takes input: the compositor then
//    hands the pointer to Xwayland at the corner, even over a full-screen Wayland window (mutter).
// Each takes the clicks on its four pixels and nowhere else.
// SensedEvents passes a sensor's news to the program's pointer monitors as moves.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/EventMonitors.h"
#include "platform/Events.h"
#include "platform/Screens.h"
#include "platform/wayland/OverlaySurface.h"
#include "platform/wayland/WaylandConnection.h"

namespace platform::wayland {

class LayerCornerSensor {
public:
    static constexpr int kSize = 2;

    explicit LayerCornerSensor(WaylandConnection& connection);
    ~LayerCornerSensor();

    // The pointer reached the corner / left the sensor.
    std::function<void()> onEnter;
    std::function<void()> onLeave;

    bool isPlaced() const { return surface_ != nullptr; }
    const OverlaySurface* surface() const { return surface_.get(); }

private:
    void place();
    WaylandConnection& connection_;
    std::unique_ptr<OverlaySurface> surface_;
};

class XCornerSensor : public QWidget {
public:
    static constexpr int kSize = 2;
    // At the top-left of Qt's primary screen; re-placed when the screens change.
    XCornerSensor();

    // The pointer reached the corner / left the sensor (where Xwayland's pointer then stays,
    // however far the real one goes).
    std::function<void()> onEnter;
    std::function<void()> onLeave;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
};

// Events with the pointer moves that a corner sensor reports added to the global monitors.
class SensedEvents : public Events {
public:
    explicit SensedEvents(Events& inner) : inner_(inner) {}

    // The pointer is at that point (global coordinates, y up): moves to every global monitor
    // that asks for them.
    void pointerSensedAt(Point location);
    // A corner sensor's news: the pointer at the main screen's corner, or past the corner's zone
    // once it left the sensor, so that its next arrival counts again. Once it left, moves from
    // the inner events that still say where Xwayland last saw it (the corner) are dropped, until
    // one says otherwise or the sensor sees it arrive again.
    void pointerReachedCorner(const Screens& screens);
    void pointerLeftCorner(const Screens& screens);

    void post(CGEvent event, int tapLocation) override { inner_.post(std::move(event), tapLocation); }
    std::shared_ptr<EventTap> tapCreate(int location, int placement, int options, std::uint64_t eventMask,
                                        TapCallback callback) override {
        return inner_.tapCreate(location, placement, options, eventMask, std::move(callback));
    }
    void tapEnable(EventTap& tap, bool enable) override { inner_.tapEnable(tap, enable); }
    EventMonitor addGlobalMonitor(std::uint64_t mask, GlobalHandler handler) override;
    // The sensor alone: it sees the corner over every window, so the pointer is not followed.
    EventMonitor addCornerMonitor(GlobalHandler handler) override;
    EventMonitor addLocalMonitor(std::uint64_t mask, LocalHandler handler) override {
        return inner_.addLocalMonitor(mask, std::move(handler));
    }
    Point mouseLocation() const override;

private:
    Events& inner_;
    EventMonitors<GlobalHandler> sensed_;
    // Where the inner events last had the pointer as it left the sensor.
    std::shared_ptr<std::optional<Point>> left_ = std::make_shared<std::optional<Point>>();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::wayland
