// The media token from "agora-token": what the request carries, which answers give a token, and the
// request aborted at its 15 s limit.
#include "await_task.h"
#include "canned_http_server.h"
#include "features/calls/providers/call_token.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

// fetchCallToken runs against a local HTTP server through a client installed globally in
// initTestCase. Each test sets m_reply before it fetches, and the server's handler reads it when
// the request arrives. answers() checks the request sent and how each reply becomes a token or an
// error; abortedAtItsLimit() leaves the request unanswered and moves a fake clock to the limit.
// The client has to be installed before the first fetch and uninstalled before it is destroyed.
class TestCallToken : public QObject
{
    Q_OBJECT

    CannedHttpServer m_server;
    // Empty means that the server holds the request without answering.
    std::optional<CannedHttpServer::Reply> m_reply;
    std::unique_ptr<supabase::SupabaseClient> m_client;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        m_server.setHandler([this](const CannedHttpServer::Request &) { return m_reply; });
        // The server must already be listening, because the client is built with its base URL.
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_server.baseUrl(), u"anon"_s, nullptr, std::make_shared<supabase::PlainHttpClient>(), false});
        supabase::setSupabaseClient(m_client.get());
    }
    void cleanupTestCase()
    {
        // The global holds a raw pointer to the client owned here, so it is cleared before reset()
        // destroys the client.
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("token"); // empty: an error
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QString>("error");
        QTest::newRow("token and uid") << 200 << R"({"token":"abc","uid":3.9})"_ba << u"abc"_s << qint64(3) << QString();
        QTest::newRow("empty token") << 200 << R"({"token":"","uid":4})"_ba << QString() << qint64(0)
                                     << u"Không lấy được token Agora: {\"token\":\"\",\"uid\":4}"_s;
        QTest::newRow("no uid") << 200 << R"({"token":"abc"})"_ba << QString() << qint64(0)
                                << u"Không lấy được token Agora: {\"token\":\"abc\"}"_s;
        QTest::newRow("uid as text") << 200 << R"({"token":"abc","uid":"4"})"_ba << QString() << qint64(0)
                                     << u"Không lấy được token Agora: {\"token\":\"abc\",\"uid\":\"4\"}"_s;
        QTest::newRow("a list") << 200 << R"([1])"_ba << QString() << qint64(0) << u"Không lấy được token Agora: [1]"_s;
        // The error column is empty, so the message is not compared for this row, only the status
        // 403.
        QTest::newRow("function error") << 403 << R"({"error":"not a member of this call"})"_ba << QString() << qint64(0) << QString();
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, token);
        QFETCH(qint64, uid);
        QFETCH(QString, error);
        m_reply = CannedHttpServer::json(status, body);
        // The server is shared by all rows and its request list keeps growing, so the count is
        // taken relative to this point.
        const qsizetype before = m_server.requests().size();
        const auto answer = awaitTask(fetchCallToken(u"kv-1"_s));
        QVERIFY(answer);
        // Exactly one more request also shows that a failing answer is not retried.
        QCOMPARE(m_server.requests().size(), before + 1);
        const CannedHttpServer::Request &sent = m_server.requests().constLast();
        QCOMPARE(sent.target, "/functions/v1/agora-token"_ba);
        const QJsonObject sentBody = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(sentBody.value(u"channel"_s).toString(), u"kv-1"_s);
        QCOMPARE(sentBody.value(u"device_id"_s).toString().size(), 32);
        QCOMPARE(answer->ok(), !token.isEmpty());
        if (answer->ok()) {
            QCOMPARE(answer->value().token, token);
            QCOMPARE(answer->value().uid, uid);
        } else {
            if (!error.isEmpty())
                QCOMPARE(answer->error().message, error);
            // A 200 answer without a usable token is an error with httpStatus 0; a 403 keeps its
            // 403.
            QCOMPARE(answer->error().httpStatus, status == 200 ? 0 : status);
        }
    }

    void abortedAtItsLimit()
    {
        FakeClock fake;
        setClock(&fake);
        auto restore = qScopeGuard([] { setClock(nullptr); });
        m_reply.reset(); // the function never answers
        const int abandoned = m_server.abandonedConnections();
        const qsizetype sent = m_server.requests().size();
        bool done = false;
        Result<CallToken> result = Error::other(u"not yet"_s);
        // The coroutine uses the lambda's captures after it suspends, so the closure is kept in a
        // named variable that outlives the task.
        auto run = [&]() -> QCoro::Task<> {
            result = co_await fetchCallToken(u"kv-1"_s);
            done = true;
        };
        auto task = run();
        // Time moves only once the server has the request, so the limit is reached with the
        // request in flight.
        QTRY_COMPARE(m_server.requests().size(), sent + 1);
        // 14999 ms must leave the task waiting, and one more makes 15000 and ends it.
        fake.advance(14999);
        QVERIFY(!done);
        fake.advance(1);
        // The abort may finish through the event loop, so the result is waited for.
        QTRY_VERIFY(done);
        QCOMPARE(result.error().kind, Error::Kind::Timeout);
        QTRY_COMPARE(m_server.abandonedConnections(), abandoned + 1); // the request was aborted, not left running
    }
};

// The QCoreApplication made here supplies the event loop that the server and client need.
QTEST_GUILESS_MAIN(TestCallToken)
#include "tst_call_token.moc"
