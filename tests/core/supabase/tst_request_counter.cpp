// Request statistics and the counting HTTP client's time-out.
#include "await_task.h"
#include "canned_http_server.h"
#include "supabase/counting_http_client.h"
#include "test_env.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <QCoro/QCoroTask>

using namespace kv;
using namespace kv::supabase;

class TestRequestCounter : public QObject
{
    Q_OBJECT

private:
    FakeClock *m_clock = nullptr;

    QDateTime localTime(int h, int m, int s = 0)
    {
        return QDateTime(QDate(2025, 3, 5), QTime(h, m, s), Qt::LocalTime).toUTC();
    }

    HttpRequest get(const QUrl &base, const QByteArray &pathAndQuery)
    {
        HttpRequest r;
        r.method = "GET";
        r.url = QUrl::fromEncoded(base.toEncoded() + pathAndQuery);
        return r;
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }
    void init()
    {
        m_clock = new FakeClock(localTime(10, 15));
        setClock(m_clock);
    }
    void cleanup()
    {
        delete m_clock;
        m_clock = nullptr;
    }

    void endpointKeyDropsHostAndQuery_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("select with filters") << QByteArray("GET")
                                             << QByteArray("https://x.example/rest/v1/messages?select=*&id=eq.5")
                                             << QStringLiteral("GET /rest/v1/messages");
        QTest::newRow("lower-case method") << QByteArray("post") << QByteArray("http://127.0.0.1:9/rest/v1/rpc/touch_last_seen")
                                           << QStringLiteral("POST /rest/v1/rpc/touch_last_seen");
        QTest::newRow("auth with grant") << QByteArray("POST")
                                         << QByteArray("https://x.example/auth/v1/token?grant_type=refresh_token")
                                         << QStringLiteral("POST /auth/v1/token");
    }
    void endpointKeyDropsHostAndQuery()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, url);
        QFETCH(QString, key);
        QCOMPARE(RequestCounter::endpointKey(method, QUrl::fromEncoded(url)), key);
    }

    void sameEndpointDifferentFiltersIsOneEntry()
    {
        RequestCounter c;
        c.record(QStringLiteral("GET /rest/v1/messages"));
        c.record(QStringLiteral("POST /rest/v1/rpc/mark_group_read"));
        c.record(QStringLiteral("GET /rest/v1/messages"));
        const auto snap = c.snapshot();
        QCOMPARE(snap.size(), 2);
        QCOMPARE(snap[0].endpoint, QStringLiteral("GET /rest/v1/messages"));
        QCOMPARE(snap[0].count, 2);
        QCOMPARE(snap[0].lastAt, m_clock->now().toLocalTime());
        QCOMPARE(c.total(), 3);
        QCOMPARE(c.currentHourCount(), 3);
    }

    void hourRollover()
    {
        m_clock->setNow(localTime(10, 59, 30));
        RequestCounter c;
        c.record(QStringLiteral("GET /rest/v1/a"));
        c.record(QStringLiteral("GET /rest/v1/a"));
        QCOMPARE(c.currentHourCount(), 2);
        m_clock->advance(60 * 1000); // 11:00:30
        QCOMPARE(c.currentHourCount(), 0);
        c.record(QStringLiteral("GET /rest/v1/a"));
        QCOMPARE(c.currentHourCount(), 1);
        QCOMPARE(c.total(), 3);
    }

    void resetKeepsStartedAtAndLateTimeoutCreatesEmptyStat()
    {
        RequestCounter c;
        const QDateTime started = c.startedAt();
        m_clock->advance(3600 * 1000);
        c.record(QStringLiteral("GET /rest/v1/a"));
        c.recordTimeout(QStringLiteral("GET /rest/v1/a"));
        c.reset();
        QVERIFY(c.snapshot().isEmpty());
        QCOMPARE(c.total(), 0);
        QCOMPARE(c.totalTimeouts(), 0);
        QCOMPARE(c.currentHourCount(), 0);
        QCOMPARE(c.startedAt(), started);

        c.recordTimeout(QStringLiteral("GET /rest/v1/a"));
        const auto snap = c.snapshot();
        QCOMPARE(snap.size(), 1);
        QCOMPARE(snap[0].count, 0);
        QCOMPARE(snap[0].timeouts, 1);
        QVERIFY(snap[0].lastAt.isNull());
        QCOMPARE(c.total(), 0);
        QCOMPARE(c.totalTimeouts(), 1);
    }

    // A request without an answer for 15 s fails at once with a time-out, counts as a request and a
    // time-out, and is aborted: the server sees the connection go.
    void timedOutRequestIsCountedAndAborted()
    {
        kv::test::CannedHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const auto &) { return std::nullopt; });
        RequestCounter counter;
        CountingHttpClient client(std::make_shared<PlainHttpClient>(), 15000, &counter);

        auto task = client.send(get(server.baseUrl(), "/rest/v1/messages?select=*"));
        QTRY_COMPARE(server.requests().size(), 1);
        m_clock->advance(14999);
        QVERIFY(!task.isReady());
        m_clock->advance(1);
        QVERIFY(task.isReady());
        const auto r = *kv::test::awaitTask(std::move(task));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().kind, Error::Kind::Timeout);
        QCOMPARE(counter.total(), 1);
        QCOMPARE(counter.totalTimeouts(), 1);
        QCOMPARE(counter.currentHourCount(), 1);
        const auto snap = counter.snapshot();
        QCOMPARE(snap.size(), 1);
        QCOMPARE(snap[0].endpoint, QStringLiteral("GET /rest/v1/messages"));
        QCOMPARE(snap[0].count, 1);
        QCOMPARE(snap[0].timeouts, 1);
        QTRY_COMPARE(server.abandonedConnections(), 1);
    }

    void answeredRequestStopsTheTimeout()
    {
        kv::test::CannedHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const auto &) { return kv::test::CannedHttpServer::json(404, R"({"x":1})"); });
        RequestCounter counter;
        CountingHttpClient client(std::make_shared<PlainHttpClient>(), 15000, &counter);

        const auto r = *kv::test::awaitTask(client.send(get(server.baseUrl(), "/rest/v1/t")));
        QVERIFY(r.ok()); // a status is an answer, not an error, at this layer
        QCOMPARE(r.value().status, 404);
        QCOMPARE(r.value().body, QByteArray(R"({"x":1})"));
        QCOMPARE(m_clock->pendingCount(), 0);
        m_clock->advance(20000);
        QCOMPARE(counter.totalTimeouts(), 0);
        QCOMPARE(counter.total(), 1);
    }

    void connectionErrorCountsAsRequestOnly()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        RequestCounter counter;
        CountingHttpClient client(std::make_shared<PlainHttpClient>(), 15000, &counter);

        const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(port));
        const auto r = *kv::test::awaitTask(client.send(get(base, "/rest/v1/t")));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().kind, Error::Kind::Network);
        QCOMPARE(counter.total(), 1);
        QCOMPARE(counter.totalTimeouts(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRequestCounter)
#include "tst_request_counter.moc"
