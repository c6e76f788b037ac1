// The local backend's account web API, its S3-compatible upload endpoint and the identity tables, exercised
// with the app's own clients where there is one.
#include "devbackend_process.h"
#include "seed_ids.h"

#include "await_task.h"
#include "config/deployment.h"
#include "services/uploads/api_service.h"
#include "services/uploads/s3_service.h"
#include "services/uploads/sigv4.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace tst_devbackend_accounts {

using kv::test::DevBackendProcess;

using namespace kv::test::seed;

namespace {

QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

QString forgedToken(const QString &sub)
{
    const auto b64 = [](const QByteArray &b) {
        return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray header = b64(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = b64(QJsonDocument(QJsonObject{{QStringLiteral("sub"), sub},
                                                             {QStringLiteral("role"), QStringLiteral("authenticated")},
                                                             {QStringLiteral("exp"), 4102444800.0}})
                                       .toJson(QJsonDocument::Compact));
    const QByteArray input = header + '.' + payload;
    return QString::fromLatin1(
        input + '.' + b64(QMessageAuthenticationCode::hash(input, "not-the-secret", QCryptographicHash::Sha256)));
}

QString withPort(const QString &url, int port)
{
    QUrl u(url);
    u.setPort(port);
    return u.toString();
}

// The <Code> of S3's XML error body.
QString s3Code(const QByteArray &xml)
{
    static const QRegularExpression code(QStringLiteral("<Error><Code>([A-Za-z0-9]+)</Code>"));
    return code.match(QString::fromUtf8(xml)).captured(1);
}

// The failure text of a result, for QVERIFY2 (which builds its message even when the check holds).
template<typename R>
QByteArray whyNot(const R &r)
{
    return r.ok() ? QByteArray() : r.error().message.toUtf8();
}

QString pathOf(const QString &url)
{
    return QUrl(url).path(QUrl::FullyEncoded);
}

} // namespace

class TestDevBackendAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_backend.start(), "the local backend did not start");
        // The deployment the backend was started with, moved to its port.
        kv::Deployment d = kv::builtInDeployment();
        d.backendUrl = withPort(d.backendUrl, m_backend.port());
        d.apiBaseUrl = withPort(d.apiBaseUrl, m_backend.port());
        d.objectStoreEndpoint = withPort(d.objectStoreEndpoint, m_backend.port());
        d.objectStorePublicBaseUrl = withPort(d.objectStorePublicBaseUrl, m_backend.port());
        QVERIFY2(!d.objectStoreAccessKey.isEmpty() && !d.objectStoreSecretKey.isEmpty(), "deployment without store keys");
        kv::setDeploymentForTesting(d);
    }
    void init()
    {
        QVERIFY(m_backend.resetData());
        m_deployment = kv::deployment();
    }
    void cleanup()
    {
        kv::setDeploymentForTesting(m_deployment);
        kv::ApiService::instance()->setAccessTokenGetter({});
    }

    void apiRoutesCheckTheCaller_data();
    void apiRoutesCheckTheCaller();
    void createdAccountSignsInAndDeletesItself();
    void uploadSignedByTheClientIsStoredAndServed_data();
    void uploadSignedByTheClientIsStoredAndServed();
    void tamperedUploadIsRefused_data();
    void tamperedUploadIsRefused();
    void signOutRemovesOnlyThisDevicesTokens();
    void signedOutTokenGetsNoSecrets();
    void lastSignInIsReadByAdministratorsOnly_data();
    void lastSignInIsReadByAdministratorsOnly();

private:
    QString tokenFor(const QString &caller);
    void useToken(const QString &token)
    {
        kv::ApiService::instance()->setAccessTokenGetter([token]() -> QCoro::Task<QString> { co_return token; });
    }

    DevBackendProcess m_backend;
    kv::Deployment m_deployment;
};

QString TestDevBackendAccounts::tokenFor(const QString &caller)
{
    if (caller == QLatin1String("admin"))
        return m_backend.signIn(QStringLiteral("an.nguyen"), kPassword);
    if (caller == QLatin1String("member"))
        return m_backend.signIn(QStringLiteral("binh.tran"), kPassword);
    if (caller == QLatin1String("forged admin"))
        return forgedToken(kAdminId);
    if (caller == QLatin1String("signed-out admin")) {
        const QString token = m_backend.signIn(QStringLiteral("an.nguyen"), kPassword);
        if (m_backend.request("POST", QStringLiteral("/auth/v1/logout"), {}, {{"Authorization", bearer(token)}}) != 204)
            return {};
        return token;
    }
    return {};
}

void TestDevBackendAccounts::apiRoutesCheckTheCaller_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answerKey"); // a key of the answer and its expected text
    QTest::addColumn<QString>("answerText");

    const QString create = QStringLiteral("/api/admin/create-user");
    const QByteArray newUser = R"({"email":"Moi.Nguoi@Kestrovane.local","password":"mat-khau-moi","display_name":"Người Mới","role":"member"})";
    const QString email = QStringLiteral("/api/admin/get-user-email?userId=") + kBinhId;
    const QString remove = QStringLiteral("/api/account/delete");
    const QString invalid = QStringLiteral("Phiên đăng nhập không hợp lệ hoặc đã hết hạn");
    const QString adminOnly = QStringLiteral("Chỉ quản trị viên mới được làm việc này");

    QTest::newRow("create: no token") << QByteArray("POST") << create << newUser << QString() << 401 << "error" << QStringLiteral("Chưa đăng nhập");
    QTest::newRow("create: forged token") << QByteArray("POST") << create << newUser << "forged admin" << 401 << "error" << invalid;
    QTest::newRow("create: token of an ended session") << QByteArray("POST") << create << newUser << "signed-out admin" << 401 << "error" << invalid;
    QTest::newRow("create: member") << QByteArray("POST") << create << newUser << "member" << 403 << "error" << adminOnly;
    QTest::newRow("create: admin") << QByteArray("POST") << create << newUser << "admin" << 200 << QString() << QString();
    QTest::newRow("create: taken e-mail") << QByteArray("POST") << create
                                          << QByteArray(R"({"email":"binh.tran@kestrovane.local","password":"mat-khau-moi","display_name":"X","role":"member"})")
                                          << "admin" << 409 << "error" << QStringLiteral("Email này đã được dùng cho tài khoản khác");
    QTest::newRow("create: unknown role") << QByteArray("POST") << create
                                          << QByteArray(R"({"email":"x@kestrovane.local","password":"mat-khau-moi","display_name":"X","role":"owner"})")
                                          << "admin" << 400 << "error" << QStringLiteral("Vai trò không hợp lệ");
    QTest::newRow("email: forged token") << QByteArray("GET") << email << QByteArray() << "forged admin" << 401 << "error" << invalid;
    QTest::newRow("email: member") << QByteArray("GET") << email << QByteArray() << "member" << 403 << "error" << adminOnly;
    QTest::newRow("email: admin") << QByteArray("GET") << email << QByteArray() << "admin" << 200 << "email" << QStringLiteral("binh.tran@kestrovane.local");
    QTest::newRow("email: unknown user") << QByteArray("GET") << QStringLiteral("/api/admin/get-user-email?userId=a0000000-0000-4000-8000-000000000999")
                                         << QByteArray() << "admin" << 404 << "error" << QStringLiteral("Không tìm thấy người dùng");
    QTest::newRow("delete: forged token") << QByteArray("POST") << remove << QByteArray() << "forged admin" << 401 << "error" << invalid;
    // Like admin_delete_user, an account that has written messages stays.
    QTest::newRow("delete: account with messages") << QByteArray("POST") << remove << QByteArray() << "member" << 409 << "error"
                                                   << QStringLiteral("Tài khoản đã có tin nhắn hoặc công việc nên không thể xoá");
}

void TestDevBackendAccounts::apiRoutesCheckTheCaller()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, caller);
    QFETCH(int, status);
    QFETCH(QString, answerKey);
    QFETCH(QString, answerText);

    QList<QPair<QByteArray, QByteArray>> headers;
    if (!caller.isEmpty()) {
        const QString token = tokenFor(caller);
        QVERIFY(!token.isEmpty());
        headers.append({"Authorization", bearer(token)});
    }
    QByteArray reply;
    QCOMPARE(m_backend.request(method, path, body, headers, &reply), status);
    const QJsonObject answer = QJsonDocument::fromJson(reply).object();
    if (!answerKey.isEmpty())
        QCOMPARE(answer.value(answerKey).toString(), answerText);
    if (status != 200)
        QVERIFY(answer.value(QStringLiteral("ok")) != QJsonValue(true));

    // Nothing but the admin's own call creates the account.
    const bool created = m_backend.signIn(QStringLiteral("moi.nguoi@kestrovane.local"), QStringLiteral("mat-khau-moi")).size() > 0;
    QCOMPARE(created, path.endsWith(QLatin1String("create-user")) && status == 200);
    // A refused deletion leaves the account able to sign in.
    QVERIFY(!m_backend.signIn(QStringLiteral("binh.tran"), kPassword).isEmpty());
}

void TestDevBackendAccounts::createdAccountSignsInAndDeletesItself()
{
    kv::ApiService *api = kv::ApiService::instance();
    useToken(m_backend.signIn(QStringLiteral("an.nguyen"), kPassword));
    const auto created = kv::test::awaitTask(api->createUser(QStringLiteral("Người Mới"), QStringLiteral("moi@kestrovane.local"),
                                                             QStringLiteral("mat-khau-moi"), QStringLiteral("member")));
    QVERIFY(created.has_value());
    QVERIFY2(created->ok(), whyNot(*created).constData());
    const QString id = created->value();

    // The same address a second time: the web API's own text reaches the caller.
    const auto again = kv::test::awaitTask(api->createUser(QStringLiteral("Khác"), QStringLiteral("moi@kestrovane.local"),
                                                           QStringLiteral("mat-khau-khac"), QStringLiteral("member")));
    QVERIFY(again.has_value() && !again->ok());
    QCOMPARE(again->error().message, QStringLiteral("Email này đã được dùng cho tài khoản khác"));

    const auto email = kv::test::awaitTask(api->getUserEmail(id));
    QVERIFY(email.has_value());
    QCOMPARE(email->value_or(QString()), QStringLiteral("moi@kestrovane.local"));

    // The new account signs in with its password and has its profile.
    const QString own = m_backend.signIn(QStringLiteral("moi@kestrovane.local"), QStringLiteral("mat-khau-moi"));
    QVERIFY(!own.isEmpty());
    QByteArray body;
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/profiles?select=display_name,role,status,email&id=eq.") + id, {},
                               {{"Authorization", bearer(own)}}, &body),
             200);
    const QJsonObject expected{{QStringLiteral("display_name"), QStringLiteral("Người Mới")},
                               {QStringLiteral("role"), QStringLiteral("member")},
                               {QStringLiteral("status"), QStringLiteral("active")},
                               {QStringLiteral("email"), QStringLiteral("moi@kestrovane.local")}};
    QCOMPARE(QJsonDocument::fromJson(body).array(), QJsonArray{expected});

    useToken(own);
    const auto deleted = kv::test::awaitTask(api->deleteAccount());
    QVERIFY(deleted.has_value());
    QVERIFY2(deleted->ok(), whyNot(*deleted).constData());
    QVERIFY(m_backend.signIn(QStringLiteral("moi@kestrovane.local"), QStringLiteral("mat-khau-moi")).isEmpty());
    const QString admin = m_backend.signIn(QStringLiteral("an.nguyen"), kPassword);
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/profiles?select=id&id=eq.") + id, {},
                               {{"Authorization", bearer(admin)}}, &body),
             200);
    QCOMPARE(QJsonDocument::fromJson(body).array().size(), 0);
    // The deleted account's token opens nothing any more.
    const auto after = kv::test::awaitTask(api->deleteAccount());
    QVERIFY(after.has_value() && !after->ok());
}

void TestDevBackendAccounts::uploadSignedByTheClientIsStoredAndServed_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<bool>("rightSecret");
    QTest::newRow("bytes") << false << true;
    QTest::newRow("streamed from a file") << true << true;
    QTest::newRow("bytes signed with another secret") << false << false;
    QTest::newRow("file signed with another secret") << true << false;
}

void TestDevBackendAccounts::uploadSignedByTheClientIsStoredAndServed()
{
    QFETCH(bool, fromFile);
    QFETCH(bool, rightSecret);
    if (!rightSecret) {
        kv::Deployment d = kv::deployment();
        d.objectStoreSecretKey = d.objectStoreSecretKey + QStringLiteral("x");
        kv::setDeploymentForTesting(d);
    }
    QByteArray bytes(300 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    const QString name = QStringLiteral("Báo cáo tháng 5.pdf");
    std::optional<kv::Result<kv::FileMetadata>> r;
    if (fromFile) {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("upload.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        r = kv::test::awaitTask(kv::S3Service::instance()->uploadFile(file.fileName(), name, QStringLiteral("chat/avatars"),
                                                                      QStringLiteral("application/pdf")));
    } else {
        r = kv::test::awaitTask(kv::S3Service::instance()->upload(bytes, name, QStringLiteral("chat/avatars"),
                                                                  QStringLiteral("application/pdf")));
    }
    QVERIFY(r.has_value());
    if (!rightSecret) {
        QVERIFY(!r->ok());
        QCOMPARE(r->error().httpStatus, 403);
        return;
    }
    QVERIFY2(r->ok(), whyNot(*r).constData());
    const QString url = r->value().url();
    QVERIFY2(url.startsWith(kv::deployment().objectStorePublicBaseUrl + QStringLiteral("/chat/avatars/")), qPrintable(url));
    QVERIFY2(url.endsWith(QLatin1String("_Bao_cao_thang_5.pdf")), qPrintable(url));

    // Read back through the public URL, without key or signature.
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QCOMPARE(m_backend.request("GET", pathOf(url), {}, {{"apikey", QByteArray()}}, &body, &headers), 200);
    QCOMPARE(body.size(), bytes.size());
    QVERIFY(body == bytes);
    QVERIFY(headers.contains({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/pdf")}));
}

void TestDevBackendAccounts::tamperedUploadIsRefused_data()
{
    QTest::addColumn<QString>("tamper");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::newRow("untouched") << QString() << 200 << QString();
    QTest::newRow("body changed after signing") << "body" << 403 << "XAmzContentSHA256Mismatch";
    QTest::newRow("body and its hash changed after signing") << "body and hash" << 403 << "SignatureDoesNotMatch";
    QTest::newRow("another key name") << "path" << 403 << "SignatureDoesNotMatch";
    QTest::newRow("another content type") << "content type" << 403 << "SignatureDoesNotMatch";
    QTest::newRow("one hex digit of the signature") << "signature" << 403 << "SignatureDoesNotMatch";
    QTest::newRow("signed with another secret") << "secret" << 403 << "SignatureDoesNotMatch";
    QTest::newRow("unknown access key") << "access key" << 403 << "InvalidAccessKeyId";
    QTest::newRow("no Authorization") << "no authorization" << 403 << "AccessDenied";
    QTest::newRow("signed an hour ago") << "stale" << 403 << "RequestTimeTooSkewed";
}

void TestDevBackendAccounts::tamperedUploadIsRefused()
{
    QFETCH(QString, tamper);
    QFETCH(int, status);
    QFETCH(QString, code);
    const kv::Deployment &d = kv::deployment();
    const QString key = QStringLiteral("task_attachments/1700000000000_ke_hoach.txt");
    const QString signedPath = QUrl(d.objectStoreEndpoint).path() + QLatin1Char('/') + d.objectStoreBucket + QLatin1Char('/') + key;
    QByteArray body("kế hoạch quý 2");
    QByteArray type("text/plain; charset=utf-8");
    const QByteArray date = kv::sigv4::amzDate(QDateTime::currentDateTimeUtc().addSecs(tamper == QLatin1String("stale") ? -3600 : 0));
    QByteArray payloadHash = kv::sigv4::sha256Hex(body);

    kv::sigv4::Request request;
    request.method = "PUT";
    request.canonicalUri = kv::sigv4::encodePath(signedPath);
    request.headers = {{"content-type", type},
                       {"host", "127.0.0.1:" + QByteArray::number(m_backend.port())},
                       {"x-amz-content-sha256", payloadHash},
                       {"x-amz-date", date}};
    request.payloadHash = payloadHash;
    kv::sigv4::Credentials credentials{d.objectStoreAccessKey, d.objectStoreSecretKey, d.objectStoreRegion};
    if (tamper == QLatin1String("secret"))
        credentials.secretAccessKey += QLatin1Char('x');
    if (tamper == QLatin1String("access key"))
        credentials.accessKeyId = QStringLiteral("AKIAIOSFODNN7EXAMPLE");
    QByteArray authorization = kv::sigv4::sign(request, credentials, date).authorization;

    QString path = signedPath;
    if (tamper == QLatin1String("body") || tamper == QLatin1String("body and hash"))
        body[0] = 'K';
    if (tamper == QLatin1String("body and hash"))
        payloadHash = kv::sigv4::sha256Hex(body);
    if (tamper == QLatin1String("path"))
        path.replace(QLatin1String("ke_hoach"), QLatin1String("ke_hoach2"));
    if (tamper == QLatin1String("content type"))
        type = "text/html";
    if (tamper == QLatin1String("signature"))
        authorization.back() = authorization.back() == '0' ? '1' : '0';
    if (tamper == QLatin1String("no authorization"))
        authorization.clear();

    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", type}, {"x-amz-date", date}, {"x-amz-content-sha256", payloadHash}};
    if (!authorization.isEmpty())
        headers.append({"Authorization", authorization});
    QByteArray reply;
    QList<QPair<QByteArray, QByteArray>> replyHeaders;
    QCOMPARE(m_backend.request("PUT", path, body, headers, &reply, &replyHeaders), status);
    QByteArray stored;
    const int read = m_backend.request("GET", path, {}, {}, &stored);
    if (status == 200) {
        QCOMPARE(read, 200);
        QCOMPARE(stored, body);
        return;
    }
    QVERIFY(replyHeaders.contains({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/xml")}));
    QCOMPARE(s3Code(reply), code);
    // Nothing was stored.
    QCOMPARE(read, 404);
    QCOMPARE(s3Code(stored), QStringLiteral("NoSuchKey"));
}

void TestDevBackendAccounts::signOutRemovesOnlyThisDevicesTokens()
{
    // The clean-up a sign-out does: this device's rows ("Unknown") of the signed-in user, nobody else's.
    const QString admin = m_backend.signIn(QStringLiteral("an.nguyen"), kPassword);
    const QString binh = m_backend.signIn(QStringLiteral("binh.tran"), kPassword);
    const QString filter = QStringLiteral("user_id=eq.%1&device_name=in.%2")
                               .arg(kAdminId, QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("(\"Unknown\")"))));
    // Another user may not remove them.
    QCOMPARE(m_backend.request("DELETE", QStringLiteral("/rest/v1/device_tokens?") + filter, {}, {{"Authorization", bearer(binh)}}), 204);
    QCOMPARE(m_backend.request("DELETE", QStringLiteral("/rest/v1/device_tokens?") + filter, {}, {{"Authorization", bearer(admin)}}), 204);

    QByteArray body;
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/device_tokens?select=device_name&order=device_name"), {},
                               {{"Authorization", bearer(admin)}}, &body),
             200);
    const QJsonObject phone{{QStringLiteral("device_name"), QStringLiteral("Pixel 7")}};
    QCOMPARE(QJsonDocument::fromJson(body).array(), QJsonArray{phone});
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/device_tokens?select=device_name"), {},
                               {{"Authorization", bearer(binh)}}, &body),
             200);
    const QJsonObject binhsDevice{{QStringLiteral("device_name"), QStringLiteral("Unknown")}};
    QCOMPARE(QJsonDocument::fromJson(body).array(), QJsonArray{binhsDevice});
}

// After a sign-out the old access token still reads tables until it expires, as on the hosted project, but the
// functions that hand out secrets ask for the session and refuse it.
void TestDevBackendAccounts::signedOutTokenGetsNoSecrets()
{
    const QString admin = m_backend.signIn(QStringLiteral("an.nguyen"), kPassword);
    const QString binh = m_backend.signIn(QStringLiteral("binh.tran"), kPassword);
    QJsonValue placed;
    QCOMPARE(m_backend.call("POST", QStringLiteral("/functions/v1/dev-place-call"), binh,
                            QJsonObject{{QStringLiteral("group_id"), QStringLiteral("00000000-0000-4000-8000-000000000b0a")},
                                        {QStringLiteral("call_type"), QStringLiteral("voice")}},
                            &placed),
             200);
    const QJsonObject mediaToken{{QStringLiteral("channel"), placed[QStringLiteral("channel_name")]},
                                 {QStringLiteral("device_id"), QStringLiteral("may-tinh")}};
    const auto calls = [&] {
        return QList<int>{m_backend.call("POST", QStringLiteral("/functions/v1/provision-agent-tunnel"), admin, QJsonObject{}),
                          m_backend.call("POST", QStringLiteral("/functions/v1/agora-token"), admin, mediaToken),
                          m_backend.call("GET", QStringLiteral("/rest/v1/profiles?select=id&limit=1"), admin)};
    };
    QCOMPARE(calls(), (QList<int>{200, 200, 200}));
    QCOMPARE(m_backend.call("POST", QStringLiteral("/auth/v1/logout?scope=local"), admin), 204);
    QCOMPARE(calls(), (QList<int>{401, 401, 200}));
}

void TestDevBackendAccounts::lastSignInIsReadByAdministratorsOnly_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("status");
    QTest::newRow("administrator") << QStringLiteral("admin") << 200;
    QTest::newRow("member") << QStringLiteral("member") << 403;
    QTest::newRow("forged administrator token") << QStringLiteral("forged admin") << 401;
    QTest::newRow("no token") << QString() << 401;
}

void TestDevBackendAccounts::lastSignInIsReadByAdministratorsOnly()
{
    QFETCH(QString, caller);
    QFETCH(int, status);
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!caller.isEmpty()) {
        const QString token = tokenFor(caller);
        QVERIFY(!token.isEmpty());
        headers.append({"Authorization", bearer(token)});
    }
    QByteArray reply;
    QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/rpc/admin_last_sign_in"), "{}", headers, &reply), status);
    const QJsonDocument answer = QJsonDocument::fromJson(reply);
    if (status != 200) {
        QVERIFY(!answer.isArray());
        return;
    }
    QHash<QString, QString> times;
    for (const QJsonValue &row : answer.array())
        times.insert(row[QStringLiteral("user_id")].toString(), row[QStringLiteral("last_sign_in_at")].toString());
    // The seed's time for an account, and a fresh one for the administrator who just signed in.
    QCOMPARE(times.value(kBinhId), QStringLiteral("2026-12-14T08:30:00+00:00"));
    QVERIFY(QDateTime::fromString(times.value(kAdminId), Qt::ISODateWithMs).isValid());
    QVERIFY(!times.contains(QStringLiteral("a0000000-0000-4000-8000-000000000019")));
}

} // namespace tst_devbackend_accounts

QTEST_GUILESS_MAIN(tst_devbackend_accounts::TestDevBackendAccounts)
#include "tst_devbackend_accounts.moc"
