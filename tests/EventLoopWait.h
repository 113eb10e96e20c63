#pragma once
// For tests of the real Qt services: runs this thread's event loop until a condition holds.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace testing_support {

// Runs the event loop until `done` holds or five seconds have passed; whether it holds.
template <class Done>
bool processEventsUntil(Done done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace testing_support
