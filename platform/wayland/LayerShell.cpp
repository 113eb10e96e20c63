// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/LayerShell.h"

namespace platform::wayland::layershell {

namespace {

// Argument types of get_layer_surface: the new layer surface, the wl_surface, the output (may be
// null: the compositor picks one), the layer and the namespace.
const wl_interface* getLayerSurfaceTypes[] = {&surfaceInterface, &wl_surface_interface, &wl_output_interface,
                                              nullptr, nullptr};
// get_popup takes an xdg_popup, which the program never passes.
const wl_interface* popupTypes[] = {nullptr};
// Shared by messages whose arguments name no interface; four null entries cover the longest of
// them, set_margin with "iiii".
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr};

// A request's place in the array is its opcode: get_layer_surface is 0, destroy is 1. In a
// signature n is a new object, o an existing one, ? lets the next argument be null, u is an
// unsigned integer and s a string; a leading number is the version that introduced the request.
const wl_message shellRequests[] = {
    {"get_layer_surface", "no?ous", getLayerSurfaceTypes},
    {"destroy", "3", noTypes},
};

// Request opcodes of the layer surface, in the protocol's order.
enum SurfaceRequest : std::uint32_t {
    requestSetSize = 0,
    requestSetAnchor,
    requestSetExclusiveZone,
    requestSetMargin,
    requestSetKeyboardInteractivity,
    requestGetPopup,
    requestAckConfigure,
    requestDestroy,
    requestSetLayer,
};

// Must keep the order of SurfaceRequest, since libwayland looks the signature up by opcode:
// set_layer is at index 8, and exists from version 2 on.
const wl_message surfaceRequests[] = {
    {"set_size", "uu", noTypes},
    {"set_anchor", "u", noTypes},
    {"set_exclusive_zone", "i", noTypes},
    {"set_margin", "iiii", noTypes},
    {"set_keyboard_interactivity", "u", noTypes},
    {"get_popup", "o", popupTypes},
    {"ack_configure", "u", noTypes},
    {"destroy", "", noTypes},
    {"set_layer", "2u", noTypes},
};

// Same order as the members of SurfaceListener, because libwayland calls the listener's function
// at the event's index.
const wl_message surfaceEvents[] = {
    {"configure", "uuu", noTypes},
    {"closed", "", noTypes},
};

wl_proxy* proxy(zwlr_layer_surface_v1* s) { return reinterpret_cast<wl_proxy*>(s); }

// The arguments pass through C varargs unconverted, so their number and types must match the
// request's signature. The null interface means that the request creates no object.
template <class... Args>
void send(zwlr_layer_surface_v1* s, std::uint32_t opcode, std::uint32_t flags, Args... args) {
    wl_proxy_marshal_flags(proxy(s), opcode, nullptr, wl_proxy_get_version(proxy(s)), flags, args...);
}

}  // namespace

const wl_interface shellInterface = {"zwlr_layer_shell_v1", 3, 2, shellRequests, 0, nullptr};
// The 9 and the 2 count the requests and events, and must follow the arrays when those change.
const wl_interface surfaceInterface = {"zwlr_layer_surface_v1", 3, 9, surfaceRequests, 2, surfaceEvents};

zwlr_layer_surface_v1* getLayerSurface(zwlr_layer_shell_v1* shell, wl_surface* surface, wl_output* output,
                                       Layer layer, const char* nameSpace) {
    auto* p = reinterpret_cast<wl_proxy*>(shell);
    // The null holds the place of the new object's id, which libwayland fills in; the new proxy
    // takes over the shell's version.
    auto* created = wl_proxy_marshal_flags(p, 0, &surfaceInterface, wl_proxy_get_version(p), 0, nullptr, surface,
                                           output, static_cast<std::uint32_t>(layer), nameSpace);
    return reinterpret_cast<zwlr_layer_surface_v1*>(created);
}

void destroyShell(zwlr_layer_shell_v1* shell) {
    auto* p = reinterpret_cast<wl_proxy*>(shell);
    // Before version 3 the shell has no destroy request, so only the client's proxy is freed.
    if (wl_proxy_get_version(p) >= 3)
        wl_proxy_marshal_flags(p, 1, nullptr, wl_proxy_get_version(p), WL_MARSHAL_FLAG_DESTROY);
    else
        wl_proxy_destroy(p);
}

void setSize(zwlr_layer_surface_v1* s, std::uint32_t width, std::uint32_t height) {
    send(s, requestSetSize, 0, width, height);
}
void setAnchor(zwlr_layer_surface_v1* s, std::uint32_t anchor) { send(s, requestSetAnchor, 0, anchor); }
void setExclusiveZone(zwlr_layer_surface_v1* s, std::int32_t zone) { send(s, requestSetExclusiveZone, 0, zone); }
void setMargin(zwlr_layer_surface_v1* s, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t left) {
    send(s, requestSetMargin, 0, top, right, bottom, left);
}
void setKeyboardInteractivity(zwlr_layer_surface_v1* s, std::uint32_t mode) {
    send(s, requestSetKeyboardInteractivity, 0, mode);
}
void ackConfigure(zwlr_layer_surface_v1* s, std::uint32_t serial) { send(s, requestAckConfigure, 0, serial); }
// The flag frees the proxy together with sending the request, so s must not be used afterwards.
void destroy(zwlr_layer_surface_v1* s) { send(s, requestDestroy, WL_MARSHAL_FLAG_DESTROY); }

int addListener(zwlr_layer_surface_v1* s, const SurfaceListener* listener, void* data) {
    // libwayland keeps this pointer rather than a copy, so the listener must outlive the proxy.
    return wl_proxy_add_listener(proxy(s), reinterpret_cast<void (**)(void)>(const_cast<SurfaceListener*>(listener)),
                                 data);
}

}  // namespace platform::wayland::layershell
