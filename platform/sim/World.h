#pragma once
// One run on the simulated desktop as tests and the scenario runner make it: the runtime (on
// the virtual clock unless told otherwise), the simulated desktop's ports on it, and
// deterministic stand-ins for the clipboard and the worker threads. Tests make one per test;
// the simulator one per process.

#include "platform/Pasteboard.h"
#include "platform/Runtime.h"
#include "platform/Services.h"
#include "platform/sim/SimBackend.h"
#include "platform/sim/SimBackgroundQueue.h"

namespace sim {

using platform::kProgramDomain;
using platform::kProgramProcessName;
using WorldOptions = platform::RuntimeOptions;

class World : public platform::Runtime, public SimBackend {
public:
    explicit World(const WorldOptions& options = {});
    ~World() override;

    platform::Services services() const;

    platform::MemoryPasteboard pasteboard;
    SimBackgroundQueue background;
    // Ports that later parts of the simulated desktop provide (null until they exist).
    platform::Services extra;
};

}  // namespace sim
