/*
 * Starts a program with posix_spawn and hands back an object that owns the child's pid and the
 * read end of the pipe carrying its output. A failed start gives a message instead of a child. A
 * caller reads to the end first and waits second, because a child that has filled the pipe stops
 * until someone reads.
 */
#include "platform/qt/PosixProcessLauncher.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::qt {

namespace {

std::string describe(const std::string& executable, int error) {
    return "The program \"" + executable + "\" could not be started: " + std::strerror(error) + ".";
}

class PosixChildProcess : public ChildProcess {
public:
    PosixChildProcess(pid_t pid, int readEnd) : pid_(pid), fd_(readEnd) {}
    // Closing the pipe first keeps a child that is still writing from blocking on a full pipe; the
    // wait then reaps it, and lasts until the child ends.
    ~PosixChildProcess() override {
        closePipe();
        if (!termination_) waitUntilExit();
    }

    std::string readToEnd() override {
        std::string out;
        if (fd_ < 0) return out;
        char buffer[16384];
        for (;;) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        closePipe();
        return out;
    }

    Termination waitUntilExit() override {
        // A child can be reaped once, so later calls get the kept result.
        if (termination_) return *termination_;
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
        Termination t;
        if (r < 0) {
            t.status = -1;  // someone else reaped it; nothing is known of how it ended
        } else if (WIFSIGNALED(status)) {
            t = {Termination::Reason::uncaughtSignal, WTERMSIG(status)};
        } else {
            t.status = WEXITSTATUS(status);
        }
        termination_ = t;
        return t;
    }

private:
    void closePipe() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    pid_t pid_;
    int fd_;
    std::optional<Termination> termination_;
};

}  // namespace

ProcessLauncher::Started PosixProcessLauncher::start(const std::string& executable,
                                                     const std::vector<std::string>& arguments) {
    int fds[2];
    // Neither end survives the exec; the child keeps the copies that dup2 makes on standard output
    // and error, which lack the flag. A stray write end left open would keep readToEnd() from
    // seeing the end.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {nullptr, describe(executable, errno)};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);

    // The pointers borrow the caller's strings, which must stay unchanged until the spawn returns.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // glibc reports a failed exec (missing, not executable, not permitted) as the result here.
    int error = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (error != 0) {
        ::close(fds[0]);
        return {nullptr, describe(executable, error)};
    }
    return {std::make_unique<PosixChildProcess>(pid, fds[0]), {}};
}

}  // namespace platform::qt
