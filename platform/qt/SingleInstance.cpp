#include "platform/qt/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::qt {

namespace {

// A peer that is not the listened user is not listened to, whatever the directory's mode.
bool peerIs(const QLocalSocket& socket, uid_t user) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    auto descriptor = static_cast<int>(socket.socketDescriptor());
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == user;
}

// The whole lock file, as an open-file-description lock: it goes with the descriptor, like
// flock's, and can be asked about without being taken.
struct flock wholeFile(short type) {
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// How long the end waits, over all peers, for answers still on their way.
constexpr int kFinalWriteMilliseconds = 500;
// What a peer may send after its request (a too-large one included) before it is cut off; it
// still gets its answer.
constexpr qint64 kIgnoredBytes = 1 << 20;

}  // namespace

// What the main thread's channel and the listener thread's connection share: the connection
// while it lives, and whether it is open.
struct ChannelLink {
    std::mutex mutex;
    QObject* connection = nullptr;  // a SingleInstance::Connection, on the listener thread
    std::atomic<bool> open{true};
};

// A connection as the main thread holds it: every call is queued to the listener thread.
class SingleInstance::Channel : public InstanceChannel {
public:
    explicit Channel(std::shared_ptr<ChannelLink> link) : link_(std::move(link)) {}
    void send(std::string line) override;
    void close() override;
    bool isOpen() const override { return link_->open; }

private:
    std::shared_ptr<ChannelLink> link_;
};

// One peer, on the listener thread.
class SingleInstance::Connection : public QObject {
public:
    Connection(QLocalSocket* socket, SingleInstance& owner, std::shared_ptr<ChannelLink> link)
        : socket_(socket), owner_(owner), link_(std::move(link)) {
        socket_->setParent(this);
        // The socket reads no more from the kernel than a request needs.
        socket_->setReadBufferSize(owner_.options_.maxLineBytes + 1);
        connect(socket_, &QLocalSocket::readyRead, this, [this] { readSome(); });
        connect(socket_, &QLocalSocket::disconnected, this, [this] { end(); });
        connect(socket_, &QLocalSocket::errorOccurred, this, [this] {
            if (socket_->state() == QLocalSocket::UnconnectedState) end();
        });
        QTimer::singleShot(owner_.options_.requestTimeoutMilliseconds, this, [this] {
            if (waiting_) socket_->abort();
        });
        // Bytes may have come before the socket was handed over.
        QMetaObject::invokeMethod(this, [this] { readSome(); }, Qt::QueuedConnection);
        owner_.connections_.push_back(this);
    }
    ~Connection() override {
        std::erase(owner_.connections_, this);
        markEnded();  // one the server's end takes along is closed to its channel too
    }

    bool isWaiting() const { return waiting_ && !ended_; }
    void abort() { socket_->abort(); }

    void write(const std::string& line) {
        if (ended_ || socket_->state() != QLocalSocket::ConnectedState) return;
        // A peer that reads nothing while its answers pile up is let go.
        if (socket_->bytesToWrite() + static_cast<qsizetype>(line.size()) + 1 > owner_.options_.maxUnsentBytes) {
            socket_->abort();
            return;
        }
        socket_->write(line.data(), static_cast<qint64>(line.size()));
        socket_->write("\n", 1);
    }

    void closeWhenWritten() {
        if (!ended_) socket_->disconnectFromServer();
    }

    // At the end of the instance: what is queued goes out, within the deadline, then the end.
    void finish(const QDeadlineTimer& deadline) {
        if (ended_) return;
        while (socket_->bytesToWrite() > 0 && !deadline.hasExpired() &&
               socket_->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            ;
        socket_->abort();
        end();
    }

private:
    void readSome() {
        if (ended_) return;
        const qsizetype bound = owner_.options_.maxLineBytes;
        if (!waiting_) {
            // One request per connection: what follows it is dropped, a flood ends the connection.
            ignored_ += socket_->skip(socket_->bytesAvailable());
            if (ignored_ > kIgnoredBytes) socket_->abort();
            return;
        }
        buffer_ += socket_->read(bound + 1 - buffer_.size());
        if (auto end = buffer_.indexOf('\n'); end >= 0) {
            buffer_.truncate(end);
            deliver(false);
        } else if (buffer_.size() > bound) {
            buffer_.clear();
            deliver(true);
        }
    }

    void deliver(bool tooLarge) {
        waiting_ = false;
        Incoming incoming{std::move(buffer_), tooLarge, std::make_shared<Channel>(link_)};
        buffer_.clear();
        // Read on the listener's thread, handled on the instance's.
        SingleInstance* owner = &owner_;
        QMetaObject::invokeMethod(owner, [owner, incoming = std::move(incoming)]() mutable {
            if (owner->onRequest) owner->onRequest(std::move(incoming));
        }, Qt::QueuedConnection);
        readSome();  // whatever came with it
    }

    void end() {
        if (markEnded()) deleteLater();
    }

    // Closes the connection to its channel; false when it was already.
    bool markEnded() {
        if (ended_) return false;
        ended_ = true;
        link_->open = false;
        std::lock_guard lock(link_->mutex);
        link_->connection = nullptr;
        return true;
    }

    QLocalSocket* socket_;
    SingleInstance& owner_;
    std::shared_ptr<ChannelLink> link_;
    QByteArray buffer_;
    qint64 ignored_ = 0;
    bool waiting_ = true;
    bool ended_ = false;
};

void SingleInstance::Channel::send(std::string line) {
    std::lock_guard lock(link_->mutex);
    if (auto* c = static_cast<Connection*>(link_->connection))
        QMetaObject::invokeMethod(c, [c, line = std::move(line)] { c->write(line); }, Qt::QueuedConnection);
}

void SingleInstance::Channel::close() {
    std::lock_guard lock(link_->mutex);
    if (auto* c = static_cast<Connection*>(link_->connection))
        QMetaObject::invokeMethod(c, [c] { c->closeWhenWritten(); }, Qt::QueuedConnection);
}

QString SingleInstance::standardName() {
    QString display = QString::fromLocal8Bit(std::getenv("DISPLAY"));
    if (display.isEmpty()) return "zonelet";
    // A display name may carry a path; the name stays one file name.
    display.replace('/', '_');
    return "zonelet-" + display;
}

QString SingleInstance::standardDirectory() { return QString::fromLocal8Bit(std::getenv("XDG_RUNTIME_DIR")); }

SingleInstance::SingleInstance(QString directory, QString name) : SingleInstance(std::move(directory), std::move(name), Options{}) {}

SingleInstance::SingleInstance(QString directory, QString name, Options options)
    : directory_(std::move(directory)), name_(std::move(name)), options_(options) {}

SingleInstance::~SingleInstance() {
    if (listener_) {
        // The server and its connections go on their own thread, after their last answers.
        QMetaObject::invokeMethod(
            server_,
            [this] {
                QDeadlineTimer deadline(kFinalWriteMilliseconds);
                for (auto* connection : std::vector(connections_)) connection->finish(deadline);
            },
            Qt::BlockingQueuedConnection);
        server_->deleteLater();
        listener_->quit();
        listener_->wait();
    }
    if (lockDescriptor_ >= 0) ::close(lockDescriptor_);
}

QString SingleInstance::socketPath() const { return directory_ + "/" + name_ + ".socket"; }
QString SingleInstance::lockPath() const { return directory_ + "/" + name_ + ".lock"; }

bool SingleInstance::isHeld(const QString& lockPath) {
    int descriptor = ::open(lockPath.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) return false;
    auto lock = wholeFile(F_WRLCK);
    bool held = ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(descriptor);
    return held;
}

SingleInstance::Role SingleInstance::claim() {
    if (claimed_) return role_;
    claimed_ = true;
    if (directory_.isEmpty()) return role_ = Role::unchecked;
    // A link in place of the lock file is not followed: the lock is this file, here.
    lockDescriptor_ = ::open(lockPath().toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockDescriptor_ < 0) return role_ = Role::unchecked;
    auto lock = wholeFile(F_WRLCK);
    if (::fcntl(lockDescriptor_, F_OFD_SETLK, &lock) != 0) {
        int error = errno;
        ::close(lockDescriptor_);
        lockDescriptor_ = -1;
        return role_ = (error == EAGAIN || error == EACCES) ? Role::secondary : Role::unchecked;
    }
    // The lock is ours, so a socket file there is a dead process's.
    QLocalServer::removeServer(socketPath());
    // The server listens on a thread of its own: requests are rare, and a descriptor in the main
    // loop would be polled at every wake-up of a program otherwise at rest.
    listener_ = std::make_unique<QThread>();
    listener_->setObjectName("single-instance");
    listener_->start();
    server_ = new QLocalServer;
    server_->moveToThread(listener_.get());
    bool listening = false;
    QMetaObject::invokeMethod(
        server_,
        [this, &listening] {
            server_->setSocketOptions(QLocalServer::UserAccessOption);
            listening = server_->listen(socketPath());
            connect(server_, &QLocalServer::newConnection, server_, [this] { acceptConnections(); });
        },
        Qt::BlockingQueuedConnection);
    return role_ = listening ? Role::primary : Role::unchecked;
}

void SingleInstance::acceptConnections() {
    const uid_t user = options_.listenedUser.value_or(::getuid());
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIs(*socket, user)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A crowd of silent peers: the one waiting longest makes room for the newcomer.
        std::deque<Connection*> waiting;
        for (auto* c : connections_)
            if (c->isWaiting()) waiting.push_back(c);
        while (!waiting.empty() && static_cast<int>(waiting.size()) >= options_.maxWaiting) {
            waiting.front()->abort();
            waiting.pop_front();
        }
        auto link = std::make_shared<ChannelLink>();
        auto* connection = new Connection(socket, *this, link);
        connection->setParent(server_);
        link->connection = connection;
    }
}

}  // namespace platform::qt
