// One instance per user and display: the first claim listens, a later one hands its request
// over, a dead process's socket is taken over; peers that misbehave (too much, half a line then
// silence, a crowd, another user) cost the instance nothing but their own connection.

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <future>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "EventLoopWait.h"
#include "platform/qt/InstanceClient.h"
#include "platform/qt/SingleInstance.h"

namespace {

using platform::qt::InstanceClient;
using platform::qt::SingleInstance;
using Role = SingleInstance::Role;
using Outcome = InstanceClient::Outcome;
using testing_support::processEventsUntil;

// What a primary received, answering each request with "echo:" + the line, then closing.
struct Echo {
    std::vector<QByteArray> lines;
    int tooLarge = 0;
    void attach(SingleInstance& primary) {
        primary.onRequest = [this](SingleInstance::Incoming in) {
            if (in.tooLarge) {
                ++tooLarge;
                in.channel->send("too large");
            } else {
                lines.push_back(in.line);
                in.channel->send("echo:" + in.line.toStdString());
            }
            in.channel->close();
        };
    }
};

// A command's exchange from another thread, as another process would run it, while this
// thread serves the primary. The answer lines and how it ended.
struct Exchanged {
    Outcome outcome;
    std::vector<std::string> answers;
};
Exchanged exchangeFromAnotherThread(const SingleInstance& target, const std::string& request,
                                    InstanceClient::Options options = {}) {
    auto socket = target.socketPath(), lock = target.lockPath();
    std::vector<std::string> answers;
    auto done = std::async(std::launch::async, [&] {
        return InstanceClient::exchange(socket, lock, request, [&](std::string_view line) {
            answers.emplace_back(line);
            return true;
        }, options);
    });
    processEventsUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return {done.get(), answers};
}

// A raw peer on the socket, for the misbehaving kinds.
int rawConnect(const char* path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
int rawConnect(const QString& path) { return rawConnect(path.toLocal8Bit().constData()); }

// Whether the instance has closed the raw peer's connection (it reads the end), within 5 s of
// serving the event loop; what it sent before is appended to `received`.
bool closedByInstance(int fd, std::string* received = nullptr) {
    return processEventsUntil([&] {
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0 && received) received->append(buffer, static_cast<std::size_t>(n));
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    });
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, TheFirstClaimIsPrimaryAndASecondHandsItsRequestOver) {
    SingleInstance first(dir.path(), "zonelet-:5");
    ASSERT_EQ(first.claim(), Role::primary);
    EXPECT_EQ(first.claim(), Role::primary);  // decided once
    EXPECT_TRUE(SingleInstance::isHeld(first.lockPath()));
    Echo echo;
    echo.attach(first);

    SingleInstance second(dir.path(), "zonelet-:5");
    ASSERT_EQ(second.claim(), Role::secondary);
    auto got = exchangeFromAnotherThread(second, "preferences");
    EXPECT_EQ(got.outcome, Outcome::ended);
    EXPECT_EQ(got.answers, std::vector<std::string>{"echo:preferences"});
    EXPECT_EQ(echo.lines, std::vector<QByteArray>{"preferences"});

    // Another display is another instance.
    SingleInstance elsewhere(dir.path(), "zonelet-:6");
    EXPECT_EQ(elsewhere.claim(), Role::primary);
}

TEST_F(SingleInstanceTest, WhenThePrimaryEndsTheNextStartTakesOver) {
    auto first = std::make_unique<SingleInstance>(dir.path(), "zonelet");
    ASSERT_EQ(first->claim(), Role::primary);
    auto socket = first->socketPath();
    auto lock = first->lockPath();
    ASSERT_TRUE(QFile::exists(socket));
    first.reset();
    EXPECT_FALSE(QFile::exists(socket)) << "an ended primary leaves its socket behind";
    EXPECT_FALSE(SingleInstance::isHeld(lock));
    SingleInstance next(dir.path(), "zonelet");
    EXPECT_EQ(next.claim(), Role::primary);
}

TEST_F(SingleInstanceTest, ADeadProcesssSocketIsTakenOverAndIsNoInstanceToACommand) {
    // A socket file left by a process that died without cleaning up: bound, then closed.
    auto path = (dir.path() + "/zonelet.socket").toStdString();
    int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(leftover, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(leftover);
    QFile(dir.path() + "/zonelet.lock").open(QIODevice::WriteOnly);  // and its lock file, unlocked

    SingleInstance asking(dir.path(), "zonelet");  // a command: it never claims
    auto before = InstanceClient::exchange(asking.socketPath(), asking.lockPath(), "list", [](auto) { return true; });
    EXPECT_EQ(before, Outcome::noInstance);

    SingleInstance taker(dir.path(), "zonelet");
    ASSERT_EQ(taker.claim(), Role::primary);
    Echo echo;
    echo.attach(taker);
    auto got = exchangeFromAnotherThread(asking, "list");
    EXPECT_EQ(got.answers, std::vector<std::string>{"echo:list"});
}

TEST_F(SingleInstanceTest, ACommandWithoutAnInstanceSaysSoAtOnceAndStartsNone) {
    SingleInstance asking(dir.path(), "zonelet");
    EXPECT_EQ(InstanceClient::exchange(asking.socketPath(), asking.lockPath(), "list", [](auto) { return true; }),
              Outcome::noInstance);
    EXPECT_FALSE(QFile::exists(asking.lockPath())) << "a question made the lock file";
    EXPECT_FALSE(QFile::exists(asking.socketPath()));
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotListenIsNoAnswer) {
    SingleInstance holder(dir.path(), "zonelet");
    ASSERT_EQ(holder.claim(), Role::primary);
    QFile::remove(holder.socketPath());
    InstanceClient::Options quick;
    quick.connectMilliseconds = 300;
    EXPECT_EQ(InstanceClient::exchange(holder.socketPath(), holder.lockPath(), "list", [](auto) { return true; }, quick),
              Outcome::noAnswer);
}

// Each kind of misbehaving peer: the instance lets it go, having delivered at most what it
// stands for, and a command that comes meanwhile is answered.
TEST_F(SingleInstanceTest, AMisbehavingPeerCostsOnlyItsOwnConnection) {
    struct Case {
        const char* what;
        SingleInstance::Options options;
        int peers;             // raw connections, the first one watched
        std::string sent;      // by each
        std::string received;  // by the first before its end
        int tooLarge;          // requests delivered as too large
    };
    auto with = [](auto change) {
        SingleInstance::Options options;
        change(options);
        return options;
    };
    const Case cases[] = {
        // No line feed anywhere: delivered as too large, answered, closed.
        {"a line past the bound", with([](auto& o) { o.maxLineBytes = 64; }), 1, std::string(10000, 'x'),
         "too large\n", 1},
        {"half a line, then silence", with([](auto& o) { o.requestTimeoutMilliseconds = 200; }), 1,
         "{\"v\":1,\"comm", "", 0},
        // The oldest of the silent crowd makes room for the newcomers.
        // (Their own time limit is far off: only the making of room lets the first one go.)
        {"a crowd of silent connections", with([](auto& o) {
             o.maxWaiting = 8;
             o.requestTimeoutMilliseconds = 600000;
         }), 40, "", "", 0},
        // This user's own connection to an instance that listens to another user only: the check
        // of the peer's user id is all that stands between.
        {"a peer of another user", with([](auto& o) { o.listenedUser = ::getuid() + 1; }), 1, "list\n", "", 0},
    };
    for (const auto& c : cases) {
        QTemporaryDir here;
        SingleInstance first(here.path(), "zonelet", c.options);
        ASSERT_EQ(first.claim(), Role::primary) << c.what;
        Echo echo;
        echo.attach(first);
        std::vector<int> peers;
        for (int i = 0; i < c.peers; ++i) {
            int fd = rawConnect(first.socketPath());
            ASSERT_GE(fd, 0) << c.what << ": peer " << i;
            peers.push_back(fd);
            // Not checked: a peer the instance turns away at once may find the connection gone;
            // what the instance took of it is checked below.
            if (!c.sent.empty()) ::send(fd, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
        }
        // Meanwhile a command is answered (but for an instance that listens to another user).
        if (!c.options.listenedUser) {
            auto got = exchangeFromAnotherThread(first, "current");
            EXPECT_EQ(got.outcome, Outcome::ended) << c.what;
            EXPECT_EQ(got.answers, std::vector<std::string>{"echo:current"}) << c.what;
        }
        std::string received;
        EXPECT_TRUE(closedByInstance(peers.front(), &received)) << c.what;
        for (int fd : peers) ::close(fd);
        QCoreApplication::processEvents();
        EXPECT_EQ(received, c.received) << c.what;
        EXPECT_EQ(echo.tooLarge, c.tooLarge) << c.what;
        const auto expected = c.options.listenedUser ? std::vector<QByteArray>{} : std::vector<QByteArray>{"current"};
        EXPECT_EQ(echo.lines, expected) << c.what;
    }
}

TEST_F(SingleInstanceTest, ALineOfExactlyTheBoundIsARequest) {
    SingleInstance::Options options;
    options.maxLineBytes = 64;
    SingleInstance first(dir.path(), "zonelet", options);
    ASSERT_EQ(first.claim(), Role::primary);
    Echo echo;
    echo.attach(first);
    auto exact = exchangeFromAnotherThread(first, std::string(64, 'y'));
    EXPECT_EQ(exact.answers, std::vector<std::string>{"echo:" + std::string(64, 'y')});
    EXPECT_EQ(echo.tooLarge, 0);
}

TEST_F(SingleInstanceTest, AProcessOfAnotherUserGetsNothingEvenThroughAnOpenSocketFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user \"nobody\"";
    SingleInstance first(dir.path(), "zonelet");
    ASSERT_EQ(first.claim(), Role::primary);
    Echo echo;
    echo.attach(first);
    // The file system would keep the other user out; open it up so that only the peer check can.
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7777));
    QFile::setPermissions(first.socketPath(), QFile::Permissions(0x7777));
    // Made before the fork: the child calls nothing that allocates.
    const QByteArray path = first.socketPath().toLocal8Bit();
    const char* socketFile = path.constData();
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
        int fd = rawConnect(socketFile);
        if (fd < 0) ::_exit(4);
        ::send(fd, "quit\n", 5, MSG_NOSIGNAL);
        char c;
        // The end (or a reset: the request went unread), with nothing before it.
        ssize_t n = ::recv(fd, &c, 1, 0);
        ::_exit(n <= 0 ? 0 : 5);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    bool reaped = false;
    ASSERT_TRUE(processEventsUntil([&] { return reaped || (reaped = ::waitpid(child, &status, WNOHANG) == child); }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no user switch, 4: no connection, 5: got an answer";
    QCoreApplication::processEvents();
    EXPECT_TRUE(echo.lines.empty()) << "another user's request was taken";
}

// A link in place of the lock file, to nothing or to another instance's held lock: the program
// runs unguarded rather than take, or ask about, a lock elsewhere.
TEST_F(SingleInstanceTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    QTemporaryDir elsewhere;
    SingleInstance other(elsewhere.path(), "zonelet");
    ASSERT_EQ(other.claim(), Role::primary);
    for (auto target : {elsewhere.path() + "/missing", other.lockPath()}) {
        QTemporaryDir here;
        ASSERT_TRUE(QFile::link(target, here.path() + "/zonelet.lock"));
        SingleInstance first(here.path(), "zonelet");
        EXPECT_EQ(first.claim(), Role::unchecked) << target.toStdString();
        EXPECT_FALSE(SingleInstance::isHeld(first.lockPath())) << target.toStdString();
        EXPECT_FALSE(QFile::exists(elsewhere.path() + "/missing")) << "the lock was taken through the link";
    }
}

// The last answer is larger than the socket takes at once, so most of it is still queued when
// the instance ends.
TEST_F(SingleInstanceTest, AnswersQueuedAtTheEndReachThePeerBeforeItsConnectionCloses) {
    auto first = std::make_unique<SingleInstance>(dir.path(), "zonelet");
    ASSERT_EQ(first->claim(), Role::primary);
    std::shared_ptr<platform::InstanceChannel> kept;
    first->onRequest = [&](SingleInstance::Incoming in) {
        in.channel->send("first");
        kept = in.channel;  // a follower: stays open
    };
    int fd = rawConnect(first->socketPath());
    ASSERT_GE(fd, 0);
    // The peer reads on a thread of its own, up to the end (or 10 s of silence), while this one
    // ends the instance.
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string received;
    std::jthread reader([&] {
        char buffer[65536];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    });
    ::send(fd, "current --follow\n", 17, MSG_NOSIGNAL);
    ASSERT_TRUE(processEventsUntil([&] { return kept != nullptr; }));
    EXPECT_TRUE(kept->isOpen());
    const std::string last(1 << 20, 'z');
    kept->send(last);
    first.reset();  // the instance ends
    reader.join();
    ::close(fd);
    EXPECT_EQ(received.size(), 6 + last.size() + 1);
    EXPECT_TRUE(received == "first\n" + last + "\n") << "the peer got " << received.size() << " bytes";
    EXPECT_FALSE(kept->isOpen());
    kept->send("after the end");  // goes nowhere, harms nothing
}

TEST_F(SingleInstanceTest, AClosedPeerMakesItsChannelClosed) {
    SingleInstance first(dir.path(), "zonelet");
    ASSERT_EQ(first.claim(), Role::primary);
    std::shared_ptr<platform::InstanceChannel> kept;
    first.onRequest = [&](SingleInstance::Incoming in) { kept = in.channel; };
    int fd = rawConnect(first.socketPath());
    ::send(fd, "current --follow\n", 17, MSG_NOSIGNAL);
    ASSERT_TRUE(processEventsUntil([&] { return kept != nullptr; }));
    EXPECT_TRUE(kept->isOpen());
    ::close(fd);
    EXPECT_TRUE(processEventsUntil([&] { return !kept->isOpen(); }));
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
