#include "platform/qt/QuitSignals.h"

#include <QMetaObject>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::qt {

namespace {

int g_writeEnd = -1;

// Only async-signal-safe work here: one byte into the pair.
void writeSignalNumber(int number) {
    int saved = errno;
    char byte = static_cast<char>(number);
    [[maybe_unused]] auto written = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

constexpr char kStop = 0;  // no signal has the number 0: the waiter's cue to end

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe_) != 0) return;
    g_writeEnd = pipe_[1];
    waiter_ = std::thread([this] { wait(); });
    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt_);
    ::sigaction(SIGTERM, &action, &previousTerm_);
}

QuitSignals::~QuitSignals() {
    if (!waiter_.joinable()) return;
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    [[maybe_unused]] auto written = ::write(pipe_[1], &kStop, 1);
    waiter_.join();
    g_writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void QuitSignals::wait() {
    for (;;) {
        char byte = kStop;
        auto got = ::read(pipe_[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1 || byte == kStop) return;
        int number = static_cast<unsigned char>(byte);
        // Posted, so the call runs on the receiver's thread, or not at all once it is gone.
        QMetaObject::invokeMethod(&receiver_, [this, number] { onSignal_(number); }, Qt::QueuedConnection);
    }
}

}  // namespace platform::qt
