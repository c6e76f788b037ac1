// The realtime client against the local backend stand-in: a change made over REST reaches only the
// channel whose filter matches, broadcasts and presence travel between two clients, and a dropped
// socket is reconnected and rejoined.

#include "devbackend_process.h"
#include "test_env.h"

#include "supabase/realtime/realtime_client.h"

#include <QJsonDocument>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace kv;
using namespace kv::supabase;

namespace {

// The account in init() must exist in the data that resetData() leaves, or sign-in yields no
// token. The ids serve as row values, filter values, topic suffixes and a presence key, so both
// sides of a comparison use the same constant.
const QString kPassword = QStringLiteral("kestrovane-demo");
const QString kAdminEmail = QStringLiteral("an.nguyen@kestrovane.local");
const QString kAdminId = QStringLiteral("a0000000-0000-4000-8000-000000000001");
const QString kTechGroup = QStringLiteral("b0000000-0000-4000-8000-000000000001");
const QString kSalesGroup = QStringLiteral("b0000000-0000-4000-8000-000000000002");

// Keeps each status in arrival order. Tests compare the whole list, so a repeated or unexpected
// status fails them as surely as a missing one.
struct Statuses
{
    QList<ChannelStatus> list;
    // The lambda captures this, so it appends to this very object and not to a copy. Passing the
    // callback to two subscribe() calls gathers both histories in one list.
    RealtimeChannel::StatusCallback callback()
    {
        return [this](ChannelStatus s, const QString &) { list << s; };
    }
};

} // namespace

class TestRealtimeDevBackend : public QObject
{
    Q_OBJECT

private:
    // One process serves the whole run; init() resets its data, so tests don't depend on rows left
    // by earlier ones.
    kv::test::DevBackendProcess m_backend;
    // Renewed by init() before each test and read by makeClient() and the REST insert.
    QString m_token;

    // Each call builds a separate client with the current token, so two calls in one test act as
    // two devices. The caller owns the client and must keep it alive while using channel pointers
    // obtained from it.
    std::unique_ptr<RealtimeClient> makeClient()
    {
        QUrl endpoint = m_backend.baseUrl();
        endpoint.setPath(QStringLiteral("/realtime/v1"));
        auto client = std::make_unique<RealtimeClient>(endpoint, m_backend.anonKey());
        client->setAuth(m_token);
        return client;
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    // Qt Test runs this before each test function. The reset comes first so that the token is
    // issued against the fresh data; a failed check here skips the test.
    void init()
    {
        QVERIFY(m_backend.resetData());
        m_token = m_backend.signIn(kAdminEmail, kPassword);
        QVERIFY(!m_token.isEmpty());
    }

    void cleanupTestCase() { m_backend.stop(); }

    void insertReachesOnlyTheMatchingChannel()
    {
        auto client = makeClient();
        QList<PostgresChangePayload> tech, sales;
        Statuses s1, s2;
        client->channel(QStringLiteral("messages:tech:0"))
            ->onPostgresChanges({QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("messages"),
                                 QStringLiteral("group_id=eq.") + kTechGroup},
                                [&](const PostgresChangePayload &p) { tech << p; })
            ->subscribe(s1.callback());
        // This subscription takes any event, so the INSERT below fits its event, schema and table.
        // Only the group_id filter can keep the row out.
        client->channel(QStringLiteral("messages:sales:0"))
            ->onPostgresChanges({QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("messages"),
                                 QStringLiteral("group_id=eq.") + kSalesGroup},
                                [&](const PostgresChangePayload &p) { sales << p; })
            ->subscribe(s2.callback());
        // Both joins must be confirmed before the insert. Otherwise the tech event could be
        // missed, and silence on the sales channel would prove nothing.
        QTRY_COMPARE(s1.list, QList<ChannelStatus>{ChannelStatus::Subscribed});
        QTRY_COMPARE(s2.list, QList<ChannelStatus>{ChannelStatus::Subscribed});

        const QJsonObject row{{QStringLiteral("group_id"), kTechGroup},
                              {QStringLiteral("sender_id"), kAdminId},
                              {QStringLiteral("content"), QStringLiteral("Chào cả nhóm")}};
        QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/messages"), QJsonDocument(row).toJson(),
                                   {{"Authorization", "Bearer " + m_token.toUtf8()}}),
                 201);
        QTRY_COMPARE(tech.size(), 1);
        QCOMPARE(tech.first().eventType, QStringLiteral("INSERT"));
        QCOMPARE(tech.first().table, QStringLiteral("messages"));
        QCOMPARE(tech.first().newRecord.value(QLatin1String("content")).toString(), QStringLiteral("Chào cả nhóm"));
        // Absence can't be polled for, since QTRY_COMPARE with 0 would pass at once. The wait
        // keeps the event loop running so that a wrongly routed event has time to arrive.
        QTest::qWait(300);
        QCOMPARE(sales.size(), 0);
    }

    void broadcastRoundTrip()
    {
        auto sender = makeClient();
        auto receiver = makeClient();
        QList<QJsonObject> got;
        Statuses s1, s2;
        // Two devices of one user on that user's own read-sync topic (nobody joins another user's).
        RealtimeChannel *out = sender->channel(QStringLiteral("read-sync:") + kAdminId);
        out->subscribe(s1.callback());
        receiver->channel(QStringLiteral("read-sync:") + kAdminId)
            ->onBroadcast(QStringLiteral("read_synced"), [&](const QJsonObject &p) { got << p; })
            ->subscribe(s2.callback());
        QTRY_COMPARE(s1.list, QList<ChannelStatus>{ChannelStatus::Subscribed});
        QTRY_COMPARE(s2.list, QList<ChannelStatus>{ChannelStatus::Subscribed});

        // waitFor() runs an event loop until the send finishes. Its result covers only the sending
        // side, so delivery is checked separately through got.
        const Result<void> sent = QCoro::waitFor(
            out->sendBroadcast(QStringLiteral("read_synced"), QJsonObject{{QStringLiteral("group_id"), kTechGroup}}));
        QVERIFY(sent.ok());
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(got.first().value(QLatin1String("group_id")).toString(), kTechGroup);
    }

    void leavingAndJoiningAgainAtOnceEndsSubscribed()
    {
        // The server closes the old join after the new one is sent; frames carry no join_ref (vsn 1.0.0),
        // so only the close's ref tells that it belongs to the old join.
        auto sender = makeClient();
        auto client = makeClient();
        QList<QJsonObject> got;
        Statuses s;
        RealtimeChannel *channel = client->channel(QStringLiteral("read-sync:") + kAdminId);
        // The handler is registered once, before the first join. The broadcast at the end
        // therefore also shows that it survives leaving and joining again.
        channel->onBroadcast(QStringLiteral("read_synced"), [&](const QJsonObject &p) { got << p; })->subscribe(s.callback());
        QTRY_COMPARE(s.list, QList<ChannelStatus>{ChannelStatus::Subscribed});
        // Nothing runs the event loop between these two calls in the test, so the new join is
        // requested without waiting for the leave to be answered.
        channel->unsubscribe();
        channel->subscribe(s.callback());
        QTRY_COMPARE(s.list.size(), 2);
        // Gives a late close for the old join time to arrive. If it were taken for the new join,
        // the last status or the channel state would change and the next two checks would fail.
        QTest::qWait(300);
        QCOMPARE(s.list.last(), ChannelStatus::Subscribed);
        QCOMPARE(channel->state(), RealtimeChannel::State::Joined);

        // The state above is only the client's own view. A broadcast from a second client shows
        // that the server still delivers to the rejoined channel.
        Statuses sent;
        RealtimeChannel *out = sender->channel(QStringLiteral("read-sync:") + kAdminId);
        out->subscribe(sent.callback());
        QTRY_COMPARE(sent.list, QList<ChannelStatus>{ChannelStatus::Subscribed});
        QVERIFY(QCoro::waitFor(out->sendBroadcast(QStringLiteral("read_synced"), QJsonObject{{QStringLiteral("group_id"), kTechGroup}})).ok());
        QTRY_COMPARE(got.size(), 1);
    }

    void presenceJoinAndLeaveSeenByAnotherClient()
    {
        auto watcher = makeClient();
        auto member = makeClient();
        QStringList joined, left;
        Statuses s1, s2;
        // The third option is the key under which a client appears in presence. The watcher's
        // differs from kAdminId, so its own presence can't satisfy the checks below.
        RealtimeChannel *watch = watcher->channel(QStringLiteral("online-users"), ChannelOptions{false, false, QStringLiteral("watcher"), false});
        watch->onPresenceJoin([&](const QString &key, const QList<QJsonObject> &, const QList<QJsonObject> &) { joined << key; })
            ->onPresenceLeave([&](const QString &key, const QList<QJsonObject> &, const QList<QJsonObject> &) { left << key; })
            ->subscribe(s1.callback());
        // The watcher joins first, so the member's arrival happens while it is already listening.
        QTRY_COMPARE(s1.list, QList<ChannelStatus>{ChannelStatus::Subscribed});

        RealtimeChannel *me = member->channel(QStringLiteral("online-users"), ChannelOptions{false, false, kAdminId, false});
        me->subscribe(s2.callback());
        QTRY_COMPARE(s2.list, QList<ChannelStatus>{ChannelStatus::Subscribed});
        QVERIFY(QCoro::waitFor(me->track(QJsonObject{{QStringLiteral("user_id"), kAdminId}})).ok());
        QTRY_VERIFY(joined.contains(kAdminId));
        QTRY_VERIFY(watch->presenceState().contains(kAdminId));

        QVERIFY(QCoro::waitFor(me->untrack()).ok());
        QTRY_VERIFY(left.contains(kAdminId));
        // Checked without retrying: once the leave callback has been seen, the key must already be
        // gone from the channel's state.
        QVERIFY(!watch->presenceState().contains(kAdminId));
    }

    void droppedSocketReconnectsAndRejoins()
    {
        auto client = makeClient();
        Statuses s;
        // The empty filter names no row condition, and the change handler does nothing because
        // this test looks only at statuses.
        client->channel(QStringLiteral("groups-preview:0"))
            ->onPostgresChanges({QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("group_members"), {}},
                                [](const PostgresChangePayload &) {})
            ->subscribe(s.callback());
        QTRY_COMPARE(s.list, QList<ChannelStatus>{ChannelStatus::Subscribed});

        QCOMPARE(m_backend.request("POST", QStringLiteral("/__test/realtime/drop")), 204);
        // The same callback must report the error once and then the new join, though the test
        // never calls subscribe() again. Reconnecting may outlast the default timeout, hence 15
        // seconds. The parentheses stop the macro from splitting the list at its commas.
        QTRY_COMPARE_WITH_TIMEOUT(s.list,
                                  (QList<ChannelStatus>{ChannelStatus::Subscribed, ChannelStatus::ChannelError,
                                                        ChannelStatus::Subscribed}),
                                  15000);
        QVERIFY(client->isConnected());
    }
};

// Sockets and timers need an event loop but no display, so a QCoreApplication is enough. The moc
// file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRealtimeDevBackend)
#include "tst_realtime_devbackend.moc"
