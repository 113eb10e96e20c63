// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layer-shell protocol (zwlr_layer_shell_v1, offered by KWin and wlroots compositors such as
// sway), written from its published description: a surface placed in one of four layers above or
// below the windows, anchored to output edges, that the compositor never tiles or decorates.
// Only what the program uses is wrapped: a layer surface with size, anchor, margins, exclusive
// zone and keyboard interactivity, its configure and closed events.

#include <cstdint>
#include <wayland-client.h>

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace platform::wayland::layershell {

extern const wl_interface shellInterface;
extern const wl_interface surfaceInterface;
// The version the program binds at most (3: the shell's destroy request).
inline constexpr std::uint32_t kVersion = 3;

enum Layer : std::uint32_t { background = 0, bottom = 1, top = 2, overlay = 3 };
enum Anchor : std::uint32_t { anchorTop = 1, anchorBottom = 2, anchorLeft = 4, anchorRight = 8 };

struct SurfaceListener {
    // Sent before the surface may be drawn, and whenever the compositor wants a new size (0: the
    // client's choice); answered with ackConfigure.
    void (*configure)(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
                      std::uint32_t height);
    // The compositor took the surface away (an output went): it is no use any more.
    void (*closed)(void* data, zwlr_layer_surface_v1* surface);
};

zwlr_layer_surface_v1* getLayerSurface(zwlr_layer_shell_v1* shell, wl_surface* surface, wl_output* output,
                                       Layer layer, const char* nameSpace);
void destroyShell(zwlr_layer_shell_v1* shell);

void setSize(zwlr_layer_surface_v1* s, std::uint32_t width, std::uint32_t height);
void setAnchor(zwlr_layer_surface_v1* s, std::uint32_t anchor);
void setExclusiveZone(zwlr_layer_surface_v1* s, std::int32_t zone);
void setMargin(zwlr_layer_surface_v1* s, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t left);
// 0: never the keyboard; 1: takes it exclusively while shown (in the top and overlay layers).
void setKeyboardInteractivity(zwlr_layer_surface_v1* s, std::uint32_t mode);
void ackConfigure(zwlr_layer_surface_v1* s, std::uint32_t serial);
void destroy(zwlr_layer_surface_v1* s);
int addListener(zwlr_layer_surface_v1* s, const SurfaceListener* listener, void* data);

}  // namespace platform::wayland::layershell
