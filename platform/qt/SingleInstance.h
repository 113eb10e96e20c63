#pragma once
// One running instance per user and display. The first process holds a lock file and listens on
// a local socket beside it; a later one finds the lock taken and hands its request to the first
// through the socket. The kernel releases the lock when its holder dies, so the socket file a
// crashed process left behind is simply taken over.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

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

    // "zonelet" for the display in $DISPLAY ("zonelet-:0"), or "zonelet" without one.
    static QString standardName();
    // $XDG_RUNTIME_DIR.
    static QString standardDirectory();

    // `directory/name.lock` and `directory/name.socket`.
    SingleInstance(QString directory, QString name);
    ~SingleInstance() override;

    // Takes the lock when it is free and listens; decides the role once.
    Role claim();
    Role role() const { return role_; }

    // Secondary: hands `message` (one line, no line feed) to the primary and waits for its
    // acknowledgement, retrying while the primary is still starting. True when it was taken.
    bool sendToPrimary(const QByteArray& message, int timeoutMilliseconds = 5000);

    // Primary: called on the main thread with each line received from a process of this user.
    std::function<void(const QByteArray&)> onMessage;

    QString socketPath() const;
    QString lockPath() const;

    static constexpr qsizetype maxMessageBytes = 256;

private:
    void acceptConnections();

    QString directory_;
    QString name_;
    int lockDescriptor_ = -1;
    std::unique_ptr<QThread> listener_;  // the server's thread, while primary
    QLocalServer* server_ = nullptr;     // lives on listener_
    Role role_ = Role::unchecked;
    bool claimed_ = false;
};

}  // namespace platform::qt
