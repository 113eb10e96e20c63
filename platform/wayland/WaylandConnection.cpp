// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandConnection.h"

#include <algorithm>
#include <cstring>

#include "platform/wayland/LayerShell.h"

namespace platform::wayland {

namespace {

WaylandConnection* self(void* data) { return static_cast<WaylandConnection*>(data); }

// The registry announces each global once, those present at connection during open()'s first round
// trip. Later arrivals, such as a monitor plugged in, come the same way.
const wl_registry_listener registryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
        self(data)->global(registry, name, interface, version);
    },
    [](void* data, wl_registry*, std::uint32_t name) { self(data)->globalRemoved(name); },
};

// xdg-output (unstable v1), written from its published description: the manager's requests are
// destroy and get_xdg_output(new id, wl_output); the output's request is destroy, its events
// logical_position(x, y), logical_size(w, h), done, and from version 2 name and description.
const wl_interface* noTypes[] = {nullptr, nullptr};
// Declared ahead of its definition because the argument table below needs its address, while the
// definition needs the message tables.
extern const wl_interface xdgOutputInterface;
// One entry for each argument of the signature "no": the new object's interface, then that of the
// wl_output passed along.
const wl_interface* getXdgOutputTypes[] = {&xdgOutputInterface, &wl_output_interface};
const wl_message xdgOutputManagerRequests[] = {{"destroy", "", noTypes}, {"get_xdg_output", "no", getXdgOutputTypes}};
const wl_message xdgOutputRequests[] = {{"destroy", "", noTypes}};
// The order fixes the event opcodes. "ii" is two integers; the 2 in "2s" marks an event that
// exists since version 2, so it does not come to a manager bound at version 1.
const wl_message xdgOutputEvents[] = {{"logical_position", "ii", noTypes}, {"logical_size", "ii", noTypes},
                                      {"done", "", noTypes},           {"name", "2s", noTypes},
                                      {"description", "2s", noTypes}};
const wl_interface xdgOutputManagerInterface = {"zxdg_output_manager_v1", 3, 2, xdgOutputManagerRequests, 0, nullptr};
// The counts, one request and five events, must agree with the tables, since libwayland finds a
// message by its index.
const wl_interface xdgOutputInterface = {"zxdg_output_v1", 3, 1, xdgOutputRequests, 5, xdgOutputEvents};

// libwayland calls the member whose index is the event's opcode, so the order here must be that of
// xdgOutputEvents.
struct XdgOutputListener {
    void (*logicalPosition)(void*, zxdg_output_v1*, std::int32_t, std::int32_t);
    void (*logicalSize)(void*, zxdg_output_v1*, std::int32_t, std::int32_t);
    void (*done)(void*, zxdg_output_v1*);
    void (*name)(void*, zxdg_output_v1*, const char*);
    void (*description)(void*, zxdg_output_v1*, const char*);
};

const XdgOutputListener xdgOutputListener = {
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        auto* d = static_cast<Output*>(data);
        // Once set, this keeps later geometry and mode events from overwriting the frame.
        d->logical = true;
        // Moving keeps the size, and setting the size keeps the position, so the two events may
        // come in either order.
        d->frame.moveTo(x, y);
    },
    [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
        auto* d = static_cast<Output*>(data);
        d->logical = true;
        d->frame.setSize({width, height});
    },
    [](void*, zxdg_output_v1*) {},
    [](void*, zxdg_output_v1*, const char*) {},
    [](void*, zxdg_output_v1*, const char*) {},
};

// The data pointer is the Output itself. Before xdg-output speaks, geometry and mode fill its
// frame in physical pixels; afterwards they are ignored.
const wl_output_listener outputListener = {
    // geometry: the position in the compositor's space (unless xdg-output gave it).
    [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {
        auto* d = static_cast<Output*>(data);
        if (!d->logical) d->frame.moveTo(x, y);
    },
    // mode: the current one gives the size (unless xdg-output gave the logical one).
    [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
        auto* d = static_cast<Output*>(data);
        // A compositor may list other modes as well; just the one flagged as current sets the
        // size.
        if ((flags & WL_OUTPUT_MODE_CURRENT) && !d->logical) d->frame.setSize({width, height});
    },
    // done: a consistent set of properties.
    [](void* data, wl_output*) { static_cast<Output*>(data)->done = true; },
    // scale
    [](void*, wl_output*, std::int32_t) {},
#ifdef WL_OUTPUT_NAME_SINCE_VERSION
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
#endif
};

// Enter and leave are passed on. The empty entries are needed all the same: libwayland aborts when
// an event arrives for a null listener function.
const wl_pointer_listener pointerListener = {
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        // Coordinates are fixed-point with 8 fractional bits, relative to the surface: a raw 640
        // is 2.5. An unset callback is skipped.
        if (auto& f = self(data)->onPointerEnter) f(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
        if (auto& f = self(data)->onPointerLeave) f(surface);
    },
    [](void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
#ifdef WL_POINTER_AXIS_VALUE120_SINCE_VERSION
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
#endif
};

const wl_seat_listener seatListener = {
    [](void* data, wl_seat*, std::uint32_t capabilities) { self(data)->seatCapabilities(capabilities); },
    [](void*, wl_seat*, const char*) {},
};

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::open(std::string* why, const char* name) {
    // Returns a null pointer, so each failing step can set the reason and leave in one statement.
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return nullptr;
    };
    auto* display = wl_display_connect(name);
    if (!display) return fail("no Wayland compositor answers (WAYLAND_DISPLAY)");
    // The constructor is private, which rules out make_unique. From here on the unique_ptr closes
    // the display on each early return.
    std::unique_ptr<WaylandConnection> c(new WaylandConnection(display));
    // Two round trips: the globals, then what the bound outputs and seat say about themselves.
    if (!c->roundtrip() || !c->roundtrip()) return fail("the Wayland compositor closed the connection");
    // Meaningful only after the round trips: until the registry's events have been handled, all
    // these pointers are null.
    if (!c->compositor_ || !c->shm_) return fail("the Wayland compositor offers no wl_compositor or wl_shm");
    if (!c->layerShell_) return fail("the Wayland compositor offers no layer shell (zwlr_layer_shell_v1)");
    return c;
}

// Only queues the registry request; the globals are bound once a round trip or readEvents() runs
// the listener.
WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

WaylandConnection::~WaylandConnection() {
    // Goes first, so that nothing reads from the display while its objects are being destroyed.
    notifier_.reset();
    if (pointer_) wl_pointer_destroy(pointer_);
    if (seat_) wl_seat_destroy(seat_);
    for (auto& o : outputs_) {
        // wl_proxy_destroy frees the client's side only and sends no request.
        if (o->xdgOutput) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(o->xdgOutput));
        wl_output_destroy(o->output);
    }
    if (xdgOutputManager_) wl_proxy_destroy(xdgOutputManager_);
    if (layerShell_) layershell::destroyShell(layerShell_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    // The destroy requests are still in the buffer; they are sent before the connection closes.
    // Every proxy must be gone by then, as each belongs to the display.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

void WaylandConnection::global(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto bind = [&](const wl_interface* i, std::uint32_t most) {
        // Binding above the advertised version is a protocol error: with a limit of 4, a
        // compositor offering 6 is bound at 4 and one offering 3 at 3.
        return wl_registry_bind(registry, name, i, std::min(version, most));
    };
    // The first global of a kind is kept and further ones are ignored, except for outputs, where
    // each gets its own entry.
    if (!std::strcmp(interface, wl_compositor_interface.name) && !compositor_) {
        compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (!std::strcmp(interface, wl_shm_interface.name) && !shm_) {
        shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (!std::strcmp(interface, layershell::shellInterface.name) && !layerShell_) {
        layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(&layershell::shellInterface, layershell::kVersion));
    } else if (!std::strcmp(interface, wl_seat_interface.name) && !seat_) {
        seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(seat_, &seatListener, this);
    } else if (!std::strcmp(interface, xdgOutputManagerInterface.name) && !xdgOutputManager_) {
        xdgOutputManager_ = static_cast<wl_proxy*>(bind(&xdgOutputManagerInterface, 1));
        // Globals come in no fixed order. Outputs announced before the manager are caught up here;
        // those after it are handled in the output branch.
        for (auto& o : outputs_) watchLogicalFrame(*o);
    } else if (!std::strcmp(interface, wl_output_interface.name)) {
        // Allocated on its own because the listeners hold its address, which must stay the same
        // while the vector grows.
        auto o = std::make_unique<Output>();
        o->name = name;
        o->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(o->output, &outputListener, o.get());
        watchLogicalFrame(*o);
        outputs_.push_back(std::move(o));
        // Its properties arrive with "done"; a round trip later they are all there.
        auto* callback = wl_display_sync(display_);
        // Static because libwayland keeps the pointer to the listener until the event comes, long
        // after this function has returned.
        static const wl_callback_listener synced = {[](void* data, wl_callback* cb, std::uint32_t) {
            wl_callback_destroy(cb);
            // While open() is still running no caller has the object, so the callback is unset and
            // nothing is told.
            if (auto& f = self(data)->onOutputsChanged) f();
        }};
        wl_callback_add_listener(callback, &synced, this);
    }
}

// The registry reports the removal of any global by number; a number that is no output's is
// ignored. The proxies go before the Output their listeners point to, and the callback runs last,
// when the list is already right. A pointer to the removed Output dangles from then on.
void WaylandConnection::globalRemoved(std::uint32_t name) {
    auto it = std::find_if(outputs_.begin(), outputs_.end(), [name](auto& o) { return o->name == name; });
    if (it == outputs_.end()) return;
    if ((*it)->xdgOutput) wl_proxy_destroy(reinterpret_cast<wl_proxy*>((*it)->xdgOutput));
    wl_output_destroy((*it)->output);
    outputs_.erase(it);
    if (onOutputsChanged) onOutputsChanged();
}

// The seat sends this again whenever a device comes or goes, so the pointer is made and dropped to
// match, and at most one exists.
void WaylandConnection::seatCapabilities(std::uint32_t capabilities) {
    bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (hasPointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &pointerListener, this);
    } else if (!hasPointer && pointer_) {
        wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
    }
}

void WaylandConnection::watchLogicalFrame(Output& output) {
    // Does nothing without a manager or when the output is already watched, so it can be called
    // from both sides of global().
    if (!xdgOutputManager_ || output.xdgOutput) return;
    // The 1 is the index of get_xdg_output in xdgOutputManagerRequests. The null stands in the new
    // object's place in the argument list, which libwayland fills itself.
    auto* created = wl_proxy_marshal_flags(xdgOutputManager_, 1, &xdgOutputInterface,
                                           wl_proxy_get_version(xdgOutputManager_), 0, nullptr, output.output);
    output.xdgOutput = reinterpret_cast<zxdg_output_v1*>(created);
    // libwayland takes a listener as a plain array of function pointers, which is how the struct
    // is laid out.
    wl_proxy_add_listener(created, reinterpret_cast<void (**)(void)>(const_cast<XdgOutputListener*>(&xdgOutputListener)),
                          &output);
}

void WaylandConnection::outputChanged(Output&) {
    if (onOutputsChanged) onOutputsChanged();
}

void WaylandConnection::flush() { wl_display_flush(display_); }

// Runs the handlers of the events that arrive meanwhile, so callbacks may fire before it returns.
bool WaylandConnection::roundtrip() { return wl_display_roundtrip(display_) >= 0; }

// Reading may be prepared only while the queue is empty, hence the loop that runs waiting handlers
// first. A successful prepare must be followed by a read, which only queues the events.
void WaylandConnection::readEvents() {
    // The socket is readable: read what is there and run its handlers, without blocking.
    while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
    if (wl_display_read_events(display_) < 0) {
        // A closed socket stays readable, so the notifier would otherwise fire without end.
        notifier_->setEnabled(false);  // the compositor went away
        return;
    }
    wl_display_dispatch_pending(display_);
    // Handlers make requests too, such as a configure's acknowledgement; they go out now instead
    // of waiting for the next flush.
    wl_display_flush(display_);
}

}  // namespace platform::wayland
