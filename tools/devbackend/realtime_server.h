#pragma once

#include "auth_context.h"
#include "table_store.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class QWebSocket;

namespace kv::devbackend {

class GoTrueHandler;

// Supabase Realtime over the Phoenix channel protocol (vsn 1.0.0, JSON objects): postgres_changes,
// broadcast and presence.
class RealtimeServer : public QObject
{
    Q_OBJECT

public:
    RealtimeServer(TableStore &store, GoTrueHandler &auth, QByteArray anonKey, QObject *parent = nullptr);
    ~RealtimeServer() override;

    // Takes an upgraded connection. Anything but "/realtime/v1/websocket" with the anon key is closed.
    void accept(std::unique_ptr<QWebSocket> socket);
    // Closes every socket abruptly (test hook for reconnects).
    void dropAll();
    void publish(const ChangeEvent &event);

private:
    struct Binding
    {
        qint64 id = 0;
        QString event;  // "*", "INSERT", "UPDATE", "DELETE"
        QString schema;
        QString table;  // "*" or a table
        QString filter; // "col=op.value" or empty
    };
    struct Channel
    {
        QString topic;
        QString joinRef;
        AuthContext auth;
        bool broadcastSelf = false;
        bool broadcastAck = false;
        QString presenceKey;
        QList<Binding> bindings;
        QJsonObject presenceMeta; // tracked meta, with phx_ref; empty when not tracked
    };
    struct Connection
    {
        QWebSocket *socket = nullptr;
        QHash<QString, Channel> channels; // by topic
    };

    void onMessage(Connection *conn, const QString &text);
    void onClosed(Connection *conn);
    void join(Connection *conn, const QString &topic, const QJsonObject &payload, const QJsonValue &ref,
              const QJsonValue &joinRef);
    void leave(Connection *conn, const QString &topic, const QJsonValue &ref);
    void presence(Connection *conn, Channel &channel, const QJsonObject &payload, const QJsonValue &ref);
    void broadcast(Connection *conn, Channel &channel, const QJsonObject &payload, const QJsonValue &ref);
    void untrack(Connection *conn, Channel &channel, bool notifySelf);
    void send(Connection *conn, const QString &topic, const QString &event, const QJsonValue &payload,
              const QJsonValue &ref = QJsonValue::Null);
    void reply(Connection *conn, const QString &topic, const QJsonValue &ref, const QString &status,
               const QJsonObject &response);
    bool matches(const Binding &binding, const ChangeEvent &event, const Channel &channel) const;
    QJsonObject presenceState(const QString &topic) const;
    std::optional<AuthContext> authFor(const QJsonValue &token, QString *reason) const;

    TableStore &m_store;
    GoTrueHandler &m_auth;
    QByteArray m_anonKey;
    QList<Connection *> m_connections;
    qint64 m_nextBindingId = 10000;
    qint64 m_nextPresenceRef = 1;
};

} // namespace kv::devbackend
