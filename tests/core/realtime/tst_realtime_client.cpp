// The realtime client against a scripted server on loopback: join payload and statuses, delivery of
// database changes by binding id, broadcast, presence, heartbeats, dead links and reconnects, token
// updates, removal and malformed frames. Timers run on a FakeClock; only the socket traffic is real.

#include "loopback_proxy.h"
#include "scripted_realtime_server.h"
#include "test_env.h"

#include "supabase/realtime/realtime_client.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

using namespace kv;
using namespace kv::supabase;
using kv::test::ScriptedRealtimeServer;

namespace {

// Both keys contain the word SECRET, which cleanup() searches for in the collected log lines.
const QString kApiKey = QStringLiteral("anon-key-SECRET1");
const QString kUserToken = QStringLiteral("user-token-SECRET2");

// Records the status reports of one channel; statuses and errors grow together, so equal indexes
// belong to one report. The callback points back at this object, which must therefore stay where
// it is while the channel can still report.
struct StatusLog
{
    QList<ChannelStatus> statuses;
    QStringList errors;
    RealtimeChannel::StatusCallback callback()
    {
        return [this](ChannelStatus s, const QString &e) {
            statuses << s;
            errors << e;
        };
    }
};

// Builds the "data" part of a change frame. The timestamp has microseconds so that a test can tell
// whether the text reaches the listener unaltered.
QJsonObject changeFrameData(const QString &type, const QString &table, const QJsonObject &record,
                            const QJsonObject &oldRecord = {})
{
    return QJsonObject{
        {QStringLiteral("type"), type},
        {QStringLiteral("schema"), QStringLiteral("public")},
        {QStringLiteral("table"), table},
        {QStringLiteral("commit_timestamp"), QStringLiteral("2025-03-05T08:00:00.123456Z")},
        {QStringLiteral("record"), record},
        {QStringLiteral("old_record"), oldRecord},
        {QStringLiteral("columns"), QJsonArray{}},
        {QStringLiteral("errors"), QJsonValue::Null},
    };
}

// One entry of the postgres_changes list in a join reply, by which the server gives a binding its
// id. The filter key is left out when the filter is empty.
QJsonObject serverBinding(qint64 id, const QString &event, const QString &table, const QString &filter = {})
{
    QJsonObject b{{QStringLiteral("id"), double(id)},
                  {QStringLiteral("event"), event},
                  {QStringLiteral("schema"), QStringLiteral("public")},
                  {QStringLiteral("table"), table}};
    if (!filter.isEmpty())
        b.insert(QStringLiteral("filter"), filter);
    return b;
}


// Presence in a short notation: "u1=r1,r2;u2=r3" is two keys with the metas of those refs ("~" is a
// meta without a ref); each meta also carries its position, so a reordering or a kept stale meta shows.
QJsonObject presenceEntries(const QString &notation)
{
    QJsonObject out;
    // Counts across the whole frame and not per key: "u1=r1,r2;u2=r3" numbers r1, r2 and r3 as 1,
    // 2 and 3.
    int n = 0;
    // Skipping empty parts turns an empty notation into an empty object, which is how a diff
    // without joins or leaves is written.
    for (const QString &part : notation.split(u';', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        QJsonArray metas;
        for (const QString &ref : part.section(u'=', 1).split(u',', Qt::SkipEmptyParts)) {
            QJsonObject meta{{QStringLiteral("n"), ++n}};
            // For "~" the phx_ref key is missing altogether, not empty: "u1=~,r1" gives the metas
            // {n:1} and {n:2, phx_ref:r1}.
            if (ref != QLatin1String("~"))
                meta.insert(QStringLiteral("phx_ref"), ref);
            metas.append(meta);
        }
        out.insert(key, QJsonObject{{QStringLiteral("metas"), metas}});
    }
    return out;
}

// "r1,r2", or with each meta's position in its frame "r1#1,r2#2".
QString refsText(const QList<QJsonObject> &metas, bool withPosition = false)
{
    QStringList refs;
    for (const QJsonObject &m : metas) {
        // Reads presence_ref, the name under which the channel hands out the server's phx_ref. A
        // meta without one becomes "~", so the output uses the same notation as presenceEntries().
        QString ref = m.value(QLatin1String("presence_ref")).toString(QStringLiteral("~"));
        if (withPosition)
            ref += u'#' + QString::number(m.value(QLatin1String("n")).toInt());
        refs << ref;
    }
    return refs.join(u',');
}

} // namespace

// Each test gets a new clock, server and client from init(). A test subscribes a channel, plays
// the server's side with take(), reply() and push(), and moves timers with m_clock->advance().
// Socket traffic needs real time, so its effects are awaited with QTRY or take(), while effects of
// a timer can mostly be checked right after advance().
class TestRealtimeClient : public QObject
{
    Q_OBJECT

private:
    FakeClock *m_clock = nullptr;
    ScriptedRealtimeServer *m_server = nullptr;
    RealtimeClient *m_client = nullptr;
    QStringList m_logs;

    // Subscribes `ch`, answers its join with `bindings` and returns the join request.
    QJsonObject join(RealtimeChannel *ch, StatusLog &log, const QJsonArray &bindings = {})
    {
        // Subscribing sends the join, so listeners for database changes must have been added to
        // the channel before this helper is called.
        ch->subscribe(log.callback());
        // Waits for the join of this topic, so joins of other channels stay available to later
        // take() calls.
        const QJsonObject req = m_server->take(QStringLiteral("phx_join"), ch->topic());
        m_server->reply(req, QStringLiteral("ok"), QJsonObject{{QStringLiteral("postgres_changes"), bindings}});
        // A failure is only a warning because QVERIFY returns without a value and cannot be used
        // in a function that returns one; the caller's own checks then fail.
        if (!QTest::qWaitFor([&] { return ch->state() == RealtimeChannel::State::Joined; }, 5000))
            qWarning("channel did not join");
        // Tests keep the request because push() takes the topic and join_ref of later frames from
        // it.
        return req;
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }

    void init()
    {
        m_clock = new FakeClock;
        // The fake clock is installed before the client is created, so the client starts out with
        // it.
        setClock(m_clock);
        m_logs.clear();
        setLogSink([this](const QString &line) { m_logs << line; });
        m_server = new ScriptedRealtimeServer;
        // Must come before the client is built, because endpoint() contains the port chosen here.
        QVERIFY(m_server->listen());
        m_client = new RealtimeClient(m_server->endpoint(), kApiKey);
    }

    void cleanup()
    {
        // The client goes first, while the server and the clock it works with still exist.
        delete m_client;
        delete m_server;
        // The global clock is detached before the object behind it is deleted.
        setClock(nullptr);
        delete m_clock;
        // The sink is removed after the client is gone, so lines logged during its destruction are
        // checked as well.
        setLogSink({});
        // Nothing secret ever reaches the log.
        for (const QString &line : std::as_const(m_logs)) {
            // The word is part of both tokens and of the malformed frames, so a line quoting any
            // of them fails the test that caused it.
            QVERIFY2(!line.contains(QLatin1String("SECRET")), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("apikey")), qPrintable(line));
        }
    }

    void joinSendsConfigAndReportsSubscribed()
    {
        // broadcastAck is left at its default and is expected as "ack": false in the payload
        // below.
        ChannelOptions opts;
        opts.broadcastSelf = true;
        opts.presenceKey = QStringLiteral("user-1");
        opts.isPrivate = true;
        auto *ch = m_client->channel(QStringLiteral("messages:abc:0"), opts);
        // The binding is added before subscribe() because the join payload lists the bindings.
        ch->onPostgresChanges({QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("messages"),
                               QStringLiteral("group_id=eq.abc")},
                              [](const PostgresChangePayload &) {});
        QCOMPARE(ch->state(), RealtimeChannel::State::Closed);
        QCOMPARE(m_server->connections, 0); // nothing opens before subscribe
        QVERIFY(m_client->channels().contains(ch));

        StatusLog log;
        ch->subscribe(log.callback());
        // The channel was created as "messages:abc:0"; on the wire its topic has the prefix
        // "realtime:".
        const QJsonObject req = m_server->take(QStringLiteral("phx_join"), QStringLiteral("realtime:messages:abc:0"));
        QVERIFY(!req.isEmpty());

        // The client adds "/websocket" to the path of the endpoint and passes the key and the
        // protocol version in the query.
        const QUrl url = m_server->requestUrls.value(0);
        QCOMPARE(url.path(), QStringLiteral("/realtime/v1/websocket"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("apikey")), kApiKey);
        QCOMPARE(query.queryItemValue(QStringLiteral("vsn")), QStringLiteral("1.0.0"));

        // A join starts its own scope, so its join_ref equals its ref.
        QCOMPARE(req.value(QLatin1String("join_ref")), req.value(QLatin1String("ref")));
        const QJsonObject payload = req.value(QLatin1String("payload")).toObject();
        // Before setAuth() is called, the API key doubles as the access token.
        QCOMPARE(payload.value(QLatin1String("access_token")).toString(), kApiKey);
        const QJsonObject config = payload.value(QLatin1String("config")).toObject();
        // The whole object is compared, so an additional key would fail as well.
        QCOMPARE(config.value(QLatin1String("broadcast")).toObject(),
                 (QJsonObject{{QStringLiteral("self"), true}, {QStringLiteral("ack"), false}}));
        QCOMPARE(config.value(QLatin1String("presence")).toObject().value(QLatin1String("key")).toString(),
                 QStringLiteral("user-1"));
        QCOMPARE(config.value(QLatin1String("private")).toBool(), true);
        QCOMPARE(config.value(QLatin1String("postgres_changes")).toArray(),
                 (QJsonArray{QJsonObject{{QStringLiteral("event"), QStringLiteral("INSERT")},
                                         {QStringLiteral("schema"), QStringLiteral("public")},
                                         {QStringLiteral("table"), QStringLiteral("messages")},
                                         {QStringLiteral("filter"), QStringLiteral("group_id=eq.abc")}}}));
        // Sending the join is not enough: the channel stays in Joining until the server's reply is
        // handled.
        QCOMPARE(ch->state(), RealtimeChannel::State::Joining);

        // The reply has no postgres_changes list although a binding was requested, and the join
        // still succeeds.
        m_server->reply(req, QStringLiteral("ok"), {});
        QTRY_COMPARE(log.statuses, QList<ChannelStatus>{ChannelStatus::Subscribed});
        QCOMPARE(ch->state(), RealtimeChannel::State::Joined);
    }

    void changeDeliveredByBindingIds_data()
    {
        QTest::addColumn<QJsonValue>("ids"); // undefined: the frame carries no ids
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected"); // letters of the listeners that get the change

        // Id 11 is given to listener A and id 22 to listener B in the join reply of the test;
        // listener C gets no id.
        QTest::newRow("first binding's id") << QJsonValue(QJsonArray{11}) << "INSERT" << "messages" << "A";
        QTest::newRow("second binding's id, update") << QJsonValue(QJsonArray{22}) << "UPDATE" << "messages" << "B";
        QTest::newRow("both ids") << QJsonValue(QJsonArray{22, 11}) << "INSERT" << "messages" << "AB";
        // Listener A holds id 11 but asked for INSERT, so the id alone does not deliver a DELETE.
        QTest::newRow("id listed but event not wanted") << QJsonValue(QJsonArray{11}) << "DELETE" << "messages" << "";
        QTest::newRow("unknown id") << QJsonValue(QJsonArray{99}) << "INSERT" << "messages" << "";
        // C has no id from the server, so it is matched by event and table, and the foreign id 99
        // does not prevent that.
        QTest::newRow("binding without id falls back to table")
            << QJsonValue(QJsonArray{99}) << "DELETE" << "tasks" << "C";
        // A and B both match on event and table. The record has no group_id, so their filters are
        // evidently not evaluated on this path.
        QTest::newRow("frame without ids falls back to event and table")
            << QJsonValue(QJsonValue::Undefined) << "INSERT" << "messages" << "AB";
    }

    void changeDeliveredByBindingIds()
    {
        QFETCH(QJsonValue, ids);
        QFETCH(QString, type);
        QFETCH(QString, table);
        QFETCH(QString, expected);

        // Letters are added in the order of the calls. The row with ids 22, 11 expects "AB", so
        // listeners run in the order they were registered and not in the order of the ids.
        QString got;
        QList<PostgresChangePayload> payloads;
        auto *ch = m_client->channel(QStringLiteral("feed:0"));
        ch->onPostgresChanges({QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("messages"),
                               QStringLiteral("group_id=eq.1")},
                              [&](const PostgresChangePayload &p) { got += u'A', payloads << p; });
        ch->onPostgresChanges({QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("messages"),
                               QStringLiteral("group_id=eq.2")},
                              [&](const PostgresChangePayload &) { got += u'B'; });
        ch->onPostgresChanges({QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("tasks"), {}},
                              [&](const PostgresChangePayload &) { got += u'C'; });
        StatusLog log;
        // The server answers the bindings in another order and leaves the tasks binding out.
        const QJsonObject req = join(ch, log,
                                     QJsonArray{serverBinding(22, QStringLiteral("*"), QStringLiteral("messages"),
                                                              QStringLiteral("group_id=eq.2")),
                                                serverBinding(11, QStringLiteral("INSERT"), QStringLiteral("messages"),
                                                              QStringLiteral("group_id=eq.1"))});

        QJsonObject payload{{QStringLiteral("data"),
                             changeFrameData(type, table, QJsonObject{{QStringLiteral("id"), 7}},
                                             QJsonObject{{QStringLiteral("id"), 6}})}};
        if (!ids.isUndefined())
            payload.insert(QStringLiteral("ids"), ids);
        m_server->push(req, QStringLiteral("postgres_changes"), payload);
        // A marker broadcast tells when the change frame has been handled.
        bool marker = false;
        // Registered after the change was pushed but before the event loop runs again, so the
        // marker cannot arrive unheard.
        ch->onBroadcast(QStringLiteral("marker"), [&](const QJsonObject &) { marker = true; });
        m_server->push(req, QStringLiteral("broadcast"),
                       QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")},
                                   {QStringLiteral("event"), QStringLiteral("marker")},
                                   {QStringLiteral("payload"), QJsonObject{}}});
        // Frames on one socket are handled in order, so once the marker is seen the change has
        // been dealt with. That makes an expected empty result meaningful without a fixed wait.
        QTRY_VERIFY(marker);
        QCOMPARE(got, expected);
        // Listener A alone stores payloads, so the fields are checked just in the rows that reach
        // it.
        if (!payloads.isEmpty()) {
            const PostgresChangePayload &p = payloads.first();
            QCOMPARE(p.eventType, type);
            QCOMPARE(p.schema, QStringLiteral("public"));
            QCOMPARE(p.table, table);
            QCOMPARE(p.commitTimestamp, QStringLiteral("2025-03-05T08:00:00.123456Z"));
            QCOMPARE(p.newRecord.value(QLatin1String("id")).toInt(), 7);
            QCOMPARE(p.oldRecord.value(QLatin1String("id")).toInt(), 6);
        }
    }

    void broadcastSendAndReceive()
    {
        ChannelOptions opts;
        // With the ack on, sendBroadcast() finishes when the server replies or the push time-out
        // passes.
        opts.broadcastAck = true;
        auto *ch = m_client->channel(QStringLiteral("read-sync:u1"), opts);
        QList<QJsonObject> typing, all, other;
        ch->onBroadcast(QStringLiteral("read_synced"), [&](const QJsonObject &p) { typing << p; });
        ch->onBroadcast(QStringLiteral("*"), [&](const QJsonObject &p) { all << p; });
        ch->onBroadcast(QStringLiteral("other"), [&](const QJsonObject &p) { other << p; });
        StatusLog log;
        const QJsonObject req = join(ch, log);

        // Send: the frame carries type/event/payload within the join, and the ack settles it.
        auto sent = ch->sendBroadcast(QStringLiteral("read_synced"), QJsonObject{{QStringLiteral("group_id"), 5}});
        // The task started when it was created, so the frame goes out while take() runs the event
        // loop, before the result is awaited.
        const QJsonObject out = m_server->take(QStringLiteral("broadcast"), ch->topic());
        QCOMPARE(out.value(QLatin1String("join_ref")), req.value(QLatin1String("ref")));
        QCOMPARE(out.value(QLatin1String("payload")).toObject(),
                 (QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")},
                              {QStringLiteral("event"), QStringLiteral("read_synced")},
                              {QStringLiteral("payload"), QJsonObject{{QStringLiteral("group_id"), 5}}}}));
        m_server->reply(out, QStringLiteral("ok"));
        // Awaited after the reply was sent; waiting earlier would block, as the reply comes from
        // this same thread.
        const Result<void> ok = QCoro::waitFor(sent);
        QVERIFY(ok.ok());

        // An ack that never comes fails the send at the push time-out.
        auto lost = ch->sendBroadcast(QStringLiteral("read_synced"), {});
        // Taking the frame shows that the send is on its way before the clock moves, and leaves it
        // unanswered.
        QVERIFY(!m_server->take(QStringLiteral("broadcast"), ch->topic()).isEmpty());
        m_clock->advance(RealtimeClient::kPushTimeoutMs);
        const Result<void> timedOut = QCoro::waitFor(lost);
        QVERIFY(!timedOut.ok());
        QCOMPARE(timedOut.error().kind, Error::Kind::Timeout);

        // Receive: the listener of the event and the catch-all get the inner payload.
        m_server->push(req, QStringLiteral("broadcast"),
                       QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")},
                                   {QStringLiteral("event"), QStringLiteral("read_synced")},
                                   {QStringLiteral("payload"), QJsonObject{{QStringLiteral("group_id"), 9}}}});
        // The listeners receive the object inside the frame's payload, without the type and event
        // around it.
        QTRY_COMPARE(typing.size(), 1);
        QCOMPARE(typing.first().value(QLatin1String("group_id")).toInt(), 9);
        QCOMPARE(all.size(), 1);
        QCOMPARE(other.size(), 0);
    }

    // The send fails instead of being queued, and it does not open a connection either.
    void sendOnUnjoinedChannelFails()
    {
        auto *ch = m_client->channel(QStringLiteral("never"));
        const Result<void> r = QCoro::waitFor(ch->sendBroadcast(QStringLiteral("x"), {}));
        QVERIFY(!r.ok());
        QCOMPARE(m_server->connections, 0);
    }

    void presenceStateDiffAndTrack()
    {
        ChannelOptions opts;
        opts.presenceKey = QStringLiteral("u1");
        auto *ch = m_client->channel(QStringLiteral("online-users"), opts);
        QStringList events;
        int syncs = 0;
        // The callbacks are registered before the join, whose config must then have presence
        // enabled.
        ch->onPresenceSync([&] { ++syncs; });
        ch->onPresenceJoin([&](const QString &key, const QList<QJsonObject> &current, const QList<QJsonObject> &joined) {
            events << QStringLiteral("join %1 %2+%3").arg(key).arg(current.size()).arg(joined.size());
        });
        ch->onPresenceLeave([&](const QString &key, const QList<QJsonObject> &current, const QList<QJsonObject> &left) {
            events << QStringLiteral("leave %1 %2-%3").arg(key).arg(current.size()).arg(left.size());
        });
        StatusLog log;
        const QJsonObject req = join(ch, log);
        QVERIFY(req.value(QLatin1String("payload")).toObject().value(QLatin1String("config")).toObject()
                    .value(QLatin1String("presence")).toObject().value(QLatin1String("enabled")).toBool());

        auto meta = [](const char *ref, const char *user) {
            return QJsonObject{{QStringLiteral("phx_ref"), QString::fromLatin1(ref)},
                               {QStringLiteral("user_id"), QString::fromLatin1(user)}};
        };
        auto entry = [](const QJsonArray &metas) { return QJsonObject{{QStringLiteral("metas"), metas}}; };

        // A diff that arrives before the state waits for it.
        m_server->push(req, QStringLiteral("presence_diff"),
                       QJsonObject{{QStringLiteral("joins"), QJsonObject{{QStringLiteral("u2"), entry({meta("r3", "u2")})}}},
                                   {QStringLiteral("leaves"), QJsonObject{}}});
        m_server->push(req, QStringLiteral("presence_state"),
                       QJsonObject{{QStringLiteral("u1"), entry({meta("r1", "u1"), meta("r2", "u1")})}});
        // The diff was held back and applied with the state, so the two frames cause one sync. The
        // events follow the state first: u1 joins with two metas, then u2 from the diff.
        QTRY_COMPARE(syncs, 1);
        // In a join the first number is how many metas the key had before: u1 went from 0 to 2.
        QCOMPARE(events, (QStringList{QStringLiteral("join u1 0+2"), QStringLiteral("join u2 0+1")}));
        QHash<QString, QList<QJsonObject>> state = ch->presenceState();
        QCOMPARE(state.size(), 2);
        QCOMPARE(state.value(QStringLiteral("u1")).size(), 2);
        QCOMPARE(state.value(QStringLiteral("u2")).first().value(QLatin1String("presence_ref")).toString(),
                 QStringLiteral("r3"));
        // The ref is renamed and not duplicated, so the server's name for it must be gone.
        QVERIFY(!state.value(QStringLiteral("u2")).first().contains(QLatin1String("phx_ref")));

        // One of u1's two sessions leaves, then u2 leaves altogether.
        events.clear();
        m_server->push(req, QStringLiteral("presence_diff"),
                       QJsonObject{{QStringLiteral("joins"), QJsonObject{}},
                                   {QStringLiteral("leaves"),
                                    QJsonObject{{QStringLiteral("u1"), entry({meta("r2", "u1")})},
                                                {QStringLiteral("u2"), entry({meta("r3", "u2")})}}}});
        QTRY_COMPARE(syncs, 2);
        // In a leave the first number is what remains: u1 keeps one of two sessions, u2 keeps
        // none.
        QCOMPARE(events, (QStringList{QStringLiteral("leave u1 1-1"), QStringLiteral("leave u2 0-1")}));
        state = ch->presenceState();
        // A key whose last meta left is removed and not kept with an empty list.
        QCOMPARE(state.keys(), QStringList{QStringLiteral("u1")});
        QCOMPARE(state.value(QStringLiteral("u1")).first().value(QLatin1String("presence_ref")).toString(),
                 QStringLiteral("r1"));

        // track / untrack are presence pushes settled by the server's reply.
        auto tracked = ch->track(QJsonObject{{QStringLiteral("online_at"), QStringLiteral("now")}});
        const QJsonObject t = m_server->take(QStringLiteral("presence"), ch->topic());
        QCOMPARE(t.value(QLatin1String("payload")).toObject(),
                 (QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")},
                              {QStringLiteral("event"), QStringLiteral("track")},
                              {QStringLiteral("payload"), QJsonObject{{QStringLiteral("online_at"), QStringLiteral("now")}}}}));
        m_server->reply(t, QStringLiteral("ok"));
        QVERIFY(QCoro::waitFor(tracked).ok());

        auto untracked = ch->untrack();
        // The same event name is used for track and untrack; the frame of track() was already
        // taken, so this returns the second one.
        const QJsonObject u = m_server->take(QStringLiteral("presence"), ch->topic());
        QCOMPARE(u.value(QLatin1String("payload")).toObject().value(QLatin1String("event")).toString(),
                 QStringLiteral("untrack"));
        m_server->reply(u, QStringLiteral("error"), QJsonObject{{QStringLiteral("reason"), QStringLiteral("nope")}});
        const Result<void> r = QCoro::waitFor(untracked);
        QVERIFY(!r.ok());
        // The reason in the server's error reply becomes the message of the failed result.
        QCOMPARE(r.error().message, QStringLiteral("nope"));
    }

    // Frames: "S <state>" or "D +<joins> -<leaves>" in the notation above; events as the join and leave
    // callbacks saw them ("join key current + joined"), in order; the state the channel holds afterwards,
    // each meta with its position in the frame that brought it.
    void presenceResults_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("finalState");

        // In the second state r2 is known and keeps its first meta (#2), r4 is new (#2 in its own
        // frame) and r1 is gone. Joins are reported before leaves, so the join of r4 still sees r1
        // and r2 as current.
        QTest::newRow("a new state keeps, adds and drops metas by ref")
            << QStringList{QStringLiteral("S u1=r1,r2;u2=r3"), QStringLiteral("S u1=r2,r4;u3=r5")}
            << QStringList{QStringLiteral("join u1  + r1,r2"), QStringLiteral("join u2  + r3"),
                           QStringLiteral("join u1 r1,r2 + r4"), QStringLiteral("join u3  + r5"),
                           QStringLiteral("leave u2  - r3"), QStringLiteral("leave u1 r2,r4 - r1")}
            << QStringLiteral("u1=r2#2,r4#2;u3=r5#3");
        // The old r1 is replaced by the joined one, which is appended: r1, r2, r3 becomes r2, r3,
        // r1. It is reported as a join even though the ref was present.
        QTest::newRow("a joined ref already present moves to the end")
            << QStringList{QStringLiteral("S u1=r1,r2,r3"), QStringLiteral("D +u1=r1 -")}
            << QStringList{QStringLiteral("join u1  + r1,r2,r3"), QStringLiteral("join u1 r1,r2,r3 + r1")}
            << QStringLiteral("u1=r2#2,r3#3,r1#1");
        // An unknown key gives no event. An unknown ref under a known key does give a leave, with
        // nothing removed. The last diff takes both refs, so u1 disappears and the final state is
        // empty.
        QTest::newRow("leaves of unknown keys and refs")
            << QStringList{QStringLiteral("S u1=r1,r2"), QStringLiteral("D + -u9=r1;u1=r7"),
                           QStringLiteral("D + -u1=r1,r2")}
            << QStringList{QStringLiteral("join u1  + r1,r2"), QStringLiteral("leave u1 r1,r2 - r7"),
                           QStringLiteral("leave u1  - r1,r2")}
            << QString();
        // In the second state the "~" counts as already present, so r1 leaves and nothing joins.
        // The diff then replaces the "~" with its own and adds r2, which gives positions #1 and
        // #2.
        QTest::newRow("metas without a ref count as one ref")
            << QStringList{QStringLiteral("S u1=~,r1"), QStringLiteral("S u1=~"), QStringLiteral("D +u1=~,r2 -")}
            << QStringList{QStringLiteral("join u1  + ~,r1"), QStringLiteral("leave u1 ~ - r1"),
                           QStringLiteral("join u1 ~ + ~,r2")}
            << QStringLiteral("u1=~#1,r2#2");
        // Both r1 metas leave together. The second state lists r2 twice, but the ref is known, so
        // the one meta held from the first frame (#3) stays and nothing joins.
        QTest::newRow("repeated refs")
            << QStringList{QStringLiteral("S u1=r1,r1,r2"), QStringLiteral("S u1=r2,r2")}
            << QStringList{QStringLiteral("join u1  + r1,r1,r2"), QStringLiteral("leave u1 r2 - r1,r1")}
            << QStringLiteral("u1=r2#3");
    }

    void presenceResults()
    {
        QFETCH(QStringList, frames);
        QFETCH(QStringList, events);
        QFETCH(QString, finalState);

        auto *ch = m_client->channel(QStringLiteral("online-users"));
        QStringList seen;
        int syncs = 0;
        ch->onPresenceSync([&] { ++syncs; });
        ch->onPresenceJoin([&](const QString &key, const QList<QJsonObject> &current, const QList<QJsonObject> &joined) {
            seen << QStringLiteral("join %1 %2 + %3").arg(key, refsText(current), refsText(joined));
        });
        ch->onPresenceLeave([&](const QString &key, const QList<QJsonObject> &current, const QList<QJsonObject> &left) {
            seen << QStringLiteral("leave %1 %2 - %3").arg(key, refsText(current), refsText(left));
        });
        StatusLog log;
        const QJsonObject req = join(ch, log);
        for (const QString &f : std::as_const(frames)) {
            // The letter picks the kind of frame, and mid(2) drops it with the space behind it.
            if (f.startsWith(u'S')) {
                m_server->push(req, QStringLiteral("presence_state"), presenceEntries(f.mid(2)));
            } else {
                // "D +u1=r1 -" splits into "+u1=r1" and "-"; without their signs these are "u1=r1"
                // and an empty text, which means no leaves.
                const QStringList parts = f.mid(2).split(u' ');
                m_server->push(req, QStringLiteral("presence_diff"),
                               QJsonObject{{QStringLiteral("joins"), presenceEntries(parts.value(0).mid(1))},
                                           {QStringLiteral("leaves"), presenceEntries(parts.value(1).mid(1))}});
            }
        }
        // Every frame in the table ends in one sync, even when nothing changed, so this count
        // tells that the last frame has been applied.
        QTRY_COMPARE(syncs, frames.size());
        QCOMPARE(seen, events);
        QStringList state;
        const auto held = ch->presenceState();
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            state << it.key() + u'=' + refsText(it.value(), true);
        // The state is a hash with no fixed order, so the keys are sorted before they are
        // compared.
        state.sort();
        QCOMPARE(state.join(u';'), finalState);
    }

    void missedHeartbeatReconnectsAndRejoins()
    {
        auto *ch = m_client->channel(QStringLiteral("tasks-realtime"));
        StatusLog log;
        join(ch, log);

        // An answered heartbeat keeps the socket.
        m_clock->advance(RealtimeClient::kHeartbeatIntervalMs);
        // Heartbeats go to the topic "phoenix" and belong to no channel.
        const QJsonObject hb = m_server->take(QStringLiteral("heartbeat"), QStringLiteral("phoenix"));
        QVERIFY(!hb.isEmpty());
        QCOMPARE(hb.value(QLatin1String("payload")).toObject(), QJsonObject{});
        m_server->reply(hb, QStringLiteral("ok"));
        // The reply needs real time to reach the client. If the clock moved first, the heartbeat
        // would still count as unanswered.
        QTest::qWait(50);
        m_clock->advance(RealtimeClient::kHeartbeatIntervalMs);
        QVERIFY(!m_server->take(QStringLiteral("heartbeat"), QStringLiteral("phoenix")).isEmpty());
        QVERIFY(m_client->isConnected());

        // This one goes unanswered: 10 s later the socket is dead, reported, and reconnected after 1 s.
        QSignalSpy lost(m_client, &RealtimeClient::linkLost);
        // The deadline runs from the sending of the heartbeat: one millisecond before it the link
        // is still up, and the next advance(1) crosses it.
        m_clock->advance(RealtimeClient::kHeartbeatTimeoutMs - 1);
        QVERIFY(m_client->isConnected());
        QCOMPARE(lost.count(), 0);
        m_clock->advance(1);
        QVERIFY(!m_client->isConnected());
        QCOMPARE(lost.count(), 1);
        // The loss is reported to the channel at once, without an attempt to leave or a word from
        // the server.
        QCOMPARE(log.statuses, (QList<ChannelStatus>{ChannelStatus::Subscribed, ChannelStatus::ChannelError}));
        QCOMPARE(ch->state(), RealtimeChannel::State::Errored);
        // The first retry is due after 1000 ms. The clock stops at 999, and the short real wait
        // gives a premature connection the chance to show up.
        m_clock->advance(999);
        QTest::qWait(50);
        QCOMPARE(m_server->connections, 1);
        m_clock->advance(1);
        QTRY_COMPARE(m_server->connections, 2);

        // The client joins again by itself on the new socket; the test does not call subscribe() a
        // second time.
        const QJsonObject rejoin = m_server->take(QStringLiteral("phx_join"), ch->topic());
        QVERIFY(!rejoin.isEmpty());
        m_server->reply(rejoin, QStringLiteral("ok"));
        // The callback from the first subscribe() is still in use, so the log now holds
        // Subscribed, ChannelError, Subscribed.
        QTRY_COMPARE(log.statuses.size(), 3);
        QCOMPARE(log.statuses.last(), ChannelStatus::Subscribed);
    }

    void droppedSocketReconnectsWithBackoff()
    {
        auto *ch = m_client->channel(QStringLiteral("groups-preview:0"));
        StatusLog log;
        join(ch, log);
        // Remembered because the client keeps connecting to the same address, so the server has to
        // return on this port.
        const quint16 port = m_server->port();

        // Listening stops before the connections are dropped, so that the first retry is refused.
        m_server->stopListening();
        m_server->dropAll();
        QTRY_COMPARE(log.statuses.size(), 2);
        QCOMPARE(log.statuses.last(), ChannelStatus::ChannelError);

        // First attempt after 1 s is refused; the next waits 2 s.
        m_clock->advance(1000);
        // The refusal arrives over a real socket. The log line tells that it was handled and the
        // next timer is set; moving the clock before that would miss the timer.
        QTRY_VERIFY(m_logs.contains(QStringLiteral("[realtime] reconnecting in 2000 ms")));
        // The server is back before the second retry is due, yet the client must wait out the full
        // 2000 ms: 1999 shows no connection, one more does.
        QVERIFY(m_server->listen(port));
        m_clock->advance(1999);
        QTest::qWait(50);
        QCOMPARE(m_server->connections, 1);
        m_clock->advance(1);
        QTRY_COMPARE(m_server->connections, 2);
        const QJsonObject rejoin = m_server->take(QStringLiteral("phx_join"), ch->topic());
        m_server->reply(rejoin, QStringLiteral("ok"));
        QTRY_COMPARE(log.statuses.size(), 3);
        QCOMPARE(log.statuses.last(), ChannelStatus::Subscribed);
    }

    // Only a close that is not the server's orderly one says the link may be dead.
    void errorCloseLosesTheLink_data()
    {
        QTest::addColumn<bool>("orderly");
        QTest::newRow("connection dropped") << false;
        QTest::newRow("server closes normally") << true;
    }

    // Both ways of closing end the connection and give the channel an error status; they differ in
    // whether linkLost is emitted.
    void errorCloseLosesTheLink()
    {
        QFETCH(bool, orderly);
        auto *ch = m_client->channel(QStringLiteral("groups-preview:0"));
        StatusLog log;
        join(ch, log);
        QSignalSpy lost(m_client, &RealtimeClient::linkLost);
        if (orderly)
            m_server->closeAll();
        else
            m_server->dropAll();
        QTRY_VERIFY(!m_client->isConnected());
        // Zero signals after the orderly close and exactly one after the dropped connection.
        QCOMPARE(lost.count(), orderly ? 0 : 1);
        QCOMPARE(log.statuses.last(), ChannelStatus::ChannelError);
    }

    // The network came back while a connection attempt hung on the dead link: the attempt is given up
    // and a new socket opened at once, not after the attempt's 10 s and a backoff.
    void reconnectNowAbandonsAStalledAttempt()
    {
        // The client is routed through a proxy in front of the scripted server, so the test can
        // make the link go dead without a close on either side.
        kv::test::LoopbackProxy proxy(m_server->port());
        QVERIFY(proxy.listen());
        // A client of its own is needed because m_client points straight at the server. That one
        // has no subscribed channel, so it does not add to the server's connection count.
        RealtimeClient client(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1").arg(proxy.port())), kApiKey);
        auto *ch = client.channel(QStringLiteral("groups-preview:0"));
        StatusLog log;
        join(ch, log);
        QSignalSpy lost(&client, &RealtimeClient::linkLost);
        QSignalSpy reset(&client, &RealtimeClient::linkReset);

        proxy.blackhole();
        // One step covers both periods: the heartbeat falls due and is sent into the dead link,
        // then its time-out passes without a reply.
        m_clock->advance(RealtimeClient::kHeartbeatIntervalMs + RealtimeClient::kHeartbeatTimeoutMs);
        QCOMPARE(lost.count(), 1);
        m_clock->advance(1000); // the reconnect attempt reaches the dead link and hangs there
        // The first connection and the hanging retry, both as the proxy counts them.
        QTRY_COMPARE(proxy.connectionCount(), 2);
        QTest::qWait(50);
        QVERIFY(!client.isConnected());

        proxy.restore();
        client.reconnectNow();
        // The reset is signalled once, within the call itself.
        QCOMPARE(reset.count(), 1);
        // The clock is not advanced after reconnectNow(), so the new join cannot be the work of a
        // retry timer.
        const QJsonObject rejoin = m_server->take(QStringLiteral("phx_join"), ch->topic());
        QVERIFY(!rejoin.isEmpty());
        m_server->reply(rejoin, QStringLiteral("ok"));
        QTRY_COMPARE(log.statuses.last(), ChannelStatus::Subscribed);
        // The server saw the original connection and the new one; the stalled attempt did not
        // reach it. The proxy likewise saw a single connection since the link came back.
        QCOMPARE(m_server->connections, 2);
        QCOMPARE(proxy.connectionsSinceRestore(), 1);
    }

    // A link dead for a minute comes back with no word from the system: attempts that went out while
    // it was dead never finish, and the fresh one started beside them reconnects within the overlap,
    // not after a connect time-out and a backoff.
    void deadLinkBackReconnectsWithoutWaitingForTimeouts()
    {
        kv::test::LoopbackProxy proxy(m_server->port());
        QVERIFY(proxy.listen());
        RealtimeClient client(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1").arg(proxy.port())), kApiKey);
        auto *ch = client.channel(QStringLiteral("groups-preview:0"));
        StatusLog log;
        join(ch, log);

        proxy.blackhole();
        // Brings the client to the state where its link is declared dead, as one heartbeat goes
        // out and stays unanswered.
        m_clock->advance(RealtimeClient::kHeartbeatIntervalMs + RealtimeClient::kHeartbeatTimeoutMs);
        QVERIFY(!client.isConnected());
        // A minute passes in steps of the overlap, so that timers set in one step can fire in the
        // next. The short real wait lets the sockets of each step get as far as the proxy.
        for (qint64 dead = 0; dead < 60000; dead += RealtimeClient::kAttemptOverlapMs) {
            m_clock->advance(RealtimeClient::kAttemptOverlapMs);
            QTest::qWait(10);
        }
        // The total includes the original connection. Passing the limit on spare attempts by more
        // than two shows that new attempts kept going out during the outage.
        QVERIFY(proxy.connectionCount() > RealtimeClient::kMaxSpareAttempts + 2);
        QVERIFY(!client.isConnected());
        // None of those attempts got through, so the server still knows the first connection
        // alone.
        QCOMPARE(m_server->connections, 1);

        proxy.restore();
        // One overlap period is enough to start a fresh attempt; the test does not wait for the
        // old ones to time out.
        m_clock->advance(RealtimeClient::kAttemptOverlapMs);
        const QJsonObject rejoin = m_server->take(QStringLiteral("phx_join"), ch->topic());
        QVERIFY(!rejoin.isEmpty());
        m_server->reply(rejoin, QStringLiteral("ok"));
        QTRY_COMPARE(log.statuses.last(), ChannelStatus::Subscribed);
        QVERIFY(client.isConnected());
        QCOMPARE(m_server->connections, 2);
        // One new connection was enough, and no second one was opened beside it after the link
        // returned.
        QCOMPARE(proxy.connectionsSinceRestore(), 1);
    }

    void joinFailures_data()
    {
        // Decides whether the server refuses the join or stays silent until the time-out.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // The reason sent by the server is expected unchanged as the error text; a time-out comes
        // with an empty one.
        QTest::newRow("invalid token") << true << int(ChannelStatus::ChannelError) << "Invalid JWT Token";
        QTest::newRow("no reply") << false << int(ChannelStatus::TimedOut) << "";
    }

    void joinFailures()
    {
        QFETCH(bool, answer);
        QFETCH(int, status);
        QFETCH(QString, error);

        auto *ch = m_client->channel(QStringLiteral("calls"));
        StatusLog log;
        // The second argument is the time-out of the join, and the clock is advanced by the same
        // amount below.
        ch->subscribe(log.callback(), 5000);
        // Makes sure the join has been sent before the clock moves, in both rows.
        const QJsonObject req = m_server->take(QStringLiteral("phx_join"), ch->topic());
        if (answer)
            m_server->reply(req, QStringLiteral("error"), QJsonObject{{QStringLiteral("reason"), error}});
        else
            m_clock->advance(5000);
        QTRY_COMPARE(log.statuses.size(), 1);
        QCOMPARE(int(log.statuses.first()), status);
        QCOMPARE(log.errors.first(), error);
        // A refused and an unanswered join leave the channel in the same state, from which it
        // retries.
        QCOMPARE(ch->state(), RealtimeChannel::State::Errored);

        // The channel tries again after 1 s and reports the success.
        m_clock->advance(1000);
        const QJsonObject again = m_server->take(QStringLiteral("phx_join"), ch->topic());
        QVERIFY(!again.isEmpty());
        m_server->reply(again, QStringLiteral("ok"));
        QTRY_COMPARE(log.statuses.size(), 2);
        QCOMPARE(log.statuses.last(), ChannelStatus::Subscribed);
        if (!answer) // the abandoned join was withdrawn
            QCOMPARE(m_server->count(QStringLiteral("phx_leave")), 1);
    }

    // A new token must reach joined channels at once, and channels that join later through their
    // join payload.
    void setAuthUpdatesJoinedChannels()
    {
        auto *joined = m_client->channel(QStringLiteral("a"));
        auto *idle = m_client->channel(QStringLiteral("b"));
        StatusLog log;
        const QJsonObject req = join(joined, log);

        m_client->setAuth(kUserToken);
        // Only the channel that has joined gets the update, as a frame within its join.
        const QJsonObject update = m_server->take(QStringLiteral("access_token"));
        QCOMPARE(update.value(QLatin1String("topic")).toString(), joined->topic());
        QCOMPARE(update.value(QLatin1String("join_ref")), req.value(QLatin1String("ref")));
        QCOMPARE(update.value(QLatin1String("payload")).toObject(),
                 (QJsonObject{{QStringLiteral("access_token"), kUserToken}}));
        m_client->setAuth(kUserToken); // unchanged: nothing sent

        StatusLog log2;
        idle->subscribe(log2.callback());
        const QJsonObject idleJoin = m_server->take(QStringLiteral("phx_join"), idle->topic());
        QCOMPARE(idleJoin.value(QLatin1String("payload")).toObject().value(QLatin1String("access_token")).toString(),
                 kUserToken);
        // Frames arrive in order, so a second token frame would have been recorded before the join
        // of the idle channel. The count of one thus covers both the repeated setAuth() and the
        // idle channel.
        QCOMPARE(m_server->count(QStringLiteral("access_token")), 1);
    }

    void removeChannelLeavesAtOnce()
    {
        auto *ch = m_client->channel(QStringLiteral("messages:g:1:0"));
        auto *keep = m_client->channel(QStringLiteral("other"));
        StatusLog log;
        const QJsonObject req = join(ch, log);
        // Becomes null when the channel is destroyed, which is how the test notices the deferred
        // deletion.
        QPointer<RealtimeChannel> guard(ch);

        m_client->removeChannel(ch);
        // The channel is off the list and reported as closed before the server has answered, in
        // contrast to unsubscribe().
        QCOMPARE(m_client->channels(), QList<RealtimeChannel *>{keep});
        QCOMPARE(log.statuses.last(), ChannelStatus::Closed);
        // The topic is read from the recorded request, because the channel itself is due for
        // deletion as soon as events run.
        const QJsonObject leave = m_server->take(QStringLiteral("phx_leave"), req.value(QLatin1String("topic")).toString());
        QCOMPARE(leave.value(QLatin1String("join_ref")), req.value(QLatin1String("ref")));
        QTRY_VERIFY(guard.isNull()); // deleted later
        // The pointer is dangling by now, so it may be compared with the channels still held but
        // not followed. The log must stay at Subscribed and Closed.
        m_client->removeChannel(ch); // already gone: ignored
        QCOMPARE(log.statuses.size(), 2);
    }

    void unsubscribeReportsClosedOnReply()
    {
        auto *ch = m_client->channel(QStringLiteral("poll-1"));
        StatusLog log;
        join(ch, log);
        ch->unsubscribe();
        // The channel waits in Leaving until the server confirms, and reports Closed after that.
        QCOMPARE(ch->state(), RealtimeChannel::State::Leaving);
        const QJsonObject leave = m_server->take(QStringLiteral("phx_leave"), ch->topic());
        m_server->reply(leave, QStringLiteral("ok"));
        QTRY_COMPARE(ch->state(), RealtimeChannel::State::Closed);
        QCOMPARE(log.statuses.last(), ChannelStatus::Closed);
        // Unsubscribing does not remove the channel from the client; that is what removeChannel()
        // does.
        QVERIFY(m_client->channels().contains(ch));
    }

    void malformedFramesAreIgnored_data()
    {
        QTest::addColumn<QString>("text");
        // The frames carry the word SECRET where they can, so quoting their text in a log line
        // fails in cleanup().
        QTest::newRow("not json") << "{SECRET-not json";
        QTest::newRow("array") << "[\"SECRET\"]";
        QTest::newRow("no topic") << "{\"event\":\"broadcast\",\"payload\":{\"x\":\"SECRET\"}}";
        // "realtime:m" is the topic of the channel the test joins, so this row and the ones below
        // get as far as that channel.
        QTest::newRow("payload not an object") << "{\"topic\":\"realtime:m\",\"event\":\"broadcast\",\"payload\":\"SECRET\"}";
        QTest::newRow("change without data") << "{\"topic\":\"realtime:m\",\"event\":\"postgres_changes\",\"payload\":{\"ids\":\"SECRET\"}}";
        QTest::newRow("presence diff of wrong types") << "{\"topic\":\"realtime:m\",\"event\":\"presence_diff\",\"payload\":{\"joins\":[1],\"leaves\":\"SECRET\"}}";
        // No request with ref 999 is waiting, and there is no payload to read a status from.
        QTest::newRow("reply without payload") << "{\"topic\":\"realtime:m\",\"event\":\"phx_reply\",\"ref\":\"999\"}";
    }

    void malformedFramesAreIgnored()
    {
        QFETCH(QString, text);
        auto *ch = m_client->channel(QStringLiteral("m"));
        int changes = 0;
        ch->onPostgresChanges({QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("messages"), {}},
                              [&](const PostgresChangePayload &) { ++changes; });
        StatusLog log;
        const QJsonObject req = join(ch, log);

        // Sent as raw text because send() could not produce broken JSON.
        m_server->sendText(text);
        // A valid change follows on the same socket. Its arrival shows that the bad frame was
        // passed over without breaking the connection, and the count of exactly one shows that the
        // bad frame delivered nothing.
        m_server->push(req, QStringLiteral("postgres_changes"),
                       QJsonObject{{QStringLiteral("data"),
                                    changeFrameData(QStringLiteral("INSERT"), QStringLiteral("messages"), {})}});
        QTRY_COMPARE(changes, 1);
        QCOMPARE(ch->state(), RealtimeChannel::State::Joined);
        // A single Subscribed means there was no error report and no rejoin in between.
        QCOMPARE(log.statuses, QList<ChannelStatus>{ChannelStatus::Subscribed});
        // cleanup() checks that no line carried the frame's contents.
    }
};

// Runs with an event loop but without a display, which is enough for sockets and timers.
QTEST_GUILESS_MAIN(TestRealtimeClient)
#include "tst_realtime_client.moc"
