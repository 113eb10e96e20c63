// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One layer surface over a rectangle of one output: in the overlay layer above every window,
// never taking the keyboard, drawn from an image in shared memory. By default its input region is
// empty, so every click goes to whatever is below (Wayland or X window); a sensor takes input.
// It is drawn once the compositor has configured it; an image given before waits for that.

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/wayland/WaylandConnection.h"

struct zwlr_layer_surface_v1;

namespace platform::wayland {

class OverlaySurface {
public:
    enum class Input { none, takes };

    // `rect` in the output's own coordinates (its top-left is 0,0).
    OverlaySurface(WaylandConnection& connection, const Output& output, QRect rect, Input input,
                   const std::string& nameSpace);
    ~OverlaySurface();
    OverlaySurface(const OverlaySurface&) = delete;
    OverlaySurface& operator=(const OverlaySurface&) = delete;

    // Shows the image (premultiplied ARGB, the rectangle's size) at that opacity.
    void draw(const QImage& image, double opacity);
    // Moves the surface to another rectangle of its output.
    void place(QRect rect);

    wl_surface* surface() const { return surface_; }
    const wl_output* output() const { return output_; }
    QRect rect() const { return rect_; }
    bool isConfigured() const { return configured_; }
    bool isClosed() const { return closed_; }
    // Buffers sent to the compositor so far (each draw is one).
    int framesSent() const { return framesSent_; }

    void configured(std::uint32_t serial);
    void closed() { closed_ = true; }

private:
    void commitPending();

    WaylandConnection& connection_;
    const wl_output* output_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    QRect rect_;
    bool configured_ = false;
    bool closed_ = false;
    QImage pending_;
    double pendingOpacity_ = 1;
    bool hasPending_ = false;
    int framesSent_ = 0;
};

}  // namespace platform::wayland
