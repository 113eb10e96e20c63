#pragma once
// The platform services a run of the program uses. The composition root (the program's entry,
// the simulator, a test) fills this in; the program only ever sees these ports.

#include <string>
#include <vector>

namespace platform {

class Defaults;
class NotificationCenter;
class MainQueue;
class SystemLog;
class WindowServer;
class Screens;
class Accessibility;
class Events;
class Appearance;
class Workspace;
class Application;
class WindowHost;
class StatusBar;
class Pasteboard;
class ProcessLauncher;
class BundleInfo;
class BackgroundQueue;
class ProcessInfo;
class DesktopFeatures;
struct DesktopWords;

struct Services {
    Defaults* defaults = nullptr;
    NotificationCenter* notificationCenter = nullptr;  // the process's default centre
    NotificationCenter* distributedCenter = nullptr;
    MainQueue* mainQueue = nullptr;
    SystemLog* log = nullptr;
    WindowServer* windowServer = nullptr;
    Screens* screens = nullptr;
    Accessibility* accessibility = nullptr;
    Events* events = nullptr;
    Appearance* appearance = nullptr;
    Workspace* workspace = nullptr;  // owns the workspace centre
    Application* application = nullptr;
    WindowHost* windows = nullptr;
    StatusBar* statusBar = nullptr;
    Pasteboard* pasteboard = nullptr;
    ProcessLauncher* processes = nullptr;
    BundleInfo* bundle = nullptr;
    BackgroundQueue* background = nullptr;
    ProcessInfo* processInfo = nullptr;
    DesktopFeatures* features = nullptr;  // none: the first desktop's behaviour (the tour, show-all)
    const DesktopWords* words = nullptr;  // none: the specified texts
    std::vector<std::string> arguments;  // the process arguments, program path first
};

}  // namespace platform
