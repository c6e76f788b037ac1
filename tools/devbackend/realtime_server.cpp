/*
 * Serves realtime channels over WebSockets with Phoenix-style messages. accept admits a socket and
 * ties its signals to a Connection; onMessage then routes each text to join, leave, broadcast,
 * presence or a token change. Channels live inside their connection, keyed by topic, and two
 * connections share a topic simply by each holding a channel of that name. In the other direction,
 * a change signalled by the store reaches publish, which asks matches for each binding whether
 * that channel's caller may see the row. Connections are owned by m_connections and freed in
 * onClosed or the destructor, so a Connection pointer must not be used after either.
 */
#include "realtime_server.h"

#include "gotrue_handler.h"
#include "iso_time.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

namespace kv::devbackend {

namespace {
// One string in three roles: the key of the bindings in a join's config and reply, the extension
// name in the system message, and the event name of change messages.
const QString kPostgresChanges = QStringLiteral("postgres_changes");
const QString kReadSyncPrefix = QStringLiteral("realtime:read-sync:");

// Who may be on a topic: the per-user read-sync topic belongs to its user alone.
bool mayJoin(const QString &topic, const AuthContext &auth)
{
    // "realtime:read-sync:u1" passes only for a signed-in user whose uid is "u1"; topics without
    // the prefix are open to any caller with a valid token. Both a join and a later token change
    // go through this test.
    return !topic.startsWith(kReadSyncPrefix) || (auth.isUser() && topic.mid(kReadSyncPrefix.size()) == auth.uid);
}

QString unauthorizedTopic(const QString &topic)
{
    // Cuts off "realtime:", which is nine characters long. Topics that get here have that prefix,
    // because join refuses others first.
    return QStringLiteral("Unauthorized: You do not have permissions to read from this Channel topic: %1").arg(topic.mid(9));
}

// Clients may send refs as strings or numbers; both become text, so 3 and "3" give the same
// result. Other types give a null string.
QString refText(const QJsonValue &v)
{
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
}
} // namespace

RealtimeServer::RealtimeServer(TableStore &store, GoTrueHandler &auth, QByteArray anonKey, QObject *parent)
    : QObject(parent), m_store(store), m_auth(auth), m_anonKey(std::move(anonKey))
{
    // The whole change feed hangs on this one connection. Qt removes it when either object is
    // destroyed.
    connect(&m_store, &TableStore::changed, this, &RealtimeServer::publish);
}

RealtimeServer::~RealtimeServer()
{
    // The signals must be cut first: otherwise a socket closing during teardown would run onClosed
    // on a Connection that is already deleted.
    for (Connection *c : std::as_const(m_connections)) {
        c->socket->disconnect(this);
        c->socket->deleteLater();
        delete c;
    }
}

void RealtimeServer::accept(std::unique_ptr<QWebSocket> socketPtr)
{
    // Ownership moves from the unique_ptr to the Qt parent, so the early returns below can use
    // deleteLater without losing the socket.
    QWebSocket *socket = socketPtr.release();
    socket->setParent(this);
    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    // Both refusals come before a Connection exists and before any signal is connected, so there
    // is only the socket to dispose of.
    if (url.path() != QLatin1String("/realtime/v1/websocket")) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not found"));
        socket->deleteLater();
        return;
    }
    if (query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8() != m_anonKey) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid API key"));
        socket->deleteLater();
        return;
    }
    auto *conn = new Connection;
    conn->socket = socket;
    m_connections << conn;
    // The lambda holds a raw pointer, valid until onClosed deletes the connection. Exceptions stop
    // here because they must not pass through Qt's signal delivery; the message is then dropped
    // and the connection stays open.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, conn](const QString &text) {
        try {
            onMessage(conn, text);
        } catch (...) {
        }
    });
    connect(socket, &QWebSocket::disconnected, this, [this, conn] { onClosed(conn); });
}

void RealtimeServer::dropAll()
{
    // Works on a copy, since abort can emit disconnected at once, and onClosed then removes the
    // entry from m_connections in the middle of the loop.
    const QList<Connection *> all = m_connections;
    for (Connection *c : all)
        c->socket->abort();
}

void RealtimeServer::onClosed(Connection *conn)
{
    // Makes a second call harmless: the pointer is only compared here, not followed, so it may
    // already be deleted.
    if (!m_connections.contains(conn))
        return;
    // Leaves the list before untrack walks it, so the presence messages go to the remaining
    // connections and not to the closed socket.
    m_connections.removeAll(conn);
    for (auto &channel : conn->channels)
        untrack(conn, channel, false);
    // Deferred because this code runs inside a signal of that same socket.
    conn->socket->deleteLater();
    delete conn;
}

void RealtimeServer::send(Connection *conn, const QString &topic, const QString &event, const QJsonValue &payload,
                          const QJsonValue &ref)
{
    // The version 1 serializer: topic, event, payload and ref, never a join_ref.
    const QJsonObject msg{{QStringLiteral("topic"), topic},
                          {QStringLiteral("event"), event},
                          {QStringLiteral("payload"), payload},
                          {QStringLiteral("ref"), ref}};
    conn->socket->sendTextMessage(QString::fromUtf8(QJsonDocument(msg).toJson(QJsonDocument::Compact)));
}

// Wraps an answer in Phoenix's reply event. The ref is echoed from the request, which is how the
// client pairs the two.
void RealtimeServer::reply(Connection *conn, const QString &topic, const QJsonValue &ref, const QString &status,
                           const QJsonObject &response)
{
    send(conn, topic, QStringLiteral("phx_reply"),
         QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("response"), response}}, ref);
}

// A missing, empty or non-string token falls back to the anon key, so clients that haven't signed
// in still get a context. On failure the reason is filled in and nothing is returned; on success
// the reason is left untouched, and callers depend on that when they test whether it is empty.
std::optional<AuthContext> RealtimeServer::authFor(const QJsonValue &token, QString *reason) const
{
    const QByteArray jwt = token.isString() && !token.toString().isEmpty() ? token.toString().toUtf8() : m_anonKey;
    const JwtCheck check = m_auth.checkToken(jwt);
    // Only the two time-related failures get their own text; any other failure is reported as a
    // bad signature.
    if (!check.claims) {
        *reason = check.failure == JwtFailure::Expired
                      ? QStringLiteral("InvalidJWTToken: Token has expired %1 seconds ago").arg(check.expiredForSecs)
                  : check.failure == JwtFailure::NotYetValid
                      ? QStringLiteral("InvalidJWTToken: Token is not valid yet")
                      : QStringLiteral("InvalidJWTToken: Invalid value for JWT claim \"signature\"");
        return std::nullopt;
    }
    return GoTrueHandler::contextFrom(*check.claims);
}

void RealtimeServer::onMessage(Connection *conn, const QString &text)
{
    // Text that isn't a JSON object becomes an empty object, with an empty topic and event, and so
    // ends at the "unmatched topic" reply below.
    const QJsonObject msg = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString topic = msg.value(QStringLiteral("topic")).toString();
    const QString event = msg.value(QStringLiteral("event")).toString();
    const QJsonObject payload = msg.value(QStringLiteral("payload")).toObject();
    const QJsonValue ref = msg.value(QStringLiteral("ref"));
    const QJsonValue joinRef = msg.value(QStringLiteral("join_ref"));

    // The "phoenix" topic belongs to the connection itself and needs no join. Events other than
    // the heartbeat are dropped without a reply.
    if (topic == QLatin1String("phoenix")) {
        if (event == QLatin1String("heartbeat"))
            reply(conn, topic, ref, QStringLiteral("ok"), {});
        return;
    }
    // Handled before the lookup, because at a first join there is no channel to find yet.
    if (event == QLatin1String("phx_join")) {
        join(conn, topic, payload, ref, joinRef);
        return;
    }
    auto it = conn->channels.find(topic);
    if (it == conn->channels.end()) {
        reply(conn, topic, ref, QStringLiteral("error"),
              QJsonObject{{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
        return;
    }
    // Refers into the connection's container. Leaving, or a refused token below, removes the
    // entry, so the reference must not be used after either.
    Channel &channel = *it;
    if (event == QLatin1String("phx_leave")) {
        leave(conn, topic, ref);
    } else if (event == QLatin1String("broadcast")) {
        broadcast(conn, channel, payload, ref);
    } else if (event == QLatin1String("presence")) {
        presence(conn, channel, payload, ref);
    } else if (event == QLatin1String("access_token")) {
        // Replaces the caller of a running channel. An accepted token gets no reply and takes
        // effect with the next row check or presence message; a refused one ends the channel.
        QString reason;
        const auto auth = authFor(payload.value(QStringLiteral("access_token")), &reason);
        if (auth && !mayJoin(topic, *auth))
            reason = unauthorizedTopic(topic);
        // Two kinds of refusal meet here: a token that failed its check, and a valid token whose
        // user may not be on this topic. In the second case auth is set and only the reason tells.
        if (!auth || !reason.isEmpty()) {
            send(conn, topic, QStringLiteral("system"),
                 QJsonObject{{QStringLiteral("channel"), topic.mid(9)}, {QStringLiteral("extension"), QStringLiteral("system")},
                             {QStringLiteral("message"), reason}, {QStringLiteral("status"), QStringLiteral("error")}});
            // Copied before the removal, which destroys the channel that holds it; the close
            // message still needs it.
            const QString joinRefText = channel.joinRef;
            untrack(conn, channel, false);
            conn->channels.remove(topic);
            send(conn, topic, QStringLiteral("phx_close"), QJsonObject{}, QJsonValue(joinRefText));
            return;
        }
        channel.auth = *auth;
    } else {
        reply(conn, topic, ref, QStringLiteral("error"),
              QJsonObject{{QStringLiteral("reason"), QStringLiteral("unknown event")}});
    }
}

// Checks come first, then the channel is built in a local variable and stored only once each
// binding is accepted. The client then gets the reply, a system message if it asked for table
// changes, and the presence snapshot, in that order.
void RealtimeServer::join(Connection *conn, const QString &topic, const QJsonObject &payload, const QJsonValue &ref,
                          const QJsonValue &joinRef)
{
    if (!topic.startsWith(QLatin1String("realtime:"))) {
        reply(conn, topic, ref, QStringLiteral("error"),
              QJsonObject{{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
        return;
    }
    QString reason;
    const auto auth = authFor(payload.value(QStringLiteral("access_token")), &reason);
    if (auth && !mayJoin(topic, *auth))
        reason = unauthorizedTopic(topic);
    if (!auth || !reason.isEmpty()) {
        reply(conn, topic, ref, QStringLiteral("error"), QJsonObject{{QStringLiteral("reason"), reason}});
        return;
    }
    if (conn->channels.contains(topic)) {
        // A second join of the same topic replaces the first, as Phoenix does.
        untrack(conn, conn->channels[topic], false);
        conn->channels.remove(topic);
    }
    const QJsonObject config = payload.value(QStringLiteral("config")).toObject();
    Channel channel;
    channel.topic = topic;
    // The close message later carries this value. A client that sends ref "1" and no join_ref gets
    // "1", the ref of the join itself.
    channel.joinRef = refText(joinRef.isNull() || joinRef.isUndefined() ? ref : joinRef);
    channel.auth = *auth;
    const QJsonObject broadcastCfg = config.value(QStringLiteral("broadcast")).toObject();
    // Both options are off unless the client sends a real true, since toBool gives false for a
    // missing value or another type.
    channel.broadcastSelf = broadcastCfg.value(QStringLiteral("self")).toBool();
    channel.broadcastAck = broadcastCfg.value(QStringLiteral("ack")).toBool();
    channel.presenceKey = config.value(QStringLiteral("presence")).toObject().value(QStringLiteral("key")).toString();
    // The random key keeps unnamed members apart. Such a channel can watch presence but not track,
    // because tracking requires the key to equal the caller's uid.
    if (channel.presenceKey.isEmpty())
        channel.presenceKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonArray bound;
    for (const auto &bv : config.value(kPostgresChanges).toArray()) {
        const QJsonObject b = bv.toObject();
        // The counter belongs to the server, so ids don't repeat across channels or connections.
        // Left-out fields widen the binding: no event or table means "*", while the schema
        // defaults to "public".
        Binding binding{m_nextBindingId++, b.value(QStringLiteral("event")).toString(QStringLiteral("*")),
                        b.value(QStringLiteral("schema")).toString(QStringLiteral("public")),
                        b.value(QStringLiteral("table")).toString(QStringLiteral("*")),
                        b.value(QStringLiteral("filter")).toString()};
        // An unknown table refuses the whole join, not just this binding. Nothing has been stored
        // yet, so no half-built channel remains.
        if (binding.table != QLatin1String("*") && !m_store.table(binding.table)) {
            reply(conn, topic, ref, QStringLiteral("error"),
                  QJsonObject{{QStringLiteral("reason"),
                               QStringLiteral("Unable to subscribe to changes with given parameters. Please check Realtime is enabled for the given connect parameters: [schema: %1, table: %2, filters: %3]")
                                   .arg(binding.schema, binding.table, binding.filter)}});
            return;
        }
        channel.bindings << binding;
        // The client needs the id from this echo: change messages name the bindings they belong to
        // only by these numbers.
        QJsonObject echoed{{QStringLiteral("id"), double(binding.id)},
                           {QStringLiteral("event"), binding.event},
                           {QStringLiteral("schema"), binding.schema},
                           {QStringLiteral("table"), binding.table}};
        if (!binding.filter.isEmpty())
            echoed.insert(QStringLiteral("filter"), binding.filter);
        bound.append(echoed);
    }
    // Stores a copy. The local channel is only read from here on; a change made to it would not
    // reach the stored one.
    conn->channels.insert(topic, channel);
    reply(conn, topic, ref, QStringLiteral("ok"), QJsonObject{{kPostgresChanges, bound}});
    if (!channel.bindings.isEmpty())
        send(conn, topic, QStringLiteral("system"),
             QJsonObject{{QStringLiteral("channel"), topic.mid(9)},
                         {QStringLiteral("extension"), kPostgresChanges},
                         {QStringLiteral("message"), QStringLiteral("Subscribed to PostgreSQL")},
                         {QStringLiteral("status"), QStringLiteral("ok")}});
    // The starting state to which the client applies later presence_diff messages. The joiner
    // isn't in it, as a new channel has no presence yet.
    send(conn, topic, QStringLiteral("presence_state"), presenceState(topic));
}

void RealtimeServer::leave(Connection *conn, const QString &topic, const QJsonValue &ref)
{
    // onMessage has already found this topic, so the lookup doesn't create an entry. The topic
    // argument comes from the message and outlives the channel removed below.
    Channel &channel = conn->channels[topic];
    const QJsonValue jr(channel.joinRef);
    untrack(conn, channel, false);
    conn->channels.remove(topic);
    reply(conn, topic, ref, QStringLiteral("ok"), {});
    // Phoenix closes a channel with the join's ref.
    send(conn, topic, QStringLiteral("phx_close"), QJsonObject{}, jr);
}

void RealtimeServer::broadcast(Connection *conn, Channel &channel, const QJsonObject &payload, const QJsonValue &ref)
{
    // Membership is decided by topic name alone, across all connections. The sender gets its own
    // message back only if it set "self" at its join, and the payload is passed on as received.
    for (Connection *other : std::as_const(m_connections)) {
        const auto it = other->channels.constFind(channel.topic);
        if (it == other->channels.cend() || (other == conn && !channel.broadcastSelf))
            continue;
        send(other, channel.topic, QStringLiteral("broadcast"), payload);
    }
    // Acknowledged only when the channel asked for it at its join.
    if (channel.broadcastAck)
        reply(conn, channel.topic, ref, QStringLiteral("ok"), {});
}

void RealtimeServer::presence(Connection *conn, Channel &channel, const QJsonObject &payload, const QJsonValue &ref)
{
    const QString kind = payload.value(QStringLiteral("event")).toString();
    // Must stay ahead of the plain "track" branch, which takes for granted that the key is the
    // caller's own uid.
    if (kind == QLatin1String("track") && (!channel.auth.isUser() || channel.presenceKey != channel.auth.uid)) {
        // Nobody shows up under another user's id.
        reply(conn, channel.topic, ref, QStringLiteral("error"),
              QJsonObject{{QStringLiteral("reason"), QStringLiteral("presence can only be tracked under your own user id")}});
    } else if (kind == QLatin1String("track")) {
        QJsonObject meta = payload.value(QStringLiteral("payload")).toObject();
        // Gives each tracked state its own mark, "F7" for a counter at 7. It also keeps the
        // metadata from being empty when the client sends none, which matters because empty
        // metadata means "not tracking" throughout this class.
        meta.insert(QStringLiteral("phx_ref"), QStringLiteral("F%1").arg(m_nextPresenceRef++));
        // Tracking again replaces the earlier state: the old metadata goes out under "leaves" and
        // the new under "joins" in one message, so members don't see a gap.
        QJsonObject leaves;
        if (!channel.presenceMeta.isEmpty())
            leaves.insert(channel.presenceKey, QJsonObject{{QStringLiteral("metas"), QJsonArray{channel.presenceMeta}}});
        channel.presenceMeta = meta;
        const QJsonObject diff{{QStringLiteral("joins"), QJsonObject{{channel.presenceKey,
                                                                      QJsonObject{{QStringLiteral("metas"), QJsonArray{meta}}}}}},
                               {QStringLiteral("leaves"), leaves}};
        reply(conn, channel.topic, ref, QStringLiteral("ok"), {});
        // Unlike a broadcast, this also goes to the sender, whatever its "self" option says.
        for (Connection *other : std::as_const(m_connections)) {
            const auto it = other->channels.constFind(channel.topic);
            if (it != other->channels.cend())
                send(other, channel.topic, QStringLiteral("presence_diff"), diff);
        }
    } else if (kind == QLatin1String("untrack")) {
        // Answers "ok" even if nothing was tracked, in which case untrack sends no diff. The
        // sender stays on the channel, so it is notified too.
        reply(conn, channel.topic, ref, QStringLiteral("ok"), {});
        untrack(conn, channel, true);
    } else {
        reply(conn, channel.topic, ref, QStringLiteral("error"),
              QJsonObject{{QStringLiteral("reason"), QStringLiteral("unknown presence event")}});
    }
}

// Withdraws the channel's presence and tells the other members of the topic. Callers that are
// about to drop the channel pass false for notifySelf, as its own client has no more use for the
// diff.
void RealtimeServer::untrack(Connection *conn, Channel &channel, bool notifySelf)
{
    if (channel.presenceMeta.isEmpty())
        return;
    const QJsonObject diff{{QStringLiteral("joins"), QJsonObject{}},
                           {QStringLiteral("leaves"), QJsonObject{{channel.presenceKey,
                                                                   QJsonObject{{QStringLiteral("metas"), QJsonArray{channel.presenceMeta}}}}}}};
    // Cleared only after the diff has taken its copy. From here on a second call does nothing and
    // presenceState leaves this channel out.
    channel.presenceMeta = {};
    for (Connection *other : std::as_const(m_connections)) {
        if (other == conn && !notifySelf)
            continue;
        const auto it = other->channels.constFind(channel.topic);
        if (it != other->channels.cend())
            send(other, channel.topic, QStringLiteral("presence_diff"), diff);
    }
}

// Groups by presence key, so a user tracked from two connections appears once, with two entries in
// "metas".
QJsonObject RealtimeServer::presenceState(const QString &topic) const
{
    QJsonObject state;
    for (const Connection *c : m_connections) {
        const auto it = c->channels.constFind(topic);
        if (it == c->channels.cend() || it->presenceMeta.isEmpty())
            continue;
        // QJsonObject hands out copies, so the extended entry has to be written back below or the
        // appended metadata would be lost.
        QJsonObject entry = state.value(it->presenceKey).toObject();
        QJsonArray metas = entry.value(QStringLiteral("metas")).toArray();
        metas.append(it->presenceMeta);
        entry.insert(QStringLiteral("metas"), metas);
        state.insert(it->presenceKey, entry);
    }
    return state;
}

// Decides whether one binding gets one change. Schema, table and event are compared first, then
// the caller's read rule, and the filter last; failing any of them means no delivery.
bool RealtimeServer::matches(const Binding &binding, const ChangeEvent &event, const Channel &channel) const
{
    if (binding.schema != QLatin1String("public") && binding.schema != QLatin1String("*"))
        return false;
    if (binding.table != QLatin1String("*") && binding.table != event.table)
        return false;
    if (binding.event != QLatin1String("*") && binding.event != event.type)
        return false;
    // A deleted row exists only as its old version. For an update, the new version is what the
    // read rule and the filter see.
    const QJsonObject &row = event.type == QLatin1String("DELETE") ? event.oldRecord : event.record;
    const TableDef *table = m_store.table(event.table);
    // Uses the channel's current auth, so one change can reach one subscriber and be withheld from
    // another on the same topic.
    if (!table || !m_store.allows(channel.auth, *table, QStringLiteral("select"), row))
        return false;
    if (binding.filter.isEmpty())
        return true;
    // "col=op.value": eq, neq, lt, lte, gt, gte and in.(a,b)
    const qsizetype eq = binding.filter.indexOf(QLatin1Char('='));
    // Only the first dot after "=" separates, so the operand may contain more: "price=gte.9.5"
    // gives column "price", operator "gte" and operand "9.5".
    const qsizetype dot = binding.filter.indexOf(QLatin1Char('.'), eq);
    if (eq <= 0 || dot < 0)
        return false;
    const QString column = binding.filter.left(eq);
    const QString op = binding.filter.mid(eq + 1, dot - eq - 1);
    const QString operand = binding.filter.mid(dot + 1);
    const QJsonValue value = row.value(column);
    // As in SQL, a null satisfies no comparison, not even "neq". A column the row doesn't have is
    // treated the same way.
    if (value.isNull() || value.isUndefined())
        return false;
    const QString text = value.isString() ? value.toString() : value.isBool() ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                                             : QString::number(value.toDouble());
    // List items are compared as text, even for numbers: 5 becomes "5" and matches "(4, 5)" once
    // the brackets and spaces are gone. Double quotes around an item are removed as well.
    if (op == QLatin1String("in")) {
        QString list = operand;
        if (list.startsWith(QLatin1Char('(')) && list.endsWith(QLatin1Char(')')))
            list = list.mid(1, list.size() - 2);
        for (QString item : list.split(QLatin1Char(','))) {
            item = item.trimmed();
            if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')))
                item = item.mid(1, item.size() - 2);
            if (item == text)
                return true;
        }
        return false;
    }
    // Numbers have to be compared as numbers: 10 is greater than 9, but as text "10" would sort
    // before "9". Other values compare as case-sensitive text.
    int cmp;
    if (value.isDouble())
        cmp = value.toDouble() < operand.toDouble() ? -1 : value.toDouble() > operand.toDouble() ? 1 : 0;
    else
        cmp = text.compare(operand);
    if (op == QLatin1String("eq"))
        return cmp == 0;
    if (op == QLatin1String("neq"))
        return cmp != 0;
    if (op == QLatin1String("lt"))
        return cmp < 0;
    if (op == QLatin1String("lte"))
        return cmp <= 0;
    if (op == QLatin1String("gt"))
        return cmp > 0;
    if (op == QLatin1String("gte"))
        return cmp >= 0;
    // An operator not listed above matches nothing, so such a binding stays silent although its
    // join was accepted.
    return false;
}

// Builds the change data once, as it is the same for all receivers; only the list of binding ids
// differs from channel to channel.
void RealtimeServer::publish(const ChangeEvent &event)
{
    const TableDef *table = m_store.table(event.table);
    if (!table)
        return;
    QJsonArray columns;
    for (const auto &c : table->columns)
        columns.append(QJsonObject{{QStringLiteral("name"), c.name}, {QStringLiteral("type"), c.pgTypeName()}});
    // Realtime writes the commit time in UTC with a "Z".
    QString commit = event.commitTimestamp;
    // "10:00:00+00:00" becomes "10:00:00Z"; a timestamp with another offset passes through
    // unchanged.
    commit.replace(QStringLiteral("+00:00"), QStringLiteral("Z"));
    QJsonObject data{{QStringLiteral("type"), event.type},
                     {QStringLiteral("schema"), QStringLiteral("public")},
                     {QStringLiteral("table"), event.table},
                     {QStringLiteral("commit_timestamp"), commit},
                     {QStringLiteral("columns"), columns},
                     {QStringLiteral("errors"), QJsonValue::Null}};
    // An insert therefore carries only the new row, a delete only the old one, and an update both.
    if (event.type != QLatin1String("DELETE"))
        data.insert(QStringLiteral("record"), event.record);
    if (event.type != QLatin1String("INSERT"))
        data.insert(QStringLiteral("old_record"), event.oldRecord);
    for (Connection *conn : std::as_const(m_connections)) {
        for (const auto &channel : std::as_const(conn->channels)) {
            // A channel gets at most one message per change, naming all its matching bindings: if
            // 4 and 7 both match, ids is [4, 7]. With no match nothing is sent, which also covers
            // channels without bindings.
            QJsonArray ids;
            for (const auto &b : channel.bindings)
                if (matches(b, event, channel))
                    ids.append(double(b.id));
            if (ids.isEmpty())
                continue;
            send(conn, channel.topic, kPostgresChanges,
                 QJsonObject{{QStringLiteral("ids"), ids}, {QStringLiteral("data"), data}});
        }
    }
}

} // namespace kv::devbackend
