// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every desktop backend a run can use, by the name the backend choice gives it (see
// BackendChoice): its probe, asked only when the choice needs the answer, and its start on the
// run's runtime. The one place that knows them all, so the composition root knows none.

#include <memory>
#include <string_view>

#include "platform/BackendChoice.h"
#include "platform/DesktopBackend.h"
#include "platform/Runtime.h"

namespace platform::backends {

// How long a probe waits for a window manager that comes up after the program (at login).
inline constexpr double kWindowManagerWaitSeconds = 5;

// The process's environment as the choice reads it (see BackendEnvironment::fromProcess), with
// `option` as the command line gave it, and whether a DISPLAY named answers: one no server
// answers at is said in plain words, before Qt tries it and says so in its own.
BackendEnvironment environmentOfProcess(std::string option);

// Whether a backend has this name (every name of backendNames() but "auto" must).
bool has(std::string_view name);

// Whether the backend named can carry the program here; a name no backend has is refused.
ProbeAnswer probe(std::string_view name);

// The backend named, started; null when its desktop went away since the probe, or for a name
// no backend has.
std::unique_ptr<DesktopBackend> start(std::string_view name, Runtime& runtime, const ProgramKeys& keys);

}  // namespace platform::backends
