#pragma once

#include "features/assistant/runtime/bridge_protocol.h"
#include "features/assistant/runtime/bridge_request.h"
#include "features/assistant/runtime/claude_cli.h"
#include "utils/clock.h"
#include "utils/result.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace kv::assistant {

// The program's own agent server on 127.0.0.1 (a port the system chooses at each start): the assistant
// bridge protocol's four routes behind the token "t", an event stream that replays the last 40 events,
// and one serial chain of agent runs shared by every conversation and client. A process-wide singleton.
class LocalAgentBridge final : public QObject
{
    Q_OBJECT
public:
    struct Started
    {
        QString token;
        QString url;
    };

    static LocalAgentBridge &instance();

    // Stops a running server, then serves `workingDir` with `token` (a new random one when none or
    // empty). Fails when it cannot bind.
    Result<Started> start(const std::optional<QString> &token, const QString &workingDir);
    // Closes the server and every stream, drops the queued runs and kills the running agent; nothing is
    // emitted for them. Never fails.
    void stop();

    bool isRunning() const { return m_server != nullptr; }
    std::optional<int> port() const;
    std::optional<QString> baseUrl() const;
    // The token in force, kept after a stop; none before the first start.
    const std::optional<QString> &token() const { return m_token; }
    const QString &workingDir() const { return m_workingDir; }
    int openStreamCount() const { return int(m_streams.size()); }
    // Runs accepted and not yet finished (the running one included).
    int pendingRunCount() const { return int(m_queue.size()) + (m_runActive ? 1 : 0); }

    // Test seam: emits an event as a finished run would.
    void emitReplyForTesting(const bridge::ReplyEvent &event) { broadcast(event); }

    explicit LocalAgentBridge(QObject *parent = nullptr);
    ~LocalAgentBridge() override;

Q_SIGNALS:
    // A reply was emitted, with its number (tests wait for it).
    void replyEmitted(qint64 seq);
    // A run finished without emitting (blank prompt, or dropped by a stop).
    void runSkipped();

private:
    struct Connection
    {
        QByteArray buffer;
        std::optional<BridgeRequestHead> head;
        Timer deadline;
        bool answered = false;
    };
    struct QueuedRun
    {
        QString text;
        QJsonValue image;
        QString conv;
        bool resume = false;
        quint64 generation = 0;
    };
    struct KeptEvent
    {
        QByteArray line;
        qint64 seq = 0;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const BridgeRequestHead &head, const QByteArray &body);
    void answer(QTcpSocket *socket, int status, const QByteArray &body);
    void openStream(QTcpSocket *socket, const std::optional<QString> &since);
    void onSend(QTcpSocket *socket, const QByteArray &body);
    void dropConnection(QTcpSocket *socket);
    bool writeToStream(QTcpSocket *socket, const QByteArray &bytes);
    void ping();
    void broadcast(const bridge::ReplyEvent &event);

    void enqueue(QueuedRun run);
    QCoro::Task<> drainQueue();
    QCoro::Task<bool> runAgent(QueuedRun run);
    std::optional<QString> saveImage(const QJsonValue &image) const;

    QTcpServer *m_server = nullptr;
    std::optional<QString> m_token;
    QString m_workingDir;
    std::unique_ptr<ClaudeCli> m_cli;
    QSet<QString> m_startedConversations;
    QString m_defaultConversation;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
    QList<QPointer<QTcpSocket>> m_streams;
    Timer m_heartbeat;
    qint64 m_counter = 0;
    std::deque<KeptEvent> m_kept;

    std::deque<QueuedRun> m_queue;
    bool m_runActive = false;
    quint64 m_generation = 0;
    std::shared_ptr<ChildProcessHandle> m_current;
};

} // namespace kv::assistant
