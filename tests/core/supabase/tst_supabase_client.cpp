// The client's assembly: realtime URL, storage and functions requests, one HTTP client for all.
#include "await_task.h"
#include "canned_http_server.h"
#include "supabase/counting_http_client.h"
#include "supabase/supabase_client.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace kv::supabase;
using kv::test::CannedHttpServer;

class TestSupabaseClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }

    void realtimeUrl_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("realtime");
        QTest::newRow("https") << QStringLiteral("https://abc.example.co") << QStringLiteral("wss://abc.example.co/realtime/v1");
        QTest::newRow("http with port, trailing slash") << QStringLiteral("http://127.0.0.1:54321/")
                                                        << QStringLiteral("ws://127.0.0.1:54321/realtime/v1");
    }
    void realtimeUrl()
    {
        QFETCH(QString, project);
        QFETCH(QString, realtime);
        QCOMPARE(SupabaseClient::realtimeUrl(QUrl(project)).toString(), realtime);
    }

    void publicUrlEncodesEachSegment()
    {
        SupabaseClient client(SupabaseOptions{QUrl(QStringLiteral("https://abc.example.co")), QStringLiteral("k"), nullptr, nullptr, false});
        QCOMPARE(client.storage().publicUrl(QStringLiteral("chat-files"), QStringLiteral("chat/g 1/17_ảnh #1?.png")).toEncoded(),
                 QByteArray("https://abc.example.co/storage/v1/object/public/chat-files/chat/g%201/17_%E1%BA%A3nh%20%231%3F.png"));
    }

    void storageAndFunctionsGoThroughTheGivenClient()
    {
        CannedHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            if (r.target.startsWith("/storage/"))
                return CannedHttpServer::json(200, R"([{"name":"chat/a.png"}])");
            if (r.target == "/functions/v1/agora-token")
                return CannedHttpServer::json(200, R"({"token":"t"})");
            if (r.target == "/functions/v1/plain")
                return CannedHttpServer::Reply{200, "hello", {{"Content-Type", "text/plain"}}};
            return CannedHttpServer::json(400, R"({"error":"bad input"})");
        });
        RequestCounter counter;
        auto http = std::make_shared<CountingHttpClient>(std::make_shared<PlainHttpClient>(), 15000, &counter);
        SupabaseClient client(SupabaseOptions{server.baseUrl(), QStringLiteral("anon"), nullptr, http, false});

        const auto removed = kv::test::awaitTask(client.storage().remove(QStringLiteral("chat-files"), {QStringLiteral("chat/a.png")}));
        QVERIFY(removed && removed->ok());
        QCOMPARE(removed->value().size(), 1);
        const auto del = server.requests().value(0);
        QCOMPARE(del.method, QByteArray("DELETE"));
        QCOMPARE(del.target, QByteArray("/storage/v1/object/chat-files"));
        QCOMPARE(QJsonDocument::fromJson(del.body).object().value(QStringLiteral("prefixes")).toArray(),
                 QJsonArray{QStringLiteral("chat/a.png")});

        const auto token = kv::test::awaitTask(client.functions().invoke(QStringLiteral("agora-token"),
                                                                         QJsonObject{{QStringLiteral("channel"), QStringLiteral("c")}}));
        QVERIFY(token && token->ok());
        QCOMPARE(token->value().toObject().value(QStringLiteral("token")).toString(), QStringLiteral("t"));
        const auto inv = server.requests().value(1);
        QCOMPARE(inv.method, QByteArray("POST"));
        QCOMPARE(inv.headers.value("authorization"), QByteArray("Bearer anon")); // not signed in
        QCOMPARE(inv.headers.value("apikey"), QByteArray("anon"));

        const auto text = kv::test::awaitTask(client.functions().invoke(QStringLiteral("plain")));
        QVERIFY(text && text->ok());
        QCOMPARE(text->value().toString(), QStringLiteral("hello"));

        const auto failed = kv::test::awaitTask(client.functions().invoke(QStringLiteral("other")));
        QVERIFY(failed && !failed->ok());
        QCOMPARE(failed->error().kind, Error::Kind::Backend);
        QCOMPARE(failed->error().message, QStringLiteral("bad input"));
        QCOMPARE(failed->error().httpStatus, 400);

        QCOMPARE(counter.total(), 4);
    }

    void realtimeFollowsTheAccessToken()
    {
        CannedHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            if (r.target.startsWith("/auth/v1/token"))
                return CannedHttpServer::json(200, R"({"access_token":"acc-1","token_type":"bearer","expires_in":3600,)"
                                                   R"("refresh_token":"r","user":{"id":"u-1"}})");
            return CannedHttpServer::Reply{204, {}, {}};
        });
        SupabaseClient client(SupabaseOptions{server.baseUrl(), QStringLiteral("anon"), nullptr, nullptr, false});
        QCOMPARE(client.realtime()->accessToken(), QStringLiteral("anon"));
        QVERIFY(kv::test::awaitTask(client.auth()->signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("x")))->ok());
        QCOMPARE(client.realtime()->accessToken(), QStringLiteral("acc-1"));
        // REST requests now carry the user's token.
        QCOMPARE(client.from(QStringLiteral("t")).select().request().header("Authorization"), QByteArray("Bearer acc-1"));
        QVERIFY(kv::test::awaitTask(client.auth()->signOut())->ok());
        QCOMPARE(client.realtime()->accessToken(), QStringLiteral("anon"));
        QCOMPARE(client.from(QStringLiteral("t")).select().request().header("Authorization"), QByteArray("Bearer anon"));
    }
};

QTEST_GUILESS_MAIN(TestSupabaseClient)
#include "tst_supabase_client.moc"
