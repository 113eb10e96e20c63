// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every run of the program stands on, whichever desktop it runs on: the clock and the main
// queue, the defaults, the default and distributed notification centres, the system log, the
// process's activities and the bundle's information. A desktop backend builds its ports on it;
// the program's entry, the simulator and each test make one.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/BundleInfo.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/Services.h"
#include "platform/SystemLog.h"

namespace platform {

inline constexpr const char* kProgramDomain = "app.zonelet";
inline constexpr const char* kProgramProcessName = "Zonelet";

struct RuntimeOptions {
    // Defaults kept as files in this directory; in memory when unset.
    std::optional<std::filesystem::path> defaultsDirectory;
    // A real clock instead of the virtual one (the program itself). Notifications are recorded
    // for tests and scenarios only on the virtual clock: a long real run keeps nothing.
    const Clock* realClock = nullptr;
    bool echoLog = false;
};

class Runtime {
public:
    explicit Runtime(const RuntimeOptions& options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime's ports; a backend fills in the desktop's.
    Services services() const;

    // Advances the virtual clock, running what falls due.
    void runFor(double seconds) { queue.runFor(seconds); }
    double now() const { return clock().now(); }
    const Clock& clock() const { return realClock_ ? *realClock_ : virtualClock; }

    const std::optional<std::filesystem::path> defaultsDirectory;
    VirtualClock virtualClock;
    const Clock* realClock_ = nullptr;
    MainQueue queue;
    SystemLog log;
    std::unique_ptr<Defaults> defaults;
    NotificationCenter defaultCenter;
    NotificationCenter distributedCenter;
    ProcessActivities processInfo;
    StaticBundleInfo bundle = StaticBundleInfo::program();
};

}  // namespace platform
