#pragma once
// Every X11 port of one run, built on Qt's xcb connection. `probe` says whether this desktop
// can carry the program: Qt on xcb and an EWMH window manager that announces desktops.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/BackendChoice.h"
#include "platform/DesktopBackend.h"
#include "platform/DesktopWords.h"
#include "platform/Runtime.h"
#include "platform/Services.h"
#include "platform/qt/LogFile.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/PopupsOffTaskbar.h"
#include "platform/x11/X11DesktopFeatures.h"
#include "platform/x11/X11Dock.h"
#include "platform/x11/X11Events.h"
#include "platform/x11/X11StatusBar.h"
#include "platform/x11/X11System.h"
#include "platform/x11/X11WindowHost.h"
#include "platform/x11/X11WindowServer.h"

namespace platform::x11 {

struct Probe {
    std::unique_ptr<X11Connection> connection;  // null when unusable
    std::string reason;                         // why not, for a log line or an error message
};

// Looks for a usable window manager, waiting up to `waitSeconds` for one that starts late.
Probe probe(double waitSeconds);

// The backend's entry for the composition root: whether this display can carry the program,
// and the backend built on the run's runtime (null when the window manager went in between).
// The desktops' slots are kept beside the defaults.
ProbeAnswer probeDesktop(double waitSeconds);
std::unique_ptr<DesktopBackend> start(Runtime& runtime);

struct BackendOptions {
    MainQueue* queue = nullptr;
    NotificationCenter* defaultCenter = nullptr;      // screen changes
    NotificationCenter* distributedCenter = nullptr;  // appearance changes
    std::optional<std::filesystem::path> slotsFile;   // desktop uuids between sessions
    std::function<void(const std::string&)> log;      // the backend's own log lines
    std::string logFile = qt::LogFile::standardPath();  // where the program's log goes, if anywhere
};

class X11Backend : public DesktopBackend {
public:
    X11Backend(std::unique_ptr<X11Connection> connection, const BackendOptions& options);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    // Fills in the ports this backend provides, leaving the rest as they are.
    void fill(Services& services) override;
    // Published in _NET_DESKTOP_NAMES, for the pager and the window manager.
    void publishChosenNames(const std::map<std::string, std::string, std::less<>>& namesByUuid) override;
    void followOutsideRenames(std::function<void(const std::string&, const std::string&)> renamed) override;

    std::unique_ptr<X11Connection> connection;
    X11Workspace workspace;
    X11WindowServer windowServer;
    X11Dock dock;
    X11Application application;
    X11Events events;
    X11Screens screens;
    X11Appearance appearance;
    X11Accessibility accessibility;
    X11WindowHost windows;
    X11StatusBar statusBar;
    X11DesktopFeatures features;
    // A tray icon, the program's own overview, switching, Ctrl and the log file.
    DesktopWords words;
    // Where the popups are managed windows (Xwayland): kept off the task bar.
    std::unique_ptr<PopupsOffTaskbar> popups;

private:
    int serverListener_ = 0;
};

}  // namespace platform::x11
