// One instance per user and display: the first claim listens, a later one hands its request
// over, a dead process's socket is taken over, and peers that do not speak the protocol get
// nothing.

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "EventLoopWait.h"
#include "platform/qt/SingleInstance.h"

namespace {

using platform::qt::SingleInstance;
using Role = SingleInstance::Role;
using testing_support::processEventsUntil;

// Sends from another thread, as a second process would, while this thread serves the primary.
bool sendFromAnotherThread(SingleInstance& secondary, const QByteArray& message, const std::vector<QByteArray>& received,
                           std::size_t expected) {
    bool delivered = false;
    std::atomic<bool> finished = false;
    std::thread sender([&] {
        delivered = secondary.sendToPrimary(message);
        finished = true;
    });
    processEventsUntil([&] { return finished.load() && received.size() >= expected; });
    sender.join();
    return delivered;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, TheFirstClaimIsPrimaryAndASecondHandsItsMessageOver) {
    SingleInstance first(dir.path(), "zonelet-:5");
    ASSERT_EQ(first.claim(), Role::primary);
    EXPECT_EQ(first.claim(), Role::primary);  // decided once
    std::vector<QByteArray> received;
    first.onMessage = [&](const QByteArray& m) { received.push_back(m); };

    SingleInstance second(dir.path(), "zonelet-:5");
    ASSERT_EQ(second.claim(), Role::secondary);
    EXPECT_TRUE(sendFromAnotherThread(second, "open-preferences", received, 1));
    EXPECT_EQ(received, std::vector<QByteArray>{"open-preferences"});

    // Another display is another instance.
    SingleInstance elsewhere(dir.path(), "zonelet-:6");
    EXPECT_EQ(elsewhere.claim(), Role::primary);
}

TEST_F(SingleInstanceTest, WhenThePrimaryEndsTheNextStartTakesOver) {
    auto first = std::make_unique<SingleInstance>(dir.path(), "zonelet");
    ASSERT_EQ(first->claim(), Role::primary);
    auto socket = first->socketPath();
    ASSERT_TRUE(QFile::exists(socket));
    first.reset();
    EXPECT_FALSE(QFile::exists(socket)) << "an ended primary leaves its socket behind";
    SingleInstance next(dir.path(), "zonelet");
    EXPECT_EQ(next.claim(), Role::primary);
}

TEST_F(SingleInstanceTest, ADeadProcesssSocketIsTakenOver) {
    // A socket file left by a process that died without cleaning up: bound, then closed.
    auto path = (dir.path() + "/zonelet.socket").toStdString();
    int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(leftover, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(leftover);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));

    SingleInstance taker(dir.path(), "zonelet");
    ASSERT_EQ(taker.claim(), Role::primary);
    std::vector<QByteArray> received;
    taker.onMessage = [&](const QByteArray& m) { received.push_back(m); };
    SingleInstance second(dir.path(), "zonelet");
    ASSERT_EQ(second.claim(), Role::secondary);
    EXPECT_TRUE(sendFromAnotherThread(second, "open-preferences", received, 1));
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(SingleInstanceTest, ASecondaryWithoutAnAnsweringPrimaryReportsFailure) {
    // The lock is held, but nobody listens.
    SingleInstance holder(dir.path(), "zonelet");
    ASSERT_EQ(holder.claim(), Role::primary);
    QFile::remove(holder.socketPath());
    SingleInstance second(dir.path(), "zonelet");
    ASSERT_EQ(second.claim(), Role::secondary);
    EXPECT_FALSE(second.sendToPrimary("open-preferences", 300));
}

TEST_F(SingleInstanceTest, AnOverlongLineIsDroppedWithoutAMessage) {
    SingleInstance first(dir.path(), "zonelet");
    ASSERT_EQ(first.claim(), Role::primary);
    std::vector<QByteArray> received;
    first.onMessage = [&](const QByteArray& m) { received.push_back(m); };
    QLocalSocket peer;
    peer.connectToServer(first.socketPath());
    ASSERT_TRUE(processEventsUntil([&] { return peer.state() == QLocalSocket::ConnectedState; }));
    peer.write(QByteArray(SingleInstance::maxMessageBytes + 10, 'x'));
    peer.flush();
    EXPECT_TRUE(processEventsUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(received.empty());
}

TEST_F(SingleInstanceTest, WithoutARuntimeDirectoryTheProgramRunsUnchecked) {
    EXPECT_EQ(SingleInstance("", "zonelet").claim(), Role::unchecked);
    EXPECT_EQ(SingleInstance(dir.path() + "/missing", "zonelet").claim(), Role::unchecked);
}

TEST(SingleInstanceNameTest, OneNamePerDisplay) {
    struct Case {
        const char* display;
        const char* name;
    };
    for (auto [display, name] : {Case{nullptr, "zonelet"}, Case{"", "zonelet"}, Case{":0", "zonelet-:0"},
                                 Case{"host:10.0", "zonelet-host:10.0"}, Case{"/tmp/x/org:0", "zonelet-_tmp_x_org:0"}}) {
        if (display) qputenv("DISPLAY", display);
        else qunsetenv("DISPLAY");
        EXPECT_EQ(SingleInstance::standardName(), name) << (display ? display : "(unset)");
    }
}

}  // namespace
