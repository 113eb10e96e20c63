// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Runtime.h"

namespace platform {

namespace {
// Returns a reference, which for the virtual clock points into the Runtime itself; that works in
// the initializer list because virtualClock is declared before queue and log.
const Clock& pick(const RuntimeOptions& o, const VirtualClock& v) {
    return o.realClock ? *o.realClock : static_cast<const Clock&>(v);
}
}  // namespace

Runtime::Runtime(const RuntimeOptions& options)
    : defaultsDirectory(options.defaultsDirectory),
      realClock_(options.realClock),
      queue(pick(options, virtualClock)),
      log(pick(options, virtualClock), kProgramProcessName, options.echoLog) {
    // Built in the body, once log exists, since the file defaults are given its address.
    if (options.defaultsDirectory)
        defaults = std::make_unique<FileDefaults>(*options.defaultsDirectory, kProgramDomain, &log);
    else
        defaults = std::make_unique<MemoryDefaults>(kProgramDomain);
    bool record = !options.realClock;
    defaultCenter.setRecording(record);
    distributedCenter.setRecording(record);
}

Runtime::~Runtime() {
    // Pending blocks may hold what they were given; they go before the queue's users do.
    queue.discardPending();
}

Services Runtime::services() const {
    Services s;
    // The ports are handed out as mutable pointers from a const method. They point at this
    // Runtime's own members, so the result must not be used after it is destroyed.
    auto* self = const_cast<Runtime*>(this);
    s.defaults = self->defaults.get();
    s.notificationCenter = &self->defaultCenter;
    s.distributedCenter = &self->distributedCenter;
    s.mainQueue = &self->queue;
    s.log = &self->log;
    s.processInfo = &self->processInfo;
    s.bundle = &self->bundle;
    return s;
}

}  // namespace platform
