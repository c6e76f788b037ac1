#pragma once

#include "utils/async.h"
#include "utils/result.h"
#include "windows/window_registry.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QTemporaryDir;

namespace kv {

// One window channel carried between two processes as JSON lines over a local socket. Each line is one
// object: {"call": n, "method": text, "arg": value} asks, {"reply": n, "value": value} or
// {"reply": n, "error": text} answers, and anything else (the greeting, visibility) goes to the
// message handler. Lines longer than the limit end the link: the peer is only ever our own process.
class WindowLink : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;

    using CallHandler = std::function<QCoro::Task<Result<QJsonValue>>(QString method, QJsonValue argument)>;

    // Takes the socket over (it becomes a child of the link).
    explicit WindowLink(QLocalSocket *socket, QObject *parent = nullptr);
    ~WindowLink() override;

    void setCallHandler(CallHandler handler) { m_callHandler = std::move(handler); }
    void setMessageHandler(std::function<void(const QJsonObject &)> handler) { m_messageHandler = std::move(handler); }
    // The longest line accepted from now on.
    void setLineLimit(qsizetype bytes) { m_lineLimit = bytes; }

    // Asks the peer; fails when the link is down or goes down before the answer.
    QCoro::Task<Result<QJsonValue>> call(QString method, QJsonValue argument);
    void sendMessage(const QJsonObject &message);
    bool connected() const;
    void close();
    QLocalSocket *socket() const { return m_socket; }

Q_SIGNALS:
    void disconnected();

private:
    void readLines();
    void handleLine(const QByteArray &line);
    void answer(qint64 id, const Result<QJsonValue> &result);
    void failAll();

    QLocalSocket *m_socket;
    QByteArray m_buffer;
    qsizetype m_scanned = 0;
    qsizetype m_lineLimit = kMaxLineBytes;
    CallHandler m_callHandler;
    std::function<void(const QJsonObject &)> m_messageHandler;
    QHash<qint64, PendingResult<Result<QJsonValue>>> m_pending;
    qint64 m_nextCall = 1;
    bool m_down = false;
};

// A secondary window whose application runs in a child process. The main process keeps the window in
// its registry (an external window: nothing starts in this process) and carries one channel of it over
// a local socket that only the child can use: the socket lives in a directory private to the user
// with a fresh random name, and the peer must be the started child (its process id and user, read from
// the socket) and present the one-time secret the child got in its environment.
class WindowProcessHost : public QObject
{
    Q_OBJECT
public:
    // Environment variables of the child: the socket's path and the secret.
    static constexpr const char *kSocketVariable = "KESTROVANE_WINDOW_SOCKET";
    static constexpr const char *kSecretVariable = "KESTROVANE_WINDOW_SECRET";

    WindowProcessHost(QString program, QString channelName, QJsonObject argument, QObject *parent = nullptr);
    ~WindowProcessHost() override;

    // Starts the child (when none runs) and answers the window id at once; calls on the channel fail
    // until the child has connected. Fails when the socket or the process cannot be started.
    Result<qint64> start();
    // Asks the child to show or hide its window (dropped while it is not connected).
    void setVisible(bool visible);
    // Ends the child and forgets the window.
    void stop();

    std::optional<qint64> windowId() const { return m_windowId; }
    bool connected() const { return m_link && m_accepted; }
    qint64 processId() const;

Q_SIGNALS:
    void connectedChanged();

private:
    void onNewConnection();
    void accept(QLocalSocket *socket);
    void onGone();

    QString m_program;
    QString m_channelName;
    QJsonObject m_argument;
    std::unique_ptr<QTemporaryDir> m_dir;
    QLocalServer *m_server = nullptr;
    QPointer<QProcess> m_process;
    QPointer<WindowLink> m_link;
    std::unique_ptr<WindowChannel> m_channel;
    QByteArray m_secret;
    std::optional<qint64> m_windowId;
    bool m_accepted = false;
};

// The child's side: connects to the socket named in the environment, greets with the secret (both
// variables are removed from the environment first, so processes started later do not inherit them),
// and relays the channel `channelName` between the main window (id 0 here) and `windowId`, a window
// of this process. Null when the environment names no socket or the connection fails.
WindowLink *connectWindowProcess(const QString &channelName, qint64 windowId, QObject *parent);

// What the socket's peer is, from the kernel: process id and user id; nothing when it cannot be read.
struct PeerCredentials
{
    qint64 pid = -1;
    qint64 uid = -1;
};
std::optional<PeerCredentials> peerCredentials(const QLocalSocket *socket);

} // namespace kv
