#include "platform/sim/World.h"

namespace sim {

namespace {
const platform::Clock& pick(const WorldOptions& o, const platform::VirtualClock& v) {
    return o.realClock ? *o.realClock : static_cast<const platform::Clock&>(v);
}
}  // namespace

World::World(WorldOptions options)
    : realClock_(options.realClock),
      queue(pick(options, virtualClock)),
      log(pick(options, virtualClock), kProgramProcessName, options.echoLog),
      desktop(queue, workspaceCenter),
      windowServer(desktop),
      screens(desktop),
      accessibility(desktop),
      events(desktop),
      dock(desktop),
      trackpad(desktop, events),
      appearance(desktop, distributedCenter),
      workspace(workspaceCenter),
      application(desktop),
      windowHost(desktop, kProgramProcessName),
      missionControl(desktop),
      hardware(desktop, defaultCenter, missionControl),
      statusBar(desktop, events, screens.menuBarHeight()),
      processes(log) {
    if (options.defaultsDirectory)
        defaults = std::make_unique<platform::FileDefaults>(*options.defaultsDirectory,
                                                            kProgramDomain, &log);
    else
        defaults = std::make_unique<platform::MemoryDefaults>(kProgramDomain);
    events.dockReceiver = [this](const platform::CGEvent& e) { dock.receive(e); };
    // Tests and scenarios read what was posted; a long run on the real clock keeps nothing.
    bool record = !options.realClock;
    defaultCenter.setRecording(record);
    workspaceCenter.setRecording(record);
    distributedCenter.setRecording(record);
}

World::~World() {
    // Pending blocks may hold program windows, which leave the desktop when they go.
    queue.discardPending();
}

platform::Services World::services() const {
    auto s = extra;
    auto* self = const_cast<World*>(this);
    s.defaults = self->defaults.get();
    s.notificationCenter = &self->defaultCenter;
    s.distributedCenter = &self->distributedCenter;
    s.mainQueue = &self->queue;
    s.log = &self->log;
    s.windowServer = &self->windowServer;
    s.screens = &self->screens;
    s.accessibility = &self->accessibility;
    s.events = &self->events;
    s.appearance = &self->appearance;
    s.workspace = &self->workspace;
    s.application = &self->application;
    s.windows = &self->windowHost;
    s.processInfo = &self->processInfo;
    s.statusBar = &self->statusBar;
    s.pasteboard = &self->pasteboard;
    s.processes = &self->processes;
    s.bundle = &self->bundle;
    s.background = &self->background;
    return s;
}

}  // namespace sim
