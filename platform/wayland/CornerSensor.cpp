// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/CornerSensor.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace platform::wayland {

namespace {
constexpr const char* kNameSpace = "zonelet-corner";
// Where the pointer is taken to be once it left a corner sensor: past any corner zone.
constexpr double kCornerLeftAt = 16;
}  // namespace

LayerCornerSensor::LayerCornerSensor(WaylandConnection& connection) : connection_(connection) {
    connection_.onPointerEnter = [this](wl_surface* s, double, double) {
        if (surface_ && s == surface_->surface() && onEnter) onEnter();
    };
    connection_.onPointerLeave = [this](wl_surface* s) {
        if (surface_ && s == surface_->surface() && onLeave) onLeave();
    };
    place();
}

LayerCornerSensor::~LayerCornerSensor() {
    connection_.onPointerEnter = nullptr;
    connection_.onPointerLeave = nullptr;
}

void LayerCornerSensor::place() {
    // The output whose top-left is the origin holds the main screen's corner; else the first.
    const Output* corner = nullptr;
    for (auto& o : connection_.outputs())
        if (!o->frame.isEmpty() && (o->frame.topLeft() == QPoint(0, 0) || !corner)) corner = o.get();
    surface_.reset();
    if (!corner) return;
    surface_ = std::make_unique<OverlaySurface>(connection_, *corner, QRect(0, 0, kSize, kSize),
                                                OverlaySurface::Input::takes, kNameSpace);
    // Nearly invisible: a fully transparent surface may be skipped for input by some compositors.
    QImage dot(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    dot.fill(QColor(0, 0, 0, 1));
    surface_->draw(dot, 1.0);
}

XCornerSensor::XCornerSensor()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFixedSize(kSize, kSize);
    place();
    if (auto* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::geometryChanged, this, [this] { place(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { place(); });
}

void XCornerSensor::place() {
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    move(screen->geometry().topLeft());
    show();
    raise();
}

void XCornerSensor::enterEvent(QEnterEvent*) {
    // When the pointer comes back from a Wayland window to an X window elsewhere, Xwayland has it
    // enter the sensor first, where it last saw it, and then go on: an arrival is an enter with
    // the pointer still on the sensor.
    if (onEnter && frameGeometry().contains(QCursor::pos())) onEnter();
}

void XCornerSensor::leaveEvent(QEvent*) {
    if (onLeave) onLeave();
}

void XCornerSensor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), QColor(0, 0, 0, 1));
}

EventMonitor SensedEvents::addGlobalMonitor(std::uint64_t mask, GlobalHandler handler) {
    auto filtered = [handler, left = left_](const InputEvent& e) {
        if (e.type == nsevent::mouseMoved && *left) {
            if (e.location == **left) return;
            left->reset();
        }
        handler(e);
    };
    auto inner = std::make_shared<EventMonitor>(inner_.addGlobalMonitor(mask, std::move(filtered)));
    if (!(mask & nsevent::maskMouseMoved))
        return EventMonitor([inner] { inner->reset(); });
    int id = sensed_.add(nsevent::maskMouseMoved, std::move(handler));
    return EventMonitor([this, inner, id, alive = std::weak_ptr<bool>(alive_)] {
        inner->reset();
        if (alive.lock()) sensed_.remove(id);
    });
}

EventMonitor SensedEvents::addCornerMonitor(GlobalHandler handler) {
    int id = sensed_.add(nsevent::maskMouseMoved, std::move(handler));
    return EventMonitor([this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) sensed_.remove(id);
    });
}

void SensedEvents::pointerSensedAt(Point location) {
    InputEvent moved{nsevent::mouseMoved, location, 0, {}, 0};
    sensed_.each(nsevent::maskMouseMoved, [&](const GlobalHandler& handler) {
        handler(moved);
        return true;
    });
}

void SensedEvents::pointerReachedCorner(const Screens& screens) {
    left_->reset();
    if (auto main = screens.mainScreenFrame()) pointerSensedAt({main->minX(), main->maxY()});
}

void SensedEvents::pointerLeftCorner(const Screens& screens) {
    *left_ = inner_.mouseLocation();
    if (auto main = screens.mainScreenFrame())
        pointerSensedAt({main->minX() + kCornerLeftAt, main->maxY() - kCornerLeftAt});
}

Point SensedEvents::mouseLocation() const { return inner_.mouseLocation(); }

}  // namespace platform::wayland
