// GoTrue client: PKCE, session records, sign-in, restore, refresh rules and sign-out.
#include "await_task.h"
#include "canned_http_server.h"
#include "supabase/gotrue.h"
#include "supabase/pkce.h"
#include "supabase/session_store.h"
#include "test_env.h"
#include "utils/clock.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace kv;
using namespace kv::supabase;
using kv::test::CannedHttpServer;

namespace {

class MemoryStore final : public SessionStore
{
public:
    QString kept;
    QStringList calls;
    void initialize() override { calls << QStringLiteral("initialize"); }
    bool hasAccessToken() const override { return !kept.isEmpty(); }
    QString accessToken() const override { return kept; }
    void persistSession(const QString &json) override
    {
        calls << QStringLiteral("persist");
        kept = json;
    }
    void removePersistedSession() override
    {
        calls << QStringLiteral("remove");
        kept.clear();
    }
};

QByteArray sessionJson(const QString &access, const QString &refresh, qint64 expiresAt)
{
    QJsonObject o{{QStringLiteral("access_token"), access},
                  {QStringLiteral("token_type"), QStringLiteral("bearer")},
                  {QStringLiteral("expires_in"), 3600},
                  {QStringLiteral("refresh_token"), refresh},
                  {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u-1")},
                                                       {QStringLiteral("email"), QStringLiteral("an@example.vn")}}}};
    if (expiresAt > 0)
        o.insert(QStringLiteral("expires_at"), expiresAt);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject bodyOf(const CannedHttpServer::Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

} // namespace

class TestAuthClient : public QObject
{
    Q_OBJECT

private:
    FakeClock *m_clock = nullptr;
    CannedHttpServer *m_server = nullptr;
    MemoryStore m_store;
    std::shared_ptr<ServiceContext> m_ctx;
    // Answer of the token endpoint by grant type; status 0 = leave unanswered.
    QHash<QByteArray, CannedHttpServer::Reply> m_tokenReplies;
    CannedHttpServer::Reply m_logoutReply{204, {}, {}};

    qint64 nowSecs() const { return m_clock->nowMs() / 1000; }

    QList<CannedHttpServer::Request> requestsTo(const QByteArray &prefix) const
    {
        QList<CannedHttpServer::Request> out;
        for (const auto &r : m_server->requests())
            if (r.target.startsWith(prefix))
                out << r;
        return out;
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }

    void init()
    {
        m_clock = new FakeClock();
        setClock(m_clock);
        m_server = new CannedHttpServer;
        QVERIFY(m_server->listen());
        m_store = MemoryStore();
        m_tokenReplies.clear();
        m_logoutReply = CannedHttpServer::Reply{204, {}, {}};
        m_server->setHandler([this](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            if (r.target.startsWith("/auth/v1/token?grant_type=")) {
                const QByteArray grant = r.target.mid(QByteArray("/auth/v1/token?grant_type=").size());
                const auto reply = m_tokenReplies.value(grant, CannedHttpServer::json(400, "{}"));
                if (reply.status == 0)
                    return std::nullopt;
                return reply;
            }
            if (r.target.startsWith("/auth/v1/logout"))
                return m_logoutReply;
            if (r.target == "/auth/v1/user" && r.headers.value("authorization") == "Bearer acc") {
                QJsonObject user{{QStringLiteral("id"), QStringLiteral("u-1")}};
                if (r.method == "PUT")
                    user.insert(QStringLiteral("user_metadata"), bodyOf(r).value(QStringLiteral("data")));
                return CannedHttpServer::json(200, QJsonDocument(user).toJson(QJsonDocument::Compact));
            }
            return CannedHttpServer::json(404, "{}");
        });
        m_ctx = std::make_shared<ServiceContext>();
        m_ctx->baseUrl = m_server->baseUrl();
        m_ctx->anonKey = QStringLiteral("anon-key");
        m_ctx->http = std::make_shared<PlainHttpClient>();
    }

    void cleanup()
    {
        delete m_server;
        delete m_clock;
    }

    void pkceChallengeOfRfc7636Example()
    {
        QCOMPARE(codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
        QCOMPARE(codeChallengeMethod(), QStringLiteral("s256"));
        const QString v = generateCodeVerifier();
        QVERIFY(v.size() >= 56 && v.size() <= 128);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9._~-]+$")).match(v).hasMatch());
        QVERIFY(generateCodeVerifier() != v);
    }

    void sessionRoundTripsAndRejectsUnusableText()
    {
        QJsonObject json = QJsonDocument::fromJson(sessionJson(QStringLiteral("a"), QStringLiteral("r"), 1741161600)).object();
        json.insert(QStringLiteral("provider_token"), QStringLiteral("p"));
        const Session s = Session::fromJson(json);
        QCOMPARE(s.toJson(), json);
        QCOMPARE(s.userId(), QStringLiteral("u-1"));
        QVERIFY(Session::fromText(QString::fromUtf8(QJsonDocument(json).toJson())).has_value());

        QJsonObject numericUser = json;
        numericUser.insert(QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 42}});
        QVERIFY(!Session::fromText(QString::fromUtf8(QJsonDocument(numericUser).toJson())).has_value());
        QVERIFY(!Session::fromText(QStringLiteral("{}")).has_value());
        QVERIFY(!Session::fromText(QStringLiteral("not json")).has_value());
        // Without expires_at the expiry is computed from expires_in.
        json.remove(QStringLiteral("expires_at"));
        QCOMPARE(Session::fromJson(json, 1000).expiresAt, 1000 + 3600);
    }

    void signInWithPasswordPersistsAndEmits()
    {
        m_tokenReplies.insert("password", CannedHttpServer::json(200, sessionJson(QStringLiteral("acc-1"), QStringLiteral("ref-1"), 0)));
        AuthClient auth(m_ctx, &m_store);
        QSignalSpy spy(&auth, &AuthClient::authStateChanged);
        const auto r = kv::test::awaitTask(auth.signInWithPassword(QStringLiteral("an@example.vn"), QStringLiteral("pw&=1")));
        QVERIFY(r && r->ok());
        QCOMPARE(r->value().expiresAt, nowSecs() + 3600);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<AuthEvent>(), AuthEvent::SignedIn);
        QCOMPARE(auth.accessToken(), QStringLiteral("acc-1"));
        QCOMPARE(Session::fromText(m_store.kept)->refreshToken, QStringLiteral("ref-1"));

        const auto req = m_server->requests().value(0);
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.headers.value("apikey"), QByteArray("anon-key"));
        QCOMPARE(req.headers.value("authorization"), QByteArray("Bearer anon-key"));
        QCOMPARE(bodyOf(req).value(QStringLiteral("password")).toString(), QStringLiteral("pw&=1"));
    }

    void gotrueErrorsAreMapped_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("current shape") << 400
                                       << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
                                       << int(Error::Kind::Backend) << QStringLiteral("invalid_credentials")
                                       << QStringLiteral("Invalid login credentials");
        QTest::newRow("OAuth shape") << 400
                                     << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid login credentials"})")
                                     << int(Error::Kind::Backend) << QStringLiteral("invalid_grant")
                                     << QStringLiteral("Invalid login credentials");
        QTest::newRow("proxy page") << 503 << QByteArray("<html/>") << int(Error::Kind::Http) << QString()
                                    << QStringLiteral("HTTP 503");
    }
    void gotrueErrorsAreMapped()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        m_tokenReplies.insert("password", CannedHttpServer::json(status, body));
        AuthClient auth(m_ctx, &m_store);
        QSignalSpy spy(&auth, &AuthClient::authStateChanged);
        const auto r = kv::test::awaitTask(auth.signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("x")));
        QVERIFY(r && !r->ok());
        QCOMPARE(int(r->error().kind), kind);
        QCOMPARE(r->error().code, code);
        QCOMPARE(r->error().message, message);
        QCOMPARE(r->error().httpStatus, status);
        QCOMPARE(spy.size(), 0);
        QVERIFY(!m_store.calls.contains(QStringLiteral("persist")));
    }

    void restoredSessionIsRefreshedBeforeExpiry()
    {
        const qint64 expiresAt = nowSecs() + 3600;
        m_store.kept = QString::fromUtf8(sessionJson(QStringLiteral("acc-old"), QStringLiteral("ref-old"), expiresAt));
        m_tokenReplies.insert("refresh_token", CannedHttpServer::json(200, sessionJson(QStringLiteral("acc-new"), QStringLiteral("ref-new"), expiresAt + 3600)));
        AuthClient auth(m_ctx, &m_store);
        QSignalSpy spy(&auth, &AuthClient::authStateChanged);
        QVERIFY(kv::test::awaitTask(auth.initialize())->ok());
        QCOMPARE(m_store.calls, QStringList({QStringLiteral("initialize"), QStringLiteral("persist")}));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<AuthEvent>(), AuthEvent::InitialSession);
        QCOMPARE(auth.accessToken(), QStringLiteral("acc-old"));

        m_clock->advance((3600 - AuthClient::kRefreshMarginSecs) * 1000 - 1);
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), 0);
        m_clock->advance(1);
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy[1][0].value<AuthEvent>(), AuthEvent::TokenRefreshed);
        QCOMPARE(auth.accessToken(), QStringLiteral("acc-new"));
        QCOMPARE(bodyOf(m_server->requests().value(0)).value(QStringLiteral("refresh_token")).toString(), QStringLiteral("ref-old"));
        QCOMPARE(Session::fromText(m_store.kept)->accessToken, QStringLiteral("acc-new"));
    }

    void expiredSessionRefreshesInBackground()
    {
        m_store.kept = QString::fromUtf8(sessionJson(QStringLiteral("acc-old"), QStringLiteral("ref-old"), nowSecs() - 10));
        m_tokenReplies.insert("refresh_token", CannedHttpServer::Reply{0, {}, {}}); // hangs
        AuthClient auth(m_ctx, &m_store);
        QSignalSpy spy(&auth, &AuthClient::authStateChanged);
        auto init = auth.initialize();
        QVERIFY(init.isReady()); // not waiting for the refresh
        QCOMPARE(spy.size(), 1);
        QTRY_COMPARE(requestsTo("/auth/v1/token?grant_type=refresh_token").size(), 1);
    }

    void nothingKeptGivesEmptyInitialSession()
    {
        AuthClient auth(m_ctx, &m_store);
        QSignalSpy spy(&auth, &AuthClient::authStateChanged);
        QVERIFY(kv::test::awaitTask(auth.initialize())->ok());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<AuthEvent>(), AuthEvent::InitialSession);
        QVERIFY(!auth.currentSession());
        QCOMPARE(m_store.calls, QStringList({QStringLiteral("initialize")}));
    }

    void refusedRefreshTokenSignsOutLocally()
    {
        m_store.kept = QString::fromUtf8(sessionJson(QStringLiteral("acc"), QStringLiteral("ref"), nowSecs() + 3600));
        m_tokenReplies.insert("refresh_token", CannedHttpServer::json(400, R"({"code":400,"error_code":"refresh_token_not_found","msg":"Invalid Refresh Token: Refresh Token Not Found"})"));
        AuthClient auth(m_ctx, &m_store);
        QVERIFY(kv::test::awaitTask(auth.initialize())->ok());
        QSignalSpy spy(&auth, &AuthClient::authStateChanged);
        const auto r = kv::test::awaitTask(auth.refreshSession());
        QVERIFY(r && !r->ok());
        QCOMPARE(r->error().code, QStringLiteral("refresh_token_not_found"));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<AuthEvent>(), AuthEvent::SignedOut);
        QVERIFY(!auth.currentSession());
        QCOMPARE(m_store.calls.last(), QStringLiteral("remove"));
        QVERIFY(m_store.kept.isEmpty());
    }

    void transientRefreshFailureKeepsSessionAndRetries()
    {
        m_store.kept = QString::fromUtf8(sessionJson(QStringLiteral("acc"), QStringLiteral("ref"), nowSecs() + 30));
        m_tokenReplies.insert("refresh_token", CannedHttpServer::json(503, "<html/>"));
        AuthClient auth(m_ctx, &m_store);
        QSignalSpy spy(&auth, &AuthClient::authStateChanged);
        QVERIFY(kv::test::awaitTask(auth.initialize())->ok());
        QTRY_COMPARE(requestsTo("/auth/v1/token").size(), 1);
        QTest::qWait(50);
        QCOMPARE(auth.accessToken(), QStringLiteral("acc"));
        QCOMPARE(spy.size(), 1);

        m_tokenReplies.insert("refresh_token", CannedHttpServer::json(200, sessionJson(QStringLiteral("acc-2"), QStringLiteral("ref-2"), nowSecs() + 3600)));
        QVERIFY(m_clock->msUntilNext() > 0);
        m_clock->advance(m_clock->msUntilNext());
        QTRY_COMPARE(auth.accessToken(), QStringLiteral("acc-2"));
        QCOMPARE(spy.last()[0].value<AuthEvent>(), AuthEvent::TokenRefreshed);
    }

    void concurrentRefreshesShareOneRequest()
    {
        m_store.kept = QString::fromUtf8(sessionJson(QStringLiteral("acc"), QStringLiteral("ref"), nowSecs() + 3600));
        m_tokenReplies.insert("refresh_token", CannedHttpServer::json(200, sessionJson(QStringLiteral("acc-2"), QStringLiteral("ref-2"), nowSecs() + 7200)));
        AuthClient auth(m_ctx, &m_store);
        QVERIFY(kv::test::awaitTask(auth.initialize())->ok());
        auto first = auth.refreshSession();
        const auto second = kv::test::awaitTask(auth.refreshSession());
        const auto firstResult = kv::test::awaitTask(std::move(first));
        QVERIFY(second && second->ok() && firstResult && firstResult->ok());
        QCOMPARE(second->value().accessToken, QStringLiteral("acc-2"));
        QCOMPARE(requestsTo("/auth/v1/token").size(), 1);
    }

    void signOutClearsLocallyEvenWhenServerFails()
    {
        m_tokenReplies.insert("password", CannedHttpServer::json(200, sessionJson(QStringLiteral("acc"), QStringLiteral("ref"), 0)));
        m_logoutReply = CannedHttpServer::json(500, R"({"code":500,"msg":"boom"})");
        AuthClient auth(m_ctx, &m_store);
        QVERIFY(kv::test::awaitTask(auth.signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("x")))->ok());
        QSignalSpy spy(&auth, &AuthClient::authStateChanged);
        const auto r = kv::test::awaitTask(auth.signOut());
        QVERIFY(r && !r->ok());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<AuthEvent>(), AuthEvent::SignedOut);
        QVERIFY(!auth.currentSession());
        QVERIFY(m_store.kept.isEmpty());
        const auto logout = requestsTo("/auth/v1/logout");
        QCOMPARE(logout.size(), 1);
        QCOMPARE(logout[0].target, QByteArray("/auth/v1/logout?scope=global"));
        QCOMPARE(logout[0].headers.value("authorization"), QByteArray("Bearer acc"));
        // No refresh is left scheduled for the removed session.
        QCOMPARE(m_clock->pendingCount(), 0);
    }

    void updateUserEmitsAndPersists()
    {
        m_tokenReplies.insert("password", CannedHttpServer::json(200, sessionJson(QStringLiteral("acc"), QStringLiteral("ref"), 0)));
        AuthClient auth(m_ctx, &m_store);
        QVERIFY(kv::test::awaitTask(auth.signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("x")))->ok());
        QSignalSpy spy(&auth, &AuthClient::authStateChanged);
        const QJsonObject data{{QStringLiteral("display_name"), QStringLiteral("Bình")}};
        const auto r = kv::test::awaitTask(auth.updateUser(QJsonObject{{QStringLiteral("data"), data}}));
        QVERIFY(r && r->ok());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<AuthEvent>(), AuthEvent::UserUpdated);
        QCOMPARE(Session::fromText(m_store.kept)->user.value(QStringLiteral("user_metadata")).toObject(), data);
        const auto user = kv::test::awaitTask(auth.getUser());
        QVERIFY(user && user->ok());
        QCOMPARE(user->value().value(QStringLiteral("id")).toString(), QStringLiteral("u-1"));
    }

    void codeExchangeSendsTheKeptVerifier()
    {
        m_tokenReplies.insert("pkce", CannedHttpServer::json(200, sessionJson(QStringLiteral("acc"), QStringLiteral("ref"), 0)));
        AuthClient auth(m_ctx, &m_store);
        const QString challenge = auth.startCodeFlow();
        const auto r = kv::test::awaitTask(auth.exchangeCodeForSession(QStringLiteral("code-1")));
        QVERIFY(r && r->ok());
        const QJsonObject body = bodyOf(m_server->requests().value(0));
        QCOMPARE(body.value(QStringLiteral("auth_code")).toString(), QStringLiteral("code-1"));
        QCOMPARE(codeChallenge(body.value(QStringLiteral("code_verifier")).toString()), challenge);
        // The verifier is single-use.
        const auto again = kv::test::awaitTask(auth.exchangeCodeForSession(QStringLiteral("code-2")));
        QVERIFY(again && !again->ok());
    }
};

QTEST_GUILESS_MAIN(TestAuthClient)
#include "tst_auth_client.moc"
