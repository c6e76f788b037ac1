#include "await_task.h"
#include "canned_http_server.h"
#include "memory_session_store.h"
#include "test_env.h"

#include "config/deployment.h"
#include "services/uploads/api_service.h"
#include "supabase/gotrue.h"
#include "supabase/service_context.h"
#include "supabase/session_store.h"
#include "utils/clock.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using kv::test::CannedHttpServer;

namespace {

QJsonObject bodyOf(const CannedHttpServer::Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

} // namespace

class TestApiService : public QObject
{
    Q_OBJECT

private:
    FakeClock *m_clock = nullptr;
    CannedHttpServer *m_server = nullptr;
    std::optional<CannedHttpServer::Reply> m_reply; // nullopt: leave unanswered
    QString m_token;

    ApiService *api() { return ApiService::instance(); }

    void pointApiAt(const QString &baseUrl)
    {
        Deployment d;
        d.apiBaseUrl = baseUrl;
        setDeploymentForTesting(d);
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }

    void init()
    {
        m_clock = new FakeClock();
        setClock(m_clock);
        m_server = new CannedHttpServer;
        QVERIFY(m_server->listen());
        m_reply = CannedHttpServer::json(200, R"({"ok":true,"user_id":"u-9"})");
        m_server->setHandler([this](const CannedHttpServer::Request &) { return m_reply; });
        pointApiAt(m_server->baseUrl().toString());
        m_token = QStringLiteral("acc-1");
        api()->setAccessTokenGetter([this]() -> QCoro::Task<QString> { co_return m_token; });
    }

    void cleanup()
    {
        delete m_server;
        setClock(nullptr);
        delete m_clock;
    }

    void createUserPostsTheFieldsWithBearer()
    {
        const auto r = kv::test::awaitTask(api()->createUser(QStringLiteral("Lan Anh"), QStringLiteral("lan@example.vn"),
                                                             QStringLiteral("pw-123456"), QStringLiteral("member")));
        QVERIFY(r && r->ok());
        QCOMPARE(r->value(), QStringLiteral("u-9"));
        const CannedHttpServer::Request &req = m_server->requests().at(0);
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.target, QByteArray("/api/admin/create-user"));
        QCOMPARE(req.headers.value("authorization"), QByteArray("Bearer acc-1"));
        QCOMPARE(bodyOf(req),
                 QJsonObject({{QStringLiteral("email"), QStringLiteral("lan@example.vn")},
                              {QStringLiteral("password"), QStringLiteral("pw-123456")},
                              {QStringLiteral("display_name"), QStringLiteral("Lan Anh")},
                              {QStringLiteral("role"), QStringLiteral("member")}}));
    }

    void createUserFailureTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("error body with failure status") << 409 << QByteArray(R"({"error":"Email đã được dùng"})")
                                                        << QStringLiteral("Email đã được dùng");
        QTest::newRow("500 without object") << 500 << QByteArray("Internal Server Error")
                                            << QStringLiteral("Không thể kết nối máy chủ (500)");
        QTest::newRow("403 with null error") << 403 << QByteArray(R"({"error":null})")
                                             << QStringLiteral("Không thể kết nối máy chủ (403)");
        QTest::newRow("ok false without error") << 200 << QByteArray(R"({"ok":false})")
                                                << QStringLiteral("Tạo người dùng thất bại");
        QTest::newRow("ok false with error") << 200 << QByteArray(R"({"ok":false,"error":"Không đủ quyền"})")
                                             << QStringLiteral("Không đủ quyền");
        QTest::newRow("ok as text is not ok") << 200 << QByteArray(R"({"ok":"true","user_id":"u"})")
                                              << QStringLiteral("Tạo người dùng thất bại");
    }
    void createUserFailureTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_reply = CannedHttpServer::json(status, body);
        const auto r = kv::test::awaitTask(api()->createUser(QStringLiteral("A"), QStringLiteral("a@b.vn"),
                                                             QStringLiteral("p"), QStringLiteral("member")));
        QVERIFY(r && !r->ok());
        QCOMPARE(r->error().message, message);
    }

    // Without any answer there is no status to show: the text ends before the bracket.
    void unreachableServerHasNoNullStatus()
    {
        const QString base = m_server->baseUrl().toString();
        delete m_server;
        m_server = nullptr;
        pointApiAt(base);
        const auto created = kv::test::awaitTask(api()->createUser(QStringLiteral("A"), QStringLiteral("a@b.vn"),
                                                                   QStringLiteral("p"), QStringLiteral("member")));
        QVERIFY(created && !created->ok());
        QCOMPARE(created->error().message, QStringLiteral("Không thể kết nối máy chủ"));
        const auto deleted = kv::test::awaitTask(api()->deleteAccount());
        QVERIFY(deleted && !deleted->ok());
        QCOMPARE(deleted->error().message, QStringLiteral("Không thể kết nối máy chủ"));
        QCOMPARE(kv::test::awaitTask(api()->getUserEmail(QStringLiteral("u-1"))).value(), std::nullopt);
    }

    void silentServerTimesOut()
    {
        m_reply = std::nullopt;
        QSignalSpy arrived(m_server, &CannedHttpServer::requestReceived);
        std::optional<Result<void>> outcome;
        auto run = [&]() -> QCoro::Task<> { outcome = co_await api()->deleteAccount(); };
        run();
        QVERIFY(arrived.wait());
        // Without a body the client cannot tell connecting from waiting: both limits together.
        m_clock->advance(ApiService::kConnectTimeoutMs + ApiService::kReceiveTimeoutMs - 1);
        QTest::qWait(50);
        QVERIFY(!outcome);
        m_clock->advance(1);
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(outcome->error().kind, Error::Kind::Timeout);
        QCOMPARE(outcome->error().message, QStringLiteral("Không thể kết nối máy chủ"));
    }

    void deleteAccountTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // empty: success
        QTest::newRow("ok") << 200 << QByteArray(R"({"ok":true})") << QString();
        QTest::newRow("ok false without error") << 200 << QByteArray(R"({"ok":false})")
                                                << QStringLiteral("Xoá tài khoản thất bại");
        QTest::newRow("error body with 401") << 401 << QByteArray(R"({"error":"Phiên đăng nhập hết hạn"})")
                                             << QStringLiteral("Phiên đăng nhập hết hạn");
        QTest::newRow("502 without object") << 502 << QByteArray("<html>") << QStringLiteral("Không thể kết nối máy chủ");
    }
    void deleteAccountTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_reply = CannedHttpServer::json(status, body);
        const auto r = kv::test::awaitTask(api()->deleteAccount());
        QVERIFY(r.has_value());
        QCOMPARE(r->ok(), message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(r->error().message, message);
        const CannedHttpServer::Request &req = m_server->requests().at(0);
        QCOMPARE(req.target, QByteArray("/api/account/delete"));
        QCOMPARE(req.method, QByteArray("POST"));
        QVERIFY(req.body.isEmpty());
    }

    void signedOutCallsCarryNoAuthorization()
    {
        m_token.clear();
        m_reply = CannedHttpServer::json(200, R"({"ok":true})");
        QVERIFY(kv::test::awaitTask(api()->deleteAccount())->ok());
        QVERIFY(!m_server->requests().at(0).headers.contains("authorization"));
    }

    void getUserEmailEncodesTheIdAndHidesFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("email"); // null: none
        QTest::newRow("found") << 200 << QByteArray(R"({"email":"lan@example.vn"})") << QStringLiteral("lan@example.vn");
        QTest::newRow("null") << 200 << QByteArray(R"({"email":null})") << QString();
        QTest::newRow("not an object") << 200 << QByteArray(R"(["lan@example.vn"])") << QString();
        QTest::newRow("failure status") << 403 << QByteArray(R"({"email":"x@y.vn"})") << QString();
    }
    void getUserEmailEncodesTheIdAndHidesFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, email);
        m_reply = CannedHttpServer::json(status, body);
        const auto r = kv::test::awaitTask(api()->getUserEmail(QStringLiteral("a&b=c+d é")));
        QVERIFY(r.has_value());
        QCOMPARE(r->has_value(), !email.isNull());
        if (!email.isNull())
            QCOMPARE(**r, email);
        const CannedHttpServer::Request &req = m_server->requests().at(0);
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.target, QByteArray("/api/admin/get-user-email?userId=a%26b%3Dc%2Bd%20%C3%A9"));
    }

    // The default token comes from the backend client's session; an expired one whose refresh
    // fails still goes out with the old token.
    void expiredSessionWithFailedRefreshUsesOldToken()
    {
        const qint64 expired = m_clock->nowMs() / 1000 - 10;
        kv::test::MemorySessionStore store;
        store.kept = QString::fromUtf8(QJsonDocument(QJsonObject{
            {QStringLiteral("access_token"), QStringLiteral("acc-old")},
            {QStringLiteral("token_type"), QStringLiteral("bearer")},
            {QStringLiteral("expires_in"), 3600},
            {QStringLiteral("expires_at"), expired},
            {QStringLiteral("refresh_token"), QStringLiteral("ref-old")},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u-1")}}}}).toJson());
        auto ctx = std::make_shared<supabase::ServiceContext>();
        ctx->baseUrl = m_server->baseUrl();
        ctx->anonKey = QStringLiteral("anon");
        ctx->http = std::make_shared<supabase::PlainHttpClient>();
        supabase::AuthClient auth(ctx, &store, /*autoRefresh=*/false);
        QVERIFY(kv::test::awaitTask(auth.initialize())->ok());
        QCOMPARE(auth.accessToken(), QStringLiteral("acc-old"));

        m_server->setHandler([](const CannedHttpServer::Request &r) {
            if (r.target.startsWith("/auth/v1/token"))
                return CannedHttpServer::json(503, R"({"message":"unavailable"})");
            return CannedHttpServer::json(200, R"({"ok":true})");
        });
        api()->setAccessTokenGetter([&auth] { return ApiService::accessTokenOf(&auth); });
        const auto r = kv::test::awaitTask(api()->deleteAccount());
        api()->setAccessTokenGetter({});
        QVERIFY(r && r->ok());
        QList<QByteArray> targets;
        for (const auto &req : m_server->requests())
            targets << req.target;
        QCOMPARE(targets.size(), 2);
        QVERIFY(targets.at(0).startsWith("/auth/v1/token?grant_type=refresh_token"));
        QCOMPARE(targets.at(1), QByteArray("/api/account/delete"));
        QCOMPARE(m_server->requests().at(1).headers.value("authorization"), QByteArray("Bearer acc-old"));
    }
};

QTEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"
