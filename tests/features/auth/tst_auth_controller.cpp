// The authentication controller against the local backend stand-in and, for answers the stand-in never
// gives, a canned loopback server; saved accounts in the real secret store.
#include "canned_http_server.h"
#include "devbackend_process.h"
#include "identity_fixture.h"
#include "test_env.h"

#include "features/auth/providers/saved_accounts_notifier.h"
#include "config/deployment.h"
#include "providers/current_user.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>

namespace tst_auth_controller {

using namespace kv;
using namespace Qt::Literals::StringLiterals;
using kv::test::CannedHttpServer;

namespace {

const QString kAnId = QStringLiteral("a0000000-0000-4000-8000-000000000001");
const QString kBinhId = QStringLiteral("a0000000-0000-4000-8000-000000000002");
const QString kCuongId = QStringLiteral("a0000000-0000-4000-8000-000000000003");
const QString kDemoPassword = QStringLiteral("kestrovane-demo");

const QString kMsgNetwork = QStringLiteral("Không thể kết nối máy chủ. Thử lại.");
const QString kMsgUnknownUser = QStringLiteral("Tên đăng nhập hoặc mật khẩu không đúng");
const QString kMsgBadCredentials = QStringLiteral("Tên đăng nhập/email hoặc mật khẩu không đúng");
const QString kMsgLocked = QStringLiteral("Tài khoản đã bị khoá. Liên hệ quản trị viên để được mở lại.");
const QString kMsgPattern = QStringLiteral(
    "Tên đăng nhập 3–30 ký tự, chỉ gồm chữ, số và dấu . _ - (không dấu cách, không ký tự đặc biệt)");
const QString kMsgTaken = QStringLiteral("Tên đăng nhập này đã có người dùng");

const QByteArray kCannedSession =
    R"({"access_token":"at-1","token_type":"bearer","expires_in":3600,"refresh_token":"rt-1","user":{"id":"u-1"}})";

QJsonObject bodyOf(const CannedHttpServer::Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

const CannedHttpServer::Request *findRequest(const CannedHttpServer &server, const QByteArray &method,
                                             const QByteArray &targetStart)
{
    for (const auto &r : server.requests())
        if (r.method == method && r.target.startsWith(targetStart))
            return &r;
    return nullptr;
}

// A port on which nothing listens.
QUrl deadUrl()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

} // namespace

class TestAuthController : public QObject
{
    Q_OBJECT

private:
    kv::test::DevBackendProcess m_backend;
    kv::test::IdentityFixture m_fx;
    CannedHttpServer *m_canned = nullptr;

    // Canned answers by route; a route without an answer gets 404.
    std::optional<CannedHttpServer::Reply> m_rpcReply;
    std::optional<CannedHttpServer::Reply> m_tokenReply;
    std::optional<CannedHttpServer::Reply> m_patchReply;

    bool connectCanned()
    {
        m_canned = new CannedHttpServer(this);
        m_canned->setHandler([this](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            const auto orMissing = [](const std::optional<CannedHttpServer::Reply> &reply) {
                return reply.value_or(CannedHttpServer::json(404, R"({"message":"not canned"})"));
            };
            if (r.target.startsWith("/rest/v1/rpc/email_for_username"))
                return orMissing(m_rpcReply);
            if (r.target.startsWith("/auth/v1/token"))
                return orMissing(m_tokenReply);
            if (r.target.startsWith("/rest/v1/profiles") && r.method == "GET")
                return CannedHttpServer::json(200, R"({"id":"u-1","display_name":"An","username":"an"})");
            if (r.target.startsWith("/rest/v1/profiles") && r.method == "PATCH")
                return orMissing(m_patchReply);
            return CannedHttpServer::json(204, {});
        });
        return m_canned->listen() && m_fx.connect(m_canned->baseUrl(), QStringLiteral("anon"));
    }

    AuthController *signedInOnBackend(const QString &identifier, bool remember)
    {
        AuthController *c = m_fx.controller();
        const auto message = kv::test::awaitTask(c->signIn(identifier, kDemoPassword, remember));
        if (!message || *message || !kv::test::waitSettled(c, true) || !c->hasProfile())
            return nullptr;
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        // A folder and keyring entry of this binary only: other tests run in parallel.
        QCoreApplication::setApplicationName(QStringLiteral("kestrovane-tst-auth-controller"));
        kv::test::IdentityFixture::initProcess(QStringLiteral("auth-controller"));
        QVERIFY(m_backend.start());
    }

    void init()
    {
        QVERIFY(m_backend.resetData());
        QVERIFY(kv::test::IdentityFixture::clearSavedAccounts());
        m_rpcReply.reset();
        m_tokenReply.reset();
        m_patchReply.reset();
    }

    void cleanup()
    {
        m_fx.tearDown();
        delete m_canned;
        m_canned = nullptr;
        FileSessionStorage::instance().removePersistedSession();
    }

    // ---- sign-in answers ----

    void signInAnswers_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("rpcStatus"); // 0: the procedure must not be called
        QTest::addColumn<QByteArray>("rpcBody");
        QTest::addColumn<int>("tokenStatus"); // 0: the auth service must not be called
        QTest::addColumn<QByteArray>("tokenBody");
        QTest::addColumn<QString>("sentUsername");
        QTest::addColumn<QString>("sentEmail");
        QTest::addColumn<QString>("expected"); // "" for success

        const QByteArray invalid = R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})";
        QTest::newRow("user name trimmed, answer trimmed")
            << u"  an.nguyen \t"_s << 200 << QByteArray(R"("  an@x.local ")") << 400 << invalid << u"an.nguyen"_s
            << u"an@x.local"_s << kMsgBadCredentials;
        QTest::newRow("null answer") << u"ghost"_s << 200 << QByteArray("null") << 0 << QByteArray() << u"ghost"_s << u""_s
                                     << kMsgUnknownUser;
        QTest::newRow("blank answer") << u"ghost"_s << 200 << QByteArray(R"("   ")") << 0 << QByteArray() << u"ghost"_s << u""_s
                                      << kMsgUnknownUser;
        QTest::newRow("procedure fails") << u"an.nguyen"_s << 500 << QByteArray(R"({"code":"XX000","message":"boom"})")
                                         << 0 << QByteArray() << u"an.nguyen"_s << u""_s << kMsgNetwork;
        QTest::newRow("at sign skips the procedure, banned in any case")
            << u" An@X.local "_s << 0 << QByteArray() << 400
            << QByteArray(R"({"error_code":"user_banned","msg":"User is BANNED"})") << u""_s << u"An@X.local"_s << kMsgLocked;
        QTest::newRow("e-mail not confirmed")
            << u"an@x.local"_s << 0 << QByteArray() << 400
            << QByteArray(R"({"error_code":"email_not_confirmed","msg":"Email not confirmed"})") << u""_s
            << u"an@x.local"_s << QStringLiteral("Email chưa được xác nhận");
        QTest::newRow("other message unchanged")
            << u"an@x.local"_s << 0 << QByteArray() << 422
            << QByteArray(R"({"error_code":"signup_disabled","msg":"Signups not allowed for this instance"})") << u""_s
            << u"an@x.local"_s << QStringLiteral("Signups not allowed for this instance");
        QTest::newRow("success") << u"an@x.local"_s << 0 << QByteArray() << 200 << kCannedSession << u""_s << u"an@x.local"_s
                                 << u""_s;
    }
    void signInAnswers()
    {
        QFETCH(QString, identifier);
        QFETCH(int, rpcStatus);
        QFETCH(QByteArray, rpcBody);
        QFETCH(int, tokenStatus);
        QFETCH(QByteArray, tokenBody);
        QFETCH(QString, sentUsername);
        QFETCH(QString, sentEmail);
        QFETCH(QString, expected);
        QVERIFY(connectCanned());
        if (rpcStatus)
            m_rpcReply = CannedHttpServer::json(rpcStatus, rpcBody);
        if (tokenStatus)
            m_tokenReply = CannedHttpServer::json(tokenStatus, tokenBody);

        const QString password = QStringLiteral(" pass word ");
        const auto message = kv::test::awaitTask(m_fx.controller()->signIn(identifier, password, true));
        QVERIFY(message);
        QCOMPARE(message->value_or(QString()), expected);
        QCOMPARE(message->has_value(), !expected.isEmpty());

        const auto *rpc = findRequest(*m_canned, "POST", "/rest/v1/rpc/email_for_username");
        QCOMPARE(rpc != nullptr, !sentUsername.isEmpty());
        if (rpc)
            QCOMPARE(bodyOf(*rpc).value(u"p_username").toString(), sentUsername);
        const auto *token = findRequest(*m_canned, "POST", "/auth/v1/token?grant_type=password");
        QCOMPARE(token != nullptr, !sentEmail.isEmpty());
        if (token) {
            QCOMPARE(bodyOf(*token).value(u"email").toString(), sentEmail);
            QCOMPARE(bodyOf(*token).value(u"password").toString(), password); // never trimmed
        }
        if (!expected.isEmpty()) {
            QVERIFY(!m_fx.controller()->hasSession());
            QVERIFY(kv::test::IdentityFixture::savedAccounts().isEmpty());
        }
    }

    void signInWithoutConnectionAnswersNetworkMessage_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("user name") << u"an.nguyen"_s;
        QTest::newRow("e-mail") << u"an.nguyen@kestrovane.local"_s;
    }
    void signInWithoutConnectionAnswersNetworkMessage()
    {
        QFETCH(QString, identifier);
        QVERIFY(m_fx.connect(deadUrl(), QStringLiteral("anon")));
        const auto message = kv::test::awaitTask(m_fx.controller()->signIn(identifier, kDemoPassword, true));
        QVERIFY(message && *message);
        QCOMPARE(**message, kMsgNetwork);
    }

    void signInByUserNameOrEmailLoadsProfileAndRemembers_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("savedIdentifier");
        QTest::newRow("user name") << u" an.nguyen "_s << u"an.nguyen"_s;
        QTest::newRow("e-mail") << u"an.nguyen@kestrovane.local  "_s << u"an.nguyen@kestrovane.local"_s;
    }
    void signInByUserNameOrEmailLoadsProfileAndRemembers()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, savedIdentifier);
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
        AuthController *c = m_fx.controller();
        QVERIFY(!c->isLoading() && !c->hasSession());
        SavedAccountsNotifier *saved = m_fx.container->read(savedAccountsProvider).get();
        QTRY_VERIFY(saved->isLoaded());
        QCOMPARE(saved->count(), 0);

        QVERIFY(signedInOnBackend(identifier, true));
        QCOMPARE(c->userId(), kAnId);
        QCOMPARE(c->state().profile()->displayName(), QStringLiteral("Nguyễn Văn An"));
        QCOMPARE(*m_fx.container->read(currentUserIdProvider), kAnId);
        QCOMPARE((*m_fx.container->read(currentProfileProvider))->id(), kAnId);
        QVERIFY(QFile::exists(m_fx.store->sessionFilePath()));

        QTRY_COMPARE(saved->count(), 1);
        const SavedAccount account = saved->accounts().first();
        QCOMPARE(account.userId(), kAnId);
        QCOMPARE(account.identifier(), savedIdentifier);
        QCOMPARE(account.password(), std::optional<QString>(kDemoPassword));
        QCOMPARE(account.displayName(), QStringLiteral("Nguyễn Văn An"));
    }

    void refusedSignInSavesNothing_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("locked account") << u"vinh.phan"_s << kDemoPassword << kMsgLocked;
        QTest::newRow("wrong password") << u"an.nguyen"_s << u"not-the-password"_s << kMsgBadCredentials;
        QTest::newRow("unknown user name") << u"nobody.here"_s << kDemoPassword << kMsgUnknownUser;
    }
    void refusedSignInSavesNothing()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
        AuthController *c = m_fx.controller();
        const auto message = kv::test::awaitTask(c->signIn(identifier, password, true));
        QVERIFY(message && *message);
        QCOMPARE(**message, expected);
        QVERIFY(!c->hasSession() && !c->isLoading());
        QTest::qWait(100); // nothing late either
        QVERIFY(kv::test::IdentityFixture::savedAccounts().isEmpty());
    }

    void submitWhileSigningInStartsNothing()
    {
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
        AuthController *c = m_fx.controller();
        QSignalSpy finished(c, &AuthController::signInFinished);
        QVERIFY(c->submitSignIn(QStringLiteral("an.nguyen"), QStringLiteral("wrong"), false));
        QVERIFY(c->isSigningIn());
        QVERIFY(!c->submitSignIn(QStringLiteral("an.nguyen"), kDemoPassword, false));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toString(), kMsgBadCredentials);
        QCOMPARE(c->errorText(), kMsgBadCredentials);
        QVERIFY(!c->isSigningIn());
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_fx.requests("POST /auth/v1/token"), 1);
        QVERIFY(!c->hasSession());
    }

    void tokenRefreshKeepsProfileAndWatchers()
    {
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
        AuthController *c = signedInOnBackend(QStringLiteral("an.nguyen"), false);
        QVERIFY(c);
        int userIdChanges = 0, profileChanges = 0;
        auto subUser = m_fx.container->listen<QString>(currentUserIdProvider, [&](const std::shared_ptr<QString> &) { ++userIdChanges; });
        auto subProfile = m_fx.container->listen<std::optional<Profile>>(currentProfileProvider, [&](const std::shared_ptr<std::optional<Profile>> &) { ++profileChanges; });
        const qint64 profileReads = m_fx.requests("GET /rest/v1/profiles");
        const QString oldToken = c->state().session()->accessToken;
        QSignalSpy changed(c, &AuthController::stateChanged);

        const auto refreshed = kv::test::awaitTask(m_fx.client->auth()->refreshSession());
        QVERIFY(refreshed && refreshed->ok());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(c->state().session()->refreshToken, refreshed->value().refreshToken);
        QVERIFY(c->state().session()->accessToken != oldToken || c->state().session()->refreshToken != QString());
        QVERIFY(!c->isLoading());
        QVERIFY(c->hasProfile());
        QTest::qWait(100);
        QCOMPARE(m_fx.requests("GET /rest/v1/profiles"), profileReads);
        QCOMPARE(userIdChanges, 0);
        QCOMPARE(profileChanges, 0);
    }

    // ---- automatic re-login ----

    void autoReloginWithDamagedSessionFile_data()
    {
        QTest::addColumn<bool>("newestHasPassword");
        QTest::addColumn<bool>("olderHasPassword");
        QTest::addColumn<QString>("expectedUser"); // "" when the login page should show
        QTest::newRow("newest without password, older with") << false << true << kBinhId;
        QTest::newRow("newest with password") << true << true << kCuongId;
        QTest::newRow("none with a password") << false << false << u""_s;
    }
    void autoReloginWithDamagedSessionFile()
    {
        QFETCH(bool, newestHasPassword);
        QFETCH(bool, olderHasPassword);
        QFETCH(QString, expectedUser);
        const auto pw = [](bool has) { return has ? std::optional<QString>(kDemoPassword) : std::nullopt; };
        const QDateTime base(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC);
        // Oldest (with a password) an.nguyen, then binh.tran, newest cuong.le.
        QVERIFY(kv::test::awaitTask(SavedAccountsService::save(
                    SavedAccount(kAnId, QStringLiteral("an.nguyen"), kDemoPassword, {}, {}, base)))->ok());
        QVERIFY(kv::test::awaitTask(SavedAccountsService::save(SavedAccount(
                    kBinhId, QStringLiteral("binh.tran@kestrovane.local"), pw(olderHasPassword), {}, {}, base.addSecs(60))))->ok());
        QVERIFY(kv::test::awaitTask(SavedAccountsService::save(SavedAccount(
                    kCuongId, QStringLiteral("cuong.le"), pw(newestHasPassword), {}, {}, base.addSecs(120))))->ok());
        if (expectedUser.isEmpty()) // then no account may keep a password
            QVERIFY(kv::test::awaitTask(SavedAccountsService::clearPassword(kAnId))->ok());

        // The process's session file exists but holds no usable session.
        FileSessionStorage &files = FileSessionStorage::instance();
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(QDir().mkpath(dir));
        QFile damaged(QDir(dir).filePath(QStringLiteral("session.json")));
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("{\"access_token\": 12");
        damaged.close();
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey(), &files));
        QVERIFY(sessionRestoreFailed());

        AuthController *c = m_fx.controller();
        QVERIFY(c->isLoading()); // the splash stays from the start ...
        bool shownLoginWhileWorking = false;
        connect(c, &AuthController::stateChanged, this, [&] {
            if (!c->isLoading() && !c->hasSession() && !expectedUser.isEmpty())
                shownLoginWhileWorking = true;
        });
        QVERIFY(kv::test::waitSettled(c, !expectedUser.isEmpty()));
        QVERIFY(!shownLoginWhileWorking); // ... until the re-login has ended
        QCOMPARE(c->userId(), expectedUser);
        if (!expectedUser.isEmpty())
            QCOMPARE(c->state().profile()->id(), expectedUser);
        QCOMPARE(m_fx.requests("POST /auth/v1/token"), expectedUser.isEmpty() ? 0 : 1);
    }

    // ---- sign-out ----

    void signOutWithBackendStoppedStillSignsOut()
    {
        kv::test::DevBackendProcess backend; // its own: this test stops it
        QVERIFY(backend.start());
        QVERIFY(m_fx.connect(backend.baseUrl(), backend.anonKey()));
        AuthController *c = m_fx.controller();
        const auto message = kv::test::awaitTask(c->signIn(QStringLiteral("an.nguyen"), kDemoPassword, false));
        QVERIFY(message && !*message);
        QVERIFY(kv::test::waitSettled(c, true));
        QVERIFY(QFile::exists(m_fx.store->sessionFilePath()));
        QSignalSpy userIds(c, &AuthController::stateChanged);

        backend.stop();
        QVERIFY(kv::test::awaitDone(c->signOut()));
        QVERIFY(!c->hasSession());
        QVERIFY(!c->isLoading());
        QVERIFY(!c->hasProfile());
        QVERIFY(!m_fx.client->auth()->currentSession());
        QVERIFY(!QFile::exists(m_fx.store->sessionFilePath()));
        QCOMPARE(*m_fx.container->read(currentUserIdProvider), QString());
        QCOMPARE(m_fx.logLinesStartingWith(QStringLiteral("PushService: unregisterToken (xoá DB) lỗi: ")), 1);
    }

    // Deleting the own account: only when the web API confirms are the saved account and the session
    // gone; a failing web API leaves both as they were.
    void deleteAccount_data()
    {
        QTest::addColumn<bool>("apiReachable");
        QTest::newRow("web API confirms") << true;
        QTest::newRow("web API unreachable") << false;
    }
    void deleteAccount()
    {
        QFETCH(bool, apiReachable);
        Deployment d = builtInDeployment();
        d.apiBaseUrl = apiReachable ? m_backend.baseUrl().toString() : deadUrl().toString();
        setDeploymentForTesting(d);
        // A new colleague with nothing written yet (an account with messages cannot be deleted).
        const QString adminToken = m_backend.signIn(QStringLiteral("an.nguyen"), kDemoPassword);
        const QJsonObject newcomer{{u"email"_s, u"moi.den@kestrovane.local"_s}, {u"password"_s, kDemoPassword},
                                   {u"display_name"_s, u"Người Mới"_s}};
        QCOMPARE(m_backend.request("POST", u"/api/admin/create-user"_s, QJsonDocument(newcomer).toJson(),
                                   {{"Authorization", "Bearer " + adminToken.toUtf8()}}),
                 200);
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
        AuthController *c = signedInOnBackend(u"moi.den@kestrovane.local"_s, true);
        QVERIFY(c);
        SavedAccountsNotifier *saved = m_fx.container->read(savedAccountsProvider).get();
        QTRY_COMPARE(saved->count(), 1);

        const auto message = kv::test::awaitTask(c->deleteAccount());
        setDeploymentForTesting(builtInDeployment());
        QVERIFY(message);
        if (apiReachable) {
            QCOMPARE(*message, std::nullopt);
            QVERIFY(!c->hasSession());
            QVERIFY(!QFile::exists(m_fx.store->sessionFilePath()));
            QCOMPARE(*m_fx.container->read(currentUserIdProvider), QString());
            QTRY_COMPARE(saved->count(), 0);
            QVERIFY(kv::test::IdentityFixture::savedAccounts().isEmpty());
        } else {
            QCOMPARE(*message, std::optional<QString>(QStringLiteral("Không thể xoá tài khoản. Vui lòng thử lại.")));
            QVERIFY(c->hasSession());
            QVERIFY(QFile::exists(m_fx.store->sessionFilePath()));
            QVERIFY(!m_fx.container->read(currentUserIdProvider)->isEmpty());
            QCOMPARE(saved->count(), 1);
            QCOMPARE(kv::test::IdentityFixture::savedAccounts().size(), 1);
        }
    }

    void signOutRemovesOnlyThisDevicesTokens()
    {
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
        AuthController *c = signedInOnBackend(QStringLiteral("an.nguyen"), false);
        QVERIFY(c);
        const QString token = m_backend.signIn(QStringLiteral("an.nguyen"), kDemoPassword);
        const QList<QPair<QByteArray, QByteArray>> headers{{"apikey", m_backend.anonKey().toUtf8()},
                                                          {"Authorization", "Bearer " + token.toUtf8()},
                                                          {"Content-Type", "application/json"}};
        const QByteArray rows = QJsonDocument(QJsonArray{
            QJsonObject{{u"user_id"_s, kAnId}, {u"token"_s, u"t-here"_s}, {u"device_name"_s, u"Unknown"_s}},
            QJsonObject{{u"user_id"_s, kAnId}, {u"token"_s, u"t-phone"_s}, {u"device_name"_s, u"Pixel 8"_s}}}).toJson();
        QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/device_tokens"), rows, headers) / 100, 2);

        QVERIFY(kv::test::awaitDone(c->signOut()));
        QVERIFY(!c->hasSession());
        QByteArray left;
        QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/device_tokens?select=token"), {}, headers, &left), 200);
        const QJsonArray remaining = QJsonDocument::fromJson(left).array();
        QVERIFY(!remaining.contains(QJsonObject{{u"token"_s, u"t-here"_s}}));
        QVERIFY(remaining.contains(QJsonObject{{u"token"_s, u"t-phone"_s}}));
        QCOMPARE(m_fx.logLinesStartingWith(QStringLiteral("PushService: ")), 0);
    }

    // ---- user name ----

    void setUsername_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // "" for success
        QTest::addColumn<bool>("reachesBackend");
        QTest::newRow("two characters") << u"ab"_s << kMsgPattern << false;
        QTest::newRow("space inside") << u"an nguyen"_s << kMsgPattern << false;
        QTest::newRow("symbol") << u"an@nguyen"_s << kMsgPattern << false;
        QTest::newRow("taken") << u"binh.tran"_s << kMsgTaken << true;
        QTest::newRow("new name, trimmed, any script") << u"  Ân.mới_2 "_s << u""_s << true;
    }
    void setUsername()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(bool, reachesBackend);
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
        AuthController *c = signedInOnBackend(QStringLiteral("an.nguyen"), true);
        QVERIFY(c);
        SavedAccountsNotifier *saved = m_fx.container->read(savedAccountsProvider).get();
        QTRY_COMPARE(saved->count(), 1);
        const qint64 writesBefore = m_fx.requests("PATCH /rest/v1/profiles");

        const auto message = kv::test::awaitTask(c->setUsername(name));
        QVERIFY(message);
        QCOMPARE(message->value_or(QString()), expected);
        QCOMPARE(m_fx.requests("PATCH /rest/v1/profiles") - writesBefore, reachesBackend ? 1 : 0);
        const QString newName = name.trimmed();
        if (expected.isEmpty()) {
            QCOMPARE(c->state().profile()->username(), std::optional<QString>(newName));
            QTRY_COMPARE(saved->accounts().first().identifier(), newName);
            // The new user name signs in.
            const auto again = kv::test::awaitTask(c->signIn(newName, kDemoPassword));
            QVERIFY(again && !*again);
        } else {
            QCOMPARE(c->state().profile()->username(), std::optional<QString>(QStringLiteral("an.nguyen")));
            QCOMPARE(saved->accounts().first().identifier(), QStringLiteral("an.nguyen"));
        }
    }

    void setUsernameKeepsAnEmailIdentifier()
    {
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
        AuthController *c = signedInOnBackend(QStringLiteral("an.nguyen@kestrovane.local"), true);
        QVERIFY(c);
        SavedAccountsNotifier *saved = m_fx.container->read(savedAccountsProvider).get();
        QTRY_COMPARE(saved->count(), 1);
        const auto message = kv::test::awaitTask(c->setUsername(QStringLiteral("an.moi")));
        QVERIFY(message && !*message);
        QTest::qWait(100);
        QCOMPARE(kv::test::IdentityFixture::savedAccounts().first().identifier(),
                 QStringLiteral("an.nguyen@kestrovane.local"));
    }

    void setUsernameFailureTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unique violation") << 409 << QByteArray(R"({"code":"23505","message":"duplicate key"})") << kMsgTaken;
        QTest::newRow("check violation") << 400 << QByteArray(R"({"code":"23514","message":"violates check"})") << kMsgPattern;
        QTest::newRow("other database error")
            << 400 << QByteArray(R"({"code":"22001","message":"value too long"})") << QStringLiteral("value too long");
        QTest::newRow("not a database error") << 502 << QByteArray("<html>bad gateway</html>")
                                              << QStringLiteral("Không thể lưu tên đăng nhập. Thử lại.");
    }
    void setUsernameFailureTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QVERIFY(connectCanned());
        m_tokenReply = CannedHttpServer::json(200, kCannedSession);
        m_patchReply = CannedHttpServer::Reply{status, body, {}};
        if (body.startsWith('{'))
            m_patchReply = CannedHttpServer::json(status, body);
        AuthController *c = m_fx.controller();
        const auto signedIn = kv::test::awaitTask(c->signIn(QStringLiteral("an@x.local"), QStringLiteral("pw")));
        QVERIFY(signedIn && !*signedIn);
        QVERIFY(kv::test::waitSettled(c, true));

        const auto message = kv::test::awaitTask(c->setUsername(QStringLiteral("an.moi")));
        QVERIFY(message && *message);
        QCOMPARE(**message, expected);
        QCOMPARE(c->state().profile()->username(), std::optional<QString>(QStringLiteral("an")));
    }

    void operationsWithoutSessionAnswerExpired()
    {
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
        AuthController *c = m_fx.controller();
        const QString expired = QStringLiteral("Phiên đăng nhập đã hết hạn");
        QCOMPARE(kv::test::awaitTask(c->setUsername(QStringLiteral("an.moi")))->value_or(QString()), expired);
        QCOMPARE(kv::test::awaitTask(c->setAvatarUrl(std::nullopt))->value_or(QString()), expired);
        QCOMPARE(kv::test::awaitTask(c->deleteAccount())->value_or(QString()), expired);
        QCOMPARE(m_fx.counter.total(), 0);
    }

    // ---- avatar ----

    void setAvatarUrlNoneClearsEverywhere()
    {
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
        AuthController *c = signedInOnBackend(QStringLiteral("an.nguyen"), true);
        QVERIFY(c);
        SavedAccountsNotifier *saved = m_fx.container->read(savedAccountsProvider).get();
        QTRY_COMPARE(saved->count(), 1);
        const QString url = QStringLiteral("https://cdn.example/a.png");
        QVERIFY(!*kv::test::awaitTask(c->setAvatarUrl(url)));
        QCOMPARE(c->state().profile()->avatarUrl(), std::optional<QString>(url));
        QTRY_COMPARE(saved->accounts().first().avatarUrl(), std::optional<QString>(url));

        QVERIFY(!*kv::test::awaitTask(c->setAvatarUrl(std::nullopt)));
        QVERIFY(!c->state().profile()->avatarUrl());
        QTRY_VERIFY(!saved->accounts().first().avatarUrl());
        const auto profile = kv::test::awaitTask(m_fx.client->from(QStringLiteral("profiles"))
                                                     .select(QStringLiteral("avatar_url"))
                                                     .eq(QStringLiteral("id"), kAnId)
                                                     .single()
                                                     .execute());
        QVERIFY(profile && profile->ok());
        QVERIFY(profile->value().data.toObject().value(u"avatar_url").isNull());
    }
};

} // namespace tst_auth_controller

QTEST_GUILESS_MAIN(tst_auth_controller::TestAuthController)
#include "tst_auth_controller.moc"
