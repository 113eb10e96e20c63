// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ports on KWin (Plasma on Wayland through Xwayland, or on X11): the desktops are KWin's own
// over D-Bus; the windows, the tray, input and the screens are those of the X11 desktop on
// KWin's X server (Xwayland on Wayland). On Wayland the labels are layer surfaces instead, which
// let every click through, and a layer-surface sensor sees the pointer reach the hot corner.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/BackendChoice.h"
#include "platform/Defaults.h"
#include "platform/DesktopBackend.h"
#include "platform/DesktopWords.h"
#include "platform/DockSwitcher.h"
#include "platform/Runtime.h"
#include "platform/Services.h"
#include "platform/kwin/KWinDesktopFeatures.h"
#include "platform/kwin/KWinDesktops.h"
#include "platform/kwin/KWinWindowServer.h"
#include "platform/qt/LogFile.h"
#include "platform/wayland/LayerShellPorts.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/x11/PopupsOffTaskbar.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Events.h"
#include "platform/x11/X11StatusBar.h"
#include "platform/x11/X11System.h"
#include "platform/x11/X11WindowHost.h"
#include "platform/x11/X11WindowServer.h"

namespace platform::kwin {

// The Dock's switching over KWin's desktops, in KWin's order.
class KWinDock : public DockSwitcher {
public:
    KWinDock(MainQueue& queue, KWinWindowServer& server) : DockSwitcher(queue), server_(server) {}

protected:
    std::uint64_t currentDesktop() const override { return server_.currentSpace().value_or(0); }
    std::optional<std::uint64_t> neighbour(std::uint64_t from, bool towardsNext) const override {
        return server_.neighbour(from, towardsNext);
    }
    void moveTo(std::uint64_t desktop) override { server_.switchTo(desktop); }

private:
    KWinWindowServer& server_;
};

// The backend's entry for the composition root: whether KWin's desktops answer on the session
// bus, on an X display the X11 probe found usable (`x11`, its answer); and the backend built on
// the run's runtime (null when the X display went in between). Names and colours given under
// X11 slot uuids carry over to KWin's desktops once, logged.
ProbeAnswer probeDesktop(const ProbeAnswer& x11);
std::unique_ptr<DesktopBackend> start(Runtime& runtime, const ProgramKeys& keys);

struct BackendOptions {
    MainQueue* queue = nullptr;
    NotificationCenter* defaultCenter = nullptr;      // screen changes
    NotificationCenter* distributedCenter = nullptr;  // appearance changes
    // The X11 slot uuids of earlier sessions (names given there carry over once).
    std::optional<std::filesystem::path> slotsFile;
    // Marks that they were carried over.
    std::optional<std::filesystem::path> carriedOverFile;
    std::string logFile = qt::LogFile::standardPath();  // where the program's log goes, if anywhere
};

class KWinBackend : public DesktopBackend {
public:
    KWinBackend(std::unique_ptr<x11::X11Connection> connection, const BackendOptions& options);
    ~KWinBackend() override;
    KWinBackend(const KWinBackend&) = delete;
    KWinBackend& operator=(const KWinBackend&) = delete;

    // Fills in the ports this backend provides, leaving the rest as they are.
    void fill(Services& services) override;
    // They become KWin's names (its pager, its settings).
    void publishChosenNames(const NamesByUUID& namesByUuid) override { windowServer.setChosenNames(namesByUuid); }
    // A desktop renamed in Plasma (its pager, KWin's settings) is told with KWin's id.
    void followOutsideRenames(std::function<void(const std::string&, const std::string&)> renamed) override {
        windowServer.onOutsideRename = std::move(renamed);
    }

    // The first time on KWin, names kept under `namesKey` and colours under `coloursKey` by X11
    // slot uuid are copied to the KWin desktops at the same positions (carryOverSettings).
    // Returns whether anything was carried over.
    bool carryOverNamesOnce(Defaults& defaults, std::string_view namesKey, std::string_view coloursKey = {});

    std::unique_ptr<x11::X11Connection> connection;
    // On Wayland with a layer shell: labels as layer surfaces and the corner sensor (null on X11).
    std::unique_ptr<wayland::WaylandConnection> wayland;
    x11::X11Workspace workspace;
    KWinDesktops desktops;
    // KWin also keeps EWMH on its X server: the window list and the slots come from there,
    // while its desktop notifications go nowhere (KWin's own signals carry them).
    NotificationCenter x11DesktopCenter;
    x11::X11WindowServer x11Windows;
    KWinWindowServer windowServer;
    KWinDock dock;
    x11::X11Application application;
    x11::X11Events events;
    x11::X11Screens screens;
    x11::X11Appearance appearance;
    x11::X11Accessibility accessibility;
    x11::X11WindowHost windows;
    x11::X11StatusBar statusBar;
    std::unique_ptr<wayland::LayerShellPorts> layerShell;
    // The program's own overview at the hot corner, as on X11.
    KWinDesktopFeatures features;
    // A tray icon, the overview, switching, Ctrl and the log file.
    DesktopWords words;
    // Where the popups are managed windows (Xwayland): kept off the task bar.
    std::unique_ptr<x11::PopupsOffTaskbar> popups;

private:
    std::optional<std::filesystem::path> carriedOverFile_;
};

}  // namespace platform::kwin
