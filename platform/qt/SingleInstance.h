#pragma once
// One running instance per user and display. The first process holds a lock file and listens on
// a local socket beside it; a later one, or a command for the instance, finds the lock taken
// and sends its request through the socket. The kernel releases the lock when its holder dies,
// so the socket file a crashed process left behind is simply taken over.
//
// The socket carries lines: each connection brings one request line and gets lines back until
// the instance closes it. All socket work happens on a thread of its own, bounded: a line too
// long, a peer that sends half a line and falls silent, one that never reads its answers, or a
// crowd of connections costs that thread a little and the main thread nothing.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <sys/types.h>

#include "platform/InstanceChannel.h"

class QLocalServer;
class QThread;

namespace platform::qt {

class SingleInstance : public QObject {
public:
    enum class Role {
        primary,    // this process is the one instance, listening for the others
        secondary,  // another process is the instance
        unchecked,  // neither could be established (no usable directory): run on your own
    };

    struct Options {
        qsizetype maxLineBytes = 4096;          // a request line, without its line feed
        qsizetype maxUnsentBytes = 1 << 22;     // answers a peer has not read yet
        int maxWaiting = 32;                    // connections that have not sent their request
        int requestTimeoutMilliseconds = 5000;  // for the request line, from the connection
        // Whose processes are listened to: this process's user unless a test says otherwise.
        std::optional<uid_t> listenedUser;
    };

    // A request as it arrives, on this object's thread.
    struct Incoming {
        QByteArray line;        // without its line feed
        bool tooLarge = false;  // more than maxLineBytes came without a line feed (line is empty)
        std::shared_ptr<InstanceChannel> channel;  // for the answers
    };

    // "zonelet" for the display in $DISPLAY ("zonelet-:0"), or "zonelet" without one.
    static QString standardName();
    // $XDG_RUNTIME_DIR.
    static QString standardDirectory();

    // `directory/name.lock` and `directory/name.socket`.
    SingleInstance(QString directory, QString name);
    SingleInstance(QString directory, QString name, Options options);
    // Sends what is still queued to every peer, then closes the connections: a peer reading
    // answers (a `current --follow`) sees the end.
    ~SingleInstance() override;

    // Takes the lock when it is free and listens; decides the role once.
    Role claim();
    Role role() const { return role_; }

    // Primary: each request of a process of the listened user.
    std::function<void(Incoming)> onRequest;

    QString socketPath() const;
    QString lockPath() const;
    // Whether some process holds the lock at `lockPath` (an instance runs or is starting),
    // found out without taking it, so that a question never delays a start. A link there is
    // not followed.
    static bool isHeld(const QString& lockPath);

private:
    class Connection;
    class Channel;
    void acceptConnections();

    QString directory_;
    QString name_;
    Options options_;
    int lockDescriptor_ = -1;
    std::unique_ptr<QThread> listener_;  // the server's thread, while primary
    QLocalServer* server_ = nullptr;     // lives on listener_
    std::vector<Connection*> connections_;  // oldest first; used on listener_ only
    Role role_ = Role::unchecked;
    bool claimed_ = false;
};

}  // namespace platform::qt
