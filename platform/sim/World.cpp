/*
 * Assembles the port table of one simulated run from several sources, and drops the blocks still
 * queued when the run ends.
 */
#include "platform/sim/World.h"

namespace sim {

World::World(const WorldOptions& options) : platform::Runtime(options), SimBackend(static_cast<platform::Runtime&>(*this)) {}

World::~World() {
    // Pending blocks may hold program windows, which leave the desktop when they go.
    queue.discardPending();
}

platform::Services World::services() const {
    // The extra ports go in first, so the runtime's, and the clipboard and worker queue set last,
    // win wherever both name a port.
    auto s = extra;
    auto runtime = platform::Runtime::services();
    s.defaults = runtime.defaults;
    s.notificationCenter = runtime.notificationCenter;
    s.distributedCenter = runtime.distributedCenter;
    s.mainQueue = runtime.mainQueue;
    s.log = runtime.log;
    s.processInfo = runtime.processInfo;
    s.bundle = runtime.bundle;
    const_cast<World*>(this)->fill(s);
    auto* self = const_cast<World*>(this);
    s.pasteboard = &self->pasteboard;
    s.background = &self->background;
    return s;
}

}  // namespace sim
