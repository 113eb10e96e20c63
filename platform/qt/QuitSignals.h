#pragma once
// SIGINT and SIGTERM as a call on the thread that made this object. The handler writes the
// signal's number into a socket pair; a thread of its own waits on the other end and posts the
// call. So the main loop has no descriptor to poll for it, and wakes for nothing at rest.

#include <QObject>
#include <csignal>
#include <functional>
#include <thread>

namespace platform::qt {

class QuitSignals {
public:
    // One object at a time owns the two signals.
    explicit QuitSignals(std::function<void(int signal)> onSignal);
    ~QuitSignals();  // puts the signals' earlier handling back
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool isWatching() const { return waiter_.joinable(); }

private:
    void wait();

    std::function<void(int)> onSignal_;
    QObject receiver_;  // lives on the constructing thread: the call is posted to it
    int pipe_[2] = {-1, -1};
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
    std::thread waiter_;
};

}  // namespace platform::qt
