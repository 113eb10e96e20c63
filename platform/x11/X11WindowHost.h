#pragma once
// The program's windows on a real X11 desktop, each one a top-level Qt window.
//
// A borderless window is override-redirect (the window manager never sees it), never takes
// focus, stays above other windows, and lets clicks through when it ignores the mouse (an empty
// input shape). The window manager knows nothing of desktops for such a window, so this host
// keeps each window's set of Spaces and maps it only while one of them is the current desktop
// (or the window joins all Spaces). A titled window is a normal managed window that the window
// manager places, decorates and keeps on its desktop.
//
// Opacity needs a compositing manager: with one, alpha blends; without one, alpha 0 hides the
// window and any other alpha shows it opaque, cut to the shape its content paints so that
// transparent corners do not come out black.
//
// An X11 desktop spans every monitor. A borderless window centred on the primary screen (a
// desktop's label, the tour's overlay) is shown centred on each monitor, unless the desktops
// belong to one monitor each: one window per monitor, the others drawing the same content,
// scaled down where a monitor is smaller. When the monitors change they are made again for the
// new arrangement.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QImage>
#include <QRegion>

#include "platform/Window.h"
#include "platform/x11/WindowSpaces.h"

class QWidget;

namespace platform::x11 {

class X11WindowHost : public WindowHost, public WindowSpaces {
public:
    struct Options {
        // The current desktop's Space, if one is known.
        std::function<std::optional<std::uint64_t>()> currentSpace;
        // Whether a compositing manager runs now; asked again whenever a window is mapped.
        std::function<bool()> compositorRunning;
        // Whether a window centred on the primary screen shows on every monitor. Off where each
        // monitor has desktops of its own (i3's outputs): a label then shows on its own only.
        bool mirrorOnEveryMonitor = true;
    };

    explicit X11WindowHost(Options options);
    ~X11WindowHost() override;
    X11WindowHost(const X11WindowHost&) = delete;
    X11WindowHost& operator=(const X11WindowHost&) = delete;

    int attach(Window& window) override;
    void detach(Window& window) override;
    void changed(Window& window, Change what) override;
    // Alpha blends only with a compositing manager (as last seen).
    bool blendsAlpha(const Window&) const override { return composited_; }

    // Whether another host shows the window (as a Wayland surface): it is then never mapped
    // here, while its Spaces are still kept here.
    void setShownElsewhere(std::function<bool(const Window&)> test) { shownElsewhere_ = std::move(test); }

    // The current desktop changed: every window is mapped or unmapped to match.
    void currentDesktopChanged();
    // The monitors changed (added, removed, resized): every window is placed and drawn again.
    void screensChanged();

    // Space membership, for the window server's add, remove and copy calls. The first two
    // return false and the third nullopt for a number that is none of this host's windows.
    bool addToSpaces(int number, const std::vector<std::uint64_t>& spaces) override;
    bool removeFromSpaces(int number, const std::vector<std::uint64_t>& spaces) override;
    std::optional<std::vector<std::uint64_t>> spacesOf(int number) const override;

    // The top-level Qt window showing the program's window with that number (null if none).
    QWidget* nativeWindow(int number) const;
    std::vector<int> windowNumbers() const;
    // Whether the window is mapped now.
    bool isShown(int number) const;
    // The windows showing the program's window on the monitors other than the primary one
    // (none for a window that is not centred on the primary screen).
    std::vector<QWidget*> mirrorWindows(int number) const;
    // Whether alpha blends (a compositing manager was running at the last check).
    bool composited() const { return composited_; }

    // The part of a content view that its painting covers (alpha of one half or more): the
    // shape of a window without a compositing manager. A content with a picture is not painted
    // for it: the picture is read.
    static QRegion paintedShape(QWidget& content);
    // The pixels of a picture at least half opaque, in its device-independent pixels.
    static QRegion opaquePart(const QImage& picture);

private:
    struct Entry;
    Entry* find(int number) const;
    void applyFlags(Entry& entry);
    void applyFrame(Entry& entry);
    void applyContent(Entry& entry);
    void applyOpacity(Entry& entry);
    void applyShape(Entry& entry);
    void applyMirrors(Entry& entry);
    void updateVisibility(Entry& entry);
    void restack();
    void refreshCompositor();
    bool wantsShown(const Entry& entry) const;

    Options options_;
    std::function<bool(const Window&)> shownElsewhere_;
    bool composited_ = false;
    int nextNumber_ = 1;
    std::uint64_t raiseSerial_ = 0;
    std::map<int, std::unique_ptr<Entry>> entries_;
    std::unique_ptr<QObject> context_;  // the Qt connections to the screens
};

}  // namespace platform::x11
