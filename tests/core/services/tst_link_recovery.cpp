// Recovery from a dead link, with real parts: the backend client talks to the local backend through a
// loopback proxy that goes silent (connections kept open, nothing forwarded) while a colleague posts
// three messages. Once the link is back, whether the client notices by itself (missed heartbeat) or is
// told (network back, resume from sleep on a private system bus), the realtime channel is subscribed
// again over a fresh socket, the catch-up reload goes over fresh HTTP connections and brings the three
// messages once and in order, and a later live message arrives once.
#include "await_task.h"
#include "devbackend_process.h"
#include "liveness_owner.h"
#include "loopback_proxy.h"
#include "private_bus.h"
#include "test_env.h"

#include "services/backend/catch_up_retry.h"
#include "services/backend/link_watch.h"
#include "services/backend/realtime_guard.h"
#include "supabase/counting_http_client.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace kv;
using namespace kv::supabase;

namespace {

const QString kPassword = QStringLiteral("kestrovane-demo");
const QString kTechGroup = QStringLiteral("b0000000-0000-4000-8000-000000000001");
const QString kColleagueId = QStringLiteral("a0000000-0000-4000-8000-000000000003");

// An open chat's messages as the client holds them: ids in order, from reloads and live inserts.
struct ChatView
{
    QStringList ids;

    void reload(const QJsonArray &rows)
    {
        ids.clear();
        for (const QJsonValue &r : rows)
            ids << r.toObject().value(QLatin1String("id")).toString();
    }
    void insert(const QJsonObject &row)
    {
        const QString id = row.value(QLatin1String("id")).toString();
        if (!ids.contains(id))
            ids << id;
    }
};

} // namespace

class TestLinkRecovery : public QObject
{
    Q_OBJECT

private:
    kv::test::DevBackendProcess m_backend;
    kv::test::PrivateBus m_bus;
    std::unique_ptr<FakeClock> m_clock;

    // Posts straight to the backend, past the proxy: what a colleague does meanwhile.
    QString post(const QString &token, const QString &content)
    {
        const QJsonObject row{{QStringLiteral("group_id"), kTechGroup},
                              {QStringLiteral("sender_id"), kColleagueId},
                              {QStringLiteral("content"), content}};
        QByteArray body;
        const int status = m_backend.request("POST", QStringLiteral("/rest/v1/messages"), QJsonDocument(row).toJson(),
                                             {{"Authorization", "Bearer " + token.toUtf8()}, {"Prefer", "return=representation"}},
                                             &body);
        return status == 201 ? QJsonDocument::fromJson(body).array().first().toObject().value(QLatin1String("id")).toString()
                             : QString();
    }

    // Advances the fake clock in steps while real traffic flows, until `done` or `maxMs`.
    void runClock(qint64 maxMs, const std::function<bool()> &done = {})
    {
        for (qint64 t = 0; t < maxMs && !(done && done()); t += 250) {
            m_clock->advance(250);
            QTest::qWait(2);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
        QVERIFY(m_bus.start());
        QDBusConnection logind = m_bus.connect(QStringLiteral("fake-logind"));
        QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    }
    void cleanupTestCase()
    {
        m_bus.stop();
        m_backend.stop();
    }
    void init()
    {
        QVERIFY(m_backend.resetData());
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
        RealtimeGuard::setJitterForTesting([] { return 0; });
    }
    void cleanup()
    {
        setSupabaseClient(nullptr);
        RealtimeGuard::setJitterForTesting({});
        setClock(nullptr);
        m_clock.reset();
    }

    void missedMessagesArriveAfterTheLinkReturns_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("clockRunsDuringOutage");
        QTest::newRow("heartbeat, nothing told") << QStringLiteral("heartbeat") << true;
        QTest::newRow("network back") << QStringLiteral("network") << true;
        QTest::newRow("resume from sleep") << QStringLiteral("resume") << false;
    }

    void missedMessagesArriveAfterTheLinkReturns()
    {
        QFETCH(QString, notice);
        QFETCH(bool, clockRunsDuringOutage);

        kv::test::LoopbackProxy proxy(quint16(m_backend.port()));
        QVERIFY(proxy.listen());
        RequestCounter counter;
        SupabaseClient client(SupabaseOptions{
            proxy.url(), m_backend.anonKey(), nullptr,
            std::make_shared<CountingHttpClient>(std::make_shared<PlainHttpClient>(), 15000, &counter), false});
        setSupabaseClient(&client);
        QVERIFY(kv::test::awaitTask(client.auth()->signInWithPassword(QStringLiteral("an.nguyen@kestrovane.local"), kPassword))->ok());
        LinkWatch watch(m_bus.connect(QStringLiteral("link-watch")), false);
        connect(&watch, &LinkWatch::linkChanged, &client, &SupabaseClient::reconnectNow);
        watch.reachabilityChanged(QNetworkInformation::Reachability::Online);

        ChatView chat;
        auto reload = [&]() -> QCoro::Task<Result<void>> {
            const Result<PostgrestResponse> r = co_await client.from(QStringLiteral("messages"))
                                                    .select(QStringLiteral("id"))
                                                    .eq(QStringLiteral("group_id"), kTechGroup)
                                                    .order(QStringLiteral("created_at"))
                                                    .execute();
            if (!r.ok())
                co_return r.error();
            chat.reload(r.value().data.toArray());
            co_return Result<void>();
        };
        kv::test::LivenessOwner owner;
        int resubscribed = 0;
        std::optional<bool> caughtUp;
        auto catchUp = [&]() -> QCoro::Task<> { caughtUp = co_await retryCatchUp(QStringLiteral("chat"), owner.liveness, reload); };
        // However the test ends, requests still waiting are ended while everything they touch exists.
        const auto stop = qScopeGuard([&] {
            owner.dispose();
            client.httpClient()->close();
            QTest::qWait(50); // the aborted requests' callers resume from the event loop
        });
        RealtimeGuard guard(
            QStringLiteral("messages:tech"),
            [&](const QString &topic) {
                return client.channel(topic)->onPostgresChanges(
                    {QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("messages"),
                     QStringLiteral("group_id=eq.") + kTechGroup},
                    [&](const PostgresChangePayload &p) { chat.insert(p.newRecord); });
            },
            [&] {
                ++resubscribed;
                catchUp();
            });
        guard.start();
        QTRY_VERIFY(guard.channel() && guard.channel()->state() == RealtimeChannel::State::Joined);
        // The first load, three at once: several pooled connections, all to die with the link.
        {
            auto a = reload(), b = reload(), c = reload();
            for (auto *t : {&a, &b, &c})
                QVERIFY(kv::test::awaitTask(std::move(*t), 5000)->ok());
        }
        const QStringList before = chat.ids;
        QVERIFY(!before.isEmpty());

        proxy.blackhole();
        if (notice == QLatin1String("network"))
            watch.reachabilityChanged(QNetworkInformation::Reachability::Disconnected);
        const QString colleague = m_backend.signIn(QStringLiteral("cuong.le"), kPassword);
        QStringList missed;
        for (int i = 1; i <= 3; ++i)
            missed << post(colleague, QStringLiteral("Tin nhắn lúc mất mạng %1").arg(i));
        QVERIFY(!missed.contains(QString()));
        if (clockRunsDuringOutage)
            runClock(60000); // the heartbeat finds the socket dead; reconnect attempts hang on the dead link

        proxy.restore();
        if (notice == QLatin1String("heartbeat")) {
            runClock(30000, [&] { return resubscribed > 0; });
        } else if (notice == QLatin1String("network")) {
            watch.reachabilityChanged(QNetworkInformation::Reachability::Online);
        } else {
            QDBusMessage wake = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                                           QStringLiteral("PrepareForSleep"));
            wake.setArguments({false});
            QVERIFY(QDBusConnection(QStringLiteral("fake-logind")).send(wake));
        }
        // From here the fake clock stands still: nothing may wait for a time-out or a heartbeat.
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp.has_value(), 5000);
        QVERIFY(*caughtUp);
        QCOMPARE(resubscribed, 1);
        QCOMPARE(chat.ids, before + missed);
        QVERIFY(proxy.connectionsSinceRestore() >= 2); // a new socket and a new HTTP connection

        const QString live = post(colleague, QStringLiteral("Tin nhắn sau khi có mạng"));
        QTRY_COMPARE_WITH_TIMEOUT(chat.ids.size(), before.size() + 4, 5000);
        QCOMPARE(chat.ids, before + missed + QStringList{live});

        QDBusConnection::disconnectFromBus(QStringLiteral("link-watch"));
    }
};

QTEST_GUILESS_MAIN(TestLinkRecovery)
#include "tst_link_recovery.moc"
