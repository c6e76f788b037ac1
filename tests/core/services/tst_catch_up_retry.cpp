// Catch-up retried until it succeeds: the waits between attempts grow 1, 2, 4 … 30 s on the process
// clock, and the attempts stop when the owner is disposed or the user signs out. The reload cases run a
// real backend client against a loopback server that fails as a backend does (503, then no answer).
#include "await_task.h"
#include "canned_http_server.h"
#include "liveness_owner.h"
#include "test_env.h"

#include "services/backend/catch_up_retry.h"
#include "supabase/counting_http_client.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace kv;
using namespace kv::supabase;
using kv::test::CannedHttpServer;

using Owner = kv::test::LivenessOwner;

class TestCatchUpRetry : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeClock> m_clock;

    // Drives a retry whose attempts all fail until `succeedAt` (never when 0); returns the times at which
    // the attempts started, relative to the first.
    QList<qint64> attemptTimes(Owner &owner, int succeedAt, qint64 runMs, std::optional<bool> *outcome,
                               const std::function<void(int attempt)> &afterAttempt = {})
    {
        auto started = std::make_shared<QList<qint64>>();
        const qint64 t0 = m_clock->nowMs();
        auto run = [&, started]() -> QCoro::Task<> {
            const bool ok = co_await retryCatchUp(QStringLiteral("test reload"), owner.liveness, [&, started]() -> QCoro::Task<Result<void>> {
                started->append(m_clock->nowMs() - t0);
                const int n = int(started->size());
                if (afterAttempt)
                    afterAttempt(n);
                if (n == succeedAt)
                    co_return Result<void>();
                co_return Result<void>(Error::timeout());
            });
            *outcome = ok;
        };
        run();
        for (qint64 done = 0; done < runMs; done += 500)
            m_clock->advance(500);
        return *started;
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
    }
    void cleanup()
    {
        setSupabaseClient(nullptr);
        setClock(nullptr);
        m_clock.reset();
    }

    void waitsGrowUntilSuccess()
    {
        Owner owner;
        std::optional<bool> outcome;
        const QList<qint64> started = attemptTimes(owner, 9, 200000, &outcome);
        QCOMPARE(started, (QList<qint64>{0, 1000, 3000, 7000, 15000, 31000, 61000, 91000, 121000}));
        QCOMPARE(outcome, std::optional<bool>(true));
    }

    void ownerDisposedStopsTheAttempts()
    {
        Owner owner;
        std::optional<bool> outcome;
        const QList<qint64> started = attemptTimes(owner, 0, 120000, &outcome, [&owner](int attempt) {
            if (attempt == 2)
                owner.dispose();
        });
        QCOMPARE(started.size(), 2);
        QCOMPARE(outcome, std::optional<bool>(false));
    }

    // A resubscription while the retries run adds one attempt beside them, not a second retry loop; once
    // they succeeded, the next resubscription starts retries again.
    void aStartWhileRetryingAddsOneAttempt()
    {
        Owner owner;
        CatchUp catchUp;
        QList<qint64> started;
        bool backendUp = false;
        const qint64 t0 = m_clock->nowMs();
        const auto attempt = [&]() -> QCoro::Task<Result<void>> {
            started.append(m_clock->nowMs() - t0);
            if (backendUp)
                co_return Result<void>();
            co_return Result<void>(Error::timeout());
        };
        catchUp.start(QStringLiteral("test"), owner.liveness, attempt);
        m_clock->advance(500);
        catchUp.start(QStringLiteral("test"), owner.liveness, attempt);
        QVERIFY(catchUp.isRunning());
        for (int i = 0; i < 10; ++i)
            m_clock->advance(500);
        QCOMPARE(started, (QList<qint64>{0, 500, 1000, 3000})); // the loop's waits went on undisturbed
        backendUp = true;
        for (int i = 0; i < 10; ++i)
            m_clock->advance(500);
        QVERIFY(!catchUp.isRunning());
        QCOMPARE(started.size(), 5); // the retry 4 s after the third failure got through
        catchUp.start(QStringLiteral("test"), owner.liveness, attempt);
        QCOMPARE(started.size(), 6);
    }

    // The group list's catch-up the way feature code wraps it: a REST reload whose rows replace the list.
    void reloadAfterFailures_data()
    {
        QTest::addColumn<bool>("signOutAfterFirst");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("503, then no answer, then the rows") << false << 3 << true;
        QTest::newRow("the user signs out meanwhile") << true << 1 << false;
    }

    void reloadAfterFailures()
    {
        QFETCH(bool, signOutAfterFirst);
        QFETCH(int, requests);
        QFETCH(bool, succeeded);

        CannedHttpServer server;
        QVERIFY(server.listen());
        int listRequests = 0;
        server.setHandler([&](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            if (r.target.startsWith("/auth/v1/token"))
                return CannedHttpServer::json(200, R"({"access_token":"acc-1","token_type":"bearer","expires_in":3600,)"
                                                   R"("refresh_token":"r","user":{"id":"u-1"}})");
            if (!r.target.startsWith("/rest/v1/groups"))
                return CannedHttpServer::Reply{204, {}, {}};
            switch (++listRequests) {
            case 1:
                return CannedHttpServer::json(503, R"({"code":"503","message":"Service Unavailable","details":null,"hint":null})");
            case 2:
                return std::nullopt; // swallowed: the client's time-out ends it
            default:
                return CannedHttpServer::json(200, R"([{"id":"g1","unread":2},{"id":"g2","unread":1}])");
            }
        });
        RequestCounter counter;
        SupabaseClient client(SupabaseOptions{server.baseUrl(), QStringLiteral("anon"), nullptr,
                                              std::make_shared<CountingHttpClient>(std::make_shared<PlainHttpClient>(),
                                                                                   15000, &counter),
                                              false});
        setSupabaseClient(&client);
        QVERIFY(kv::test::awaitTask(client.auth()->signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("x")))->ok());

        Owner owner;
        QJsonArray shown{QJsonObject{{QStringLiteral("id"), QStringLiteral("g1")}, {QStringLiteral("unread"), 0}}};
        auto reload = [&]() -> QCoro::Task<Result<void>> {
            const Result<PostgrestResponse> r = co_await client.from(QStringLiteral("groups")).select().execute();
            if (!r.ok())
                co_return r.error(); // the list on screen stays
            shown = r.value().data.toArray();
            co_return Result<void>();
        };
        std::optional<bool> outcome;
        auto run = [&]() -> QCoro::Task<> { outcome = co_await retryCatchUp(QStringLiteral("group list"), owner.liveness, reload); };
        run();

        QTRY_COMPARE(listRequests, 1);
        QTRY_COMPARE(server.requests().size(), 2); // sign-in and the first reload
        if (signOutAfterFirst)
            QVERIFY(kv::test::awaitTask(client.auth()->signOut())->ok());
        // Time passes on the fake clock; the sockets work in real time between the steps.
        for (int step = 0; step < 120 && !outcome; ++step) {
            m_clock->advance(500);
            QTest::qWait(5);
        }
        QCOMPARE(listRequests, requests);
        QCOMPARE(outcome, std::optional<bool>(succeeded));
        QCOMPARE(shown.size(), succeeded ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(TestCatchUpRetry)
#include "tst_catch_up_retry.moc"
