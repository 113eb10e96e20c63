#include "platform/qt/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::qt {

namespace {
constexpr char kAcknowledgement[] = "ok\n";

// A peer that is not this user is not listened to, whatever the directory's mode.
bool peerIsThisUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    auto descriptor = static_cast<int>(socket.socketDescriptor());
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}
}  // namespace

QString SingleInstance::standardName() {
    QString display = QString::fromLocal8Bit(std::getenv("DISPLAY"));
    if (display.isEmpty()) return "zonelet";
    // A display name may carry a path; the name stays one file name.
    display.replace('/', '_');
    return "zonelet-" + display;
}

QString SingleInstance::standardDirectory() { return QString::fromLocal8Bit(std::getenv("XDG_RUNTIME_DIR")); }

SingleInstance::SingleInstance(QString directory, QString name)
    : directory_(std::move(directory)), name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (listener_) {
        // The server and its connections go on their own thread, as it ends.
        server_->deleteLater();
        listener_->quit();
        listener_->wait();
    }
    if (lockDescriptor_ >= 0) ::close(lockDescriptor_);
}

QString SingleInstance::socketPath() const { return directory_ + "/" + name_ + ".socket"; }
QString SingleInstance::lockPath() const { return directory_ + "/" + name_ + ".lock"; }

SingleInstance::Role SingleInstance::claim() {
    if (claimed_) return role_;
    claimed_ = true;
    if (directory_.isEmpty()) return role_ = Role::unchecked;
    lockDescriptor_ = ::open(lockPath().toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockDescriptor_ < 0) return role_ = Role::unchecked;
    if (::flock(lockDescriptor_, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(lockDescriptor_);
        lockDescriptor_ = -1;
        return role_ = error == EWOULDBLOCK ? Role::secondary : Role::unchecked;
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
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                // A line longer than any request is not one.
                if (socket->bytesAvailable() > maxMessageBytes) socket->abort();
                return;
            }
            QByteArray line = socket->readLine(maxMessageBytes + 1).trimmed();
            socket->write(kAcknowledgement);
            socket->flush();
            socket->disconnectFromServer();
            // Read on the listener's thread, handled on this object's.
            QMetaObject::invokeMethod(this, [this, line] {
                if (onMessage) onMessage(line);
            }, Qt::QueuedConnection);
        });
    }
}

bool SingleInstance::sendToPrimary(const QByteArray& message, int timeoutMilliseconds) {
    QDeadlineTimer deadline(timeoutMilliseconds);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(message + "\n");
            // Written at once or left for waitForReadyRead to send: either way no wait here.
            socket.flush();
            QByteArray answer;
            while (!answer.contains('\n') && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                answer += socket.readAll();
            answer += socket.readAll();
            return answer == kAcknowledgement;
        }
        // The primary holds the lock but may not be listening yet.
        QThread::msleep(50);
    }
    return false;
}

}  // namespace platform::qt
