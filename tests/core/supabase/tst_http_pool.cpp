// The HTTP client's pooled connections: a dropped pool lets the requests in flight finish and sends
// later ones over fresh connections; a request that times out drops the pool, so the connections
// that went dead with it are not used again.
#include "await_task.h"
#include "canned_http_server.h"
#include "supabase/counting_http_client.h"
#include "test_env.h"
#include "utils/clock.h"

#include <QtTest>

#include <QCoro/QCoroTask>

using namespace kv;
using namespace kv::supabase;
using kv::test::CannedHttpServer;

class TestHttpPool : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<CannedHttpServer> m_server;

    HttpRequest get(const QByteArray &path) const
    {
        HttpRequest r;
        r.url = QUrl::fromEncoded(m_server->baseUrl().toEncoded() + path);
        return r;
    }

    static Result<HttpResponse> await(QCoro::Task<Result<HttpResponse>> &&task)
    {
        std::optional<Result<HttpResponse>> r = kv::test::awaitTask(std::move(task), 5000);
        return r ? *r : Result<HttpResponse>(Error::other(QStringLiteral("no answer within 5 s")));
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
        m_server = std::make_unique<CannedHttpServer>();
        QVERIFY(m_server->listen());
        m_server->setKeepAlive(true);
        // Paths starting with "/held" wait for answerHeld(); the others are answered at once.
        m_server->setHandler([](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            if (r.target.startsWith("/held"))
                return std::nullopt;
            return CannedHttpServer::json(200, "{\"path\":\"" + r.target + "\"}");
        });
    }
    void cleanup()
    {
        m_server.reset();
        setClock(nullptr);
        m_clock.reset();
    }

    void droppedPoolFinishesRequestsInFlight()
    {
        PlainHttpClient http;
        QVERIFY(await(http.send(get("/first"))).ok());
        auto inFlight = http.send(get("/held"));
        QTRY_COMPARE(m_server->requests().size(), 2);
        QCOMPARE(m_server->connectionCount(), 1); // the kept connection carried both

        http.dropConnections();
        QVERIFY(m_server->answerHeld(CannedHttpServer::json(200, "{\"late\":true}")));
        const Result<HttpResponse> late = await(std::move(inFlight));
        QVERIFY2(late.ok(), qPrintable(late.ok() ? QString() : late.error().toString()));
        QCOMPARE(late.value().body, QByteArray("{\"late\":true}"));

        // The kept connection is idle and alive, yet the next request opens a fresh one.
        QVERIFY(await(http.send(get("/after"))).ok());
        QCOMPARE(m_server->connectionCount(), 2);
    }

    void timedOutRequestDropsThePool()
    {
        RequestCounter counter;
        CountingHttpClient http(std::make_shared<PlainHttpClient>(), 15000, &counter);
        // Two requests held at once take two connections, both kept open afterwards.
        auto a = http.send(get("/held-a"));
        auto b = http.send(get("/held-b"));
        QTRY_COMPARE(m_server->requests().size(), 2);
        QVERIFY(m_server->answerHeld(CannedHttpServer::json(200, "{}")));
        QVERIFY(m_server->answerHeld(CannedHttpServer::json(200, "{}")));
        QVERIFY(await(std::move(a)).ok());
        QVERIFY(await(std::move(b)).ok());
        QCOMPARE(m_server->connectionCount(), 2);

        // One of them swallows a request: after 15 s it fails, and the other one, idle, is not trusted.
        auto lost = http.send(get("/held-lost"));
        QTRY_COMPARE(m_server->requests().size(), 3);
        m_clock->advance(15000);
        const Result<HttpResponse> timedOut = await(std::move(lost));
        QVERIFY(!timedOut.ok());
        QCOMPARE(timedOut.error().kind, Error::Kind::Timeout);

        const Result<HttpResponse> next = await(http.send(get("/next")));
        QVERIFY(next.ok());
        QCOMPARE(m_server->connectionCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestHttpPool)
#include "tst_http_pool.moc"
