// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's windows where the compositor has a layer shell: a borderless window that ignores
// the mouse (a label) is drawn as overlay layer surfaces, one on each output it covers, with an
// empty input region so that every click reaches the window below, Wayland or X. Every other
// window, and every window's Spaces, stay with the X11 host on the compositor's Xwayland.
// Opacity and fades are drawn into the pictures: Wayland compositors always blend.

#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Window.h"
#include "platform/wayland/OverlaySurface.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/x11/WindowSpaces.h"

namespace platform::wayland {

// Whether a window is drawn as layer surfaces.
bool drawnAsLayerSurface(const Window& window);

// The part of `frame` (global, top-left origin) on each output, in that output's coordinates.
struct OutputPart {
    const Output* output;
    QRect onOutput;  // in the output's coordinates
    QRect inFrame;   // the same part in the frame's coordinates
};
std::vector<OutputPart> partsOn(const std::vector<std::unique_ptr<Output>>& outputs, QRect frame);

class LayerShellWindowHost : public WindowHost, public x11::WindowSpaces {
public:
    struct Options {
        // The host of every other window and the keeper of all Spaces (told nothing about
        // mapping a label: it asks drawnAsLayerSurface).
        WindowHost* inner = nullptr;
        x11::WindowSpaces* spaces = nullptr;
        std::function<std::optional<std::uint64_t>()> currentSpace;
        // A window's frame in Qt's coordinates (top-left origin, logical pixels).
        std::function<QRect(const Window&)> qtFrame;
    };

    LayerShellWindowHost(WaylandConnection& connection, Options options);
    ~LayerShellWindowHost() override;

    int attach(Window& window) override;
    void detach(Window& window) override;
    void changed(Window& window, Change what) override;
    void currentDesktopChanged();

    bool addToSpaces(int number, const std::vector<std::uint64_t>& spaces) override;
    bool removeFromSpaces(int number, const std::vector<std::uint64_t>& spaces) override;
    std::optional<std::vector<std::uint64_t>> spacesOf(int number) const override;

    // The surfaces showing that window now (none when it is not shown as layer surfaces).
    std::vector<const OverlaySurface*> surfacesOf(int number) const;

private:
    struct Entry {
        Window* window = nullptr;
        std::vector<std::unique_ptr<OverlaySurface>> surfaces;
        QImage picture;  // the content at full opacity
        QRect frame;
    };
    void update(Entry& entry, bool redraw);
    bool wantsShown(const Entry& entry) const;
    void render(Entry& entry);

    WaylandConnection& connection_;
    Options options_;
    std::map<int, Entry> entries_;
};

}  // namespace platform::wayland
