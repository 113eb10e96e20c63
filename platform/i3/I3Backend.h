// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every port of a run on i3 or sway. The desktops come from the window manager's IPC (see
// I3WindowServer); the rest is the X11 backend's, on Qt's xcb connection: on i3 the X server
// itself, on sway its Xwayland. On i3 the labels are X11 label windows; on sway they are
// overlay layer surfaces (clicks go through to Wayland windows too) and a layer-surface sensor
// sees the pointer reach the hot corner. The tray is Qt's (XEmbed under i3bar,
// StatusNotifierItem under swaybar or waybar) or the X11 status bar's fallback.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/BackendChoice.h"
#include "platform/Defaults.h"
#include "platform/DesktopWords.h"
#include "platform/DockSwitcher.h"
#include "platform/Runtime.h"
#include "platform/Services.h"
#include "platform/SystemLog.h"
#include "platform/i3/I3Client.h"
#include "platform/i3/I3DesktopFeatures.h"
#include "platform/i3/I3WindowServer.h"
#include "platform/i3/WorkspaceIdentities.h"
#include "platform/DesktopBackend.h"
#include "platform/qt/LogFile.h"
#include "platform/wayland/LayerShellPorts.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Events.h"
#include "platform/x11/X11StatusBar.h"
#include "platform/x11/X11System.h"
#include "platform/x11/X11WindowHost.h"

namespace platform::i3 {

// Where the IPC socket is: I3SOCK, then SWAYSOCK, then the root window's I3_SOCKET_PATH (what
// `i3 --get-socketpath` reads), when an X connection is given.
std::optional<std::string> socketPath(x11::X11Connection* x);

struct Probe {
    std::unique_ptr<x11::X11Connection> connection;  // Qt's xcb connection, for the labels
    std::unique_ptr<I3Client> client;                // connected; null when no i3 or sway answers
    std::string reason;                              // why not
};

// Whether i3 or sway runs here and answers on its IPC socket, with an X display (i3's, or
// sway's Xwayland) for the labels. Asks nothing of a window manager that is not there: without
// a socket to find, the reason says so at once.
Probe probe();

// The backend's entry for the composition root: the probe's answer, keeping its connected
// client for the start, and the backend built on it and the run's runtime (null when no probe
// found one). The names chosen in the program become the workspaces' names (`N:Name`), now and
// whenever they change.
ProbeAnswer probeDesktop();
std::unique_ptr<DesktopBackend> start(Runtime& runtime, const ProgramKeys& keys);

struct BackendOptions {
    MainQueue* queue = nullptr;
    NotificationCenter* defaultCenter = nullptr;      // screen changes
    NotificationCenter* distributedCenter = nullptr;  // appearance changes
    SystemLog* log = nullptr;
    std::optional<std::filesystem::path> identitiesFile;  // workspace uuids between sessions
    std::string logFile = qt::LogFile::standardPath();   // where the program's log goes, if anywhere
};

// The neighbouring workspaces for the Dock's swipes are those of the same output.
class I3Dock : public DockSwitcher {
public:
    I3Dock(MainQueue& queue, I3WindowServer& server) : DockSwitcher(queue), server_(server) {}

protected:
    std::uint64_t currentDesktop() const override { return server_.activeSpace().value_or(0); }
    std::optional<std::uint64_t> neighbour(std::uint64_t from, bool towardsNext) const override;
    void moveTo(std::uint64_t desktop) override { server_.switchTo(desktop); }

private:
    I3WindowServer& server_;
};

// The screens as Qt has them, and each output as a display with its own frame.
class I3Screens : public x11::X11Screens {
public:
    I3Screens(NotificationCenter& center, const I3WindowServer& server) : X11Screens(center), server_(server) {}
    std::vector<DisplayScreen> displays() const override;

private:
    const I3WindowServer& server_;
};

class I3Backend : public DesktopBackend {
public:
    // `x` is Qt's xcb connection (the labels, input, the tray); `client` a connected client
    // (from probe()) whose listener and queue this backend takes over.
    I3Backend(std::unique_ptr<x11::X11Connection> x, std::unique_ptr<I3Client> client, const BackendOptions& options);
    ~I3Backend() override;
    I3Backend(const I3Backend&) = delete;
    I3Backend& operator=(const I3Backend&) = delete;

    void fill(Services& services) override;

    // Gives the workspaces the names kept in `defaults` under `key` (a dictionary of uuid to
    // name), now and whenever `center` posts `changed`.
    void followNames(const Defaults& defaults, std::string key, NotificationCenter& center, std::string changed);
    // A workspace renamed in another program (`rename workspace 2 to 2:Mail`), with the name
    // it then has in the program ("Mail"; "" when the rename took the name away).
    void followOutsideRenames(std::function<void(const std::string& uuid, const std::string& name)> renamed) override;

    std::unique_ptr<x11::X11Connection> connection;
    std::unique_ptr<I3Client> client;
    WorkspaceIdentities identities;
    x11::X11Workspace workspace;
    I3WindowServer windowServer;
    I3Dock dock;
    x11::X11Application application;
    x11::X11Events events;
    I3Screens screens;
    x11::X11Appearance appearance;
    x11::X11Accessibility accessibility;
    x11::X11WindowHost windows;
    x11::X11StatusBar statusBar;
    I3DesktopFeatures features;
    // A tray icon or bar, the overview, switching, Ctrl and the log file.
    DesktopWords words;
    // On sway: the labels as layer surfaces and the corner sensor (null on i3).
    std::unique_ptr<wayland::WaylandConnection> wayland;
    std::unique_ptr<wayland::LayerShellPorts> layerShell;

private:
    int serverListener_ = 0;
    int renameListener_ = 0;
    Observation screensObservation_;
    Observation namesObservation_;
};

}  // namespace platform::i3
