#pragma once
// Child processes through posix_spawn: the executable is run as given (no shell, no search of
// PATH), standard output and standard error share one pipe, standard input is /dev/null.

#include "platform/ChildProcess.h"

namespace platform::qt {

class PosixProcessLauncher : public ProcessLauncher {
public:
    Started start(const std::string& executable, const std::vector<std::string>& arguments) override;
};

}  // namespace platform::qt
