// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Wayland connection of the program's own, beside Qt's (Qt may run on Xwayland): the
// compositor, shared memory, the layer shell, the outputs with their places in the compositor's
// space, and the pointer of the first seat. Its events are read in Qt's event loop.

#include <QRect>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wayland-client.h>

struct zwlr_layer_shell_v1;

namespace platform::wayland {

struct zxdg_output_v1;

struct Output {
    std::uint32_t name = 0;  // the registry's name for it
    wl_output* output = nullptr;
    // Position (geometry event) and current mode size; where the compositor offers xdg-output,
    // its logical position and size instead (wlroots gives every output 0,0 in the geometry).
    QRect frame;
    bool done = false;       // all its properties arrived once
    zxdg_output_v1* xdgOutput = nullptr;
    bool logical = false;    // the frame is xdg-output's
};

class WaylandConnection {
public:
    // Connects to WAYLAND_DISPLAY (or `display`); null with `why` set when there is no
    // compositor, or it offers no layer shell.
    static std::unique_ptr<WaylandConnection> open(std::string* why = nullptr, const char* display = nullptr);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }

    // Sends what was asked for (after a batch of requests).
    void flush();
    // Waits for the compositor to have handled everything sent so far (tests, start-up).
    bool roundtrip();

    // Told when the outputs change.
    std::function<void()> onOutputsChanged;
    // The pointer entered / left one of this connection's surfaces.
    std::function<void(wl_surface*, double x, double y)> onPointerEnter;
    std::function<void(wl_surface*)> onPointerLeave;

    // Callbacks for the protocol listeners (public so the C listeners can reach them).
    void global(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void globalRemoved(std::uint32_t name);
    void seatCapabilities(std::uint32_t capabilities);
    void outputChanged(Output& output);
    // Asks for the output's logical frame where the compositor has xdg-output.
    void watchLogicalFrame(Output& output);

private:
    explicit WaylandConnection(wl_display* display);
    void readEvents();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_proxy* xdgOutputManager_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform::wayland
