#pragma once
// Everything one run on the simulated desktop needs: clock, main queue, defaults, notification
// centres, the system log and the desktop with its services. Tests make one per test; the
// simulator and the program make one per process.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/BundleInfo.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"
#include "platform/SystemLog.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Hardware.h"
#include "platform/sim/MissionControl.h"
#include "platform/sim/SimBackgroundQueue.h"
#include "platform/sim/SimProcesses.h"
#include "platform/sim/SimDock.h"
#include "platform/sim/SimEvents.h"
#include "platform/sim/SimStatusBar.h"
#include "platform/sim/SimSystem.h"
#include "platform/sim/SimTrackpad.h"
#include "platform/sim/SimWindowHost.h"
#include "platform/sim/SimWindowServer.h"

namespace sim {

inline constexpr const char* kProgramDomain = "app.zonelet";
inline constexpr const char* kProgramProcessName = "Zonelet";

struct WorldOptions {
    // Defaults kept as files in this directory; in memory when unset.
    std::optional<std::filesystem::path> defaultsDirectory;
    // A real clock instead of the virtual one (the program itself).
    const platform::Clock* realClock = nullptr;
    bool echoLog = false;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();

    platform::Services services() const;

    // Advances the virtual clock, running what falls due.
    void runFor(double seconds) { queue.runFor(seconds); }
    double now() const { return clock().now(); }
    const platform::Clock& clock() const { return realClock_ ? *realClock_ : virtualClock; }

    platform::VirtualClock virtualClock;
    const platform::Clock* realClock_ = nullptr;
    platform::MainQueue queue;
    platform::SystemLog log;
    std::unique_ptr<platform::Defaults> defaults;
    platform::NotificationCenter defaultCenter;
    platform::NotificationCenter workspaceCenter;
    platform::NotificationCenter distributedCenter;
    Desktop desktop;
    SimWindowServer windowServer;
    SimScreens screens;
    SimAccessibility accessibility;
    SimEvents events;
    SimDock dock;
    SimTrackpad trackpad;
    SimAppearance appearance;
    SimWorkspace workspace;
    SimApplication application;
    SimWindowHost windowHost;
    SimProcessInfo processInfo;
    MissionControl missionControl;
    Hardware hardware;
    SimStatusBar statusBar;
    platform::MemoryPasteboard pasteboard;
    SimProcessLauncher processes;
    platform::StaticBundleInfo bundle = platform::StaticBundleInfo::program();
    SimBackgroundQueue background;
    // Ports that later parts of the simulated desktop provide (null until they exist).
    platform::Services extra;
};

}  // namespace sim
