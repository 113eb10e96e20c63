#pragma once
// Running another program: an executable with arguments, started directly (no shell, so the
// arguments reach it exactly as given), its standard output and standard error sharing one
// pipe that the caller reads to the end before waiting for the exit.

#include <memory>
#include <string>
#include <vector>

namespace platform {

// How a started child ended.
struct Termination {
    enum class Reason { exit, uncaughtSignal };
    Reason reason = Reason::exit;
    int status = 0;  // the exit status, or the signal number
};

// A started child process. Destroying it without waiting closes the pipe and reaps the child.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    // Everything the child writes to standard output and standard error, up to end of file.
    // Blocks until the child closes its end (normally: exits).
    virtual std::string readToEnd() = 0;
    // Blocks until the child has exited.
    virtual Termination waitUntilExit() = 0;
};

class ProcessLauncher {
public:
    struct Started {
        std::unique_ptr<ChildProcess> process;  // null when the start failed
        std::string errorDescription;           // a readable reason when it failed
        explicit operator bool() const { return process != nullptr; }
    };

    virtual ~ProcessLauncher() = default;
    // Safe to call from any thread.
    virtual Started start(const std::string& executable, const std::vector<std::string>& arguments) = 0;
};

}  // namespace platform
