#include "devbackend_process.h"
#include "phoenix_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QTest>
#include <QUrl>

using kv::test::DevBackendProcess;
using kv::test::PhoenixClient;

namespace {

const QString kPassword = QStringLiteral("kestrovane-demo");
const QString kAdminEmail = QStringLiteral("an.nguyen@kestrovane.local");
const QString kTechGroup = QStringLiteral("b0000000-0000-4000-8000-000000000001");
const QString kSalesGroup = QStringLiteral("b0000000-0000-4000-8000-000000000002");
const QString kAdminId = QStringLiteral("a0000000-0000-4000-8000-000000000001");
const QString kBinhId = QStringLiteral("a0000000-0000-4000-8000-000000000002");
// The one select text of every full message row in the app.
const QString kMessageSelect = QStringLiteral(
    "*, profiles!messages_sender_id_fkey(display_name, avatar_url, role), message_reactions(emoji, user_id, profiles(display_name, avatar_url))");

QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

QJsonValue parse(const QByteArray &body)
{
    return QJsonDocument::fromJson("[" + body + "]").array().at(0);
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
    return QString::fromLatin1(input + '.' + b64(QMessageAuthenticationCode::hash(input, "not-the-secret", QCryptographicHash::Sha256)));
}

QJsonObject joinPayload(const QString &token, const QString &filter)
{
    return kv::test::phoenixJoin(token, QJsonArray{kv::test::phoenixChanges(QStringLiteral("messages"), filter)});
}

} // namespace

class TestDevBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_backend.start(), "the local backend did not start"); }
    void init() { QVERIFY(m_backend.resetData()); }

    void passwordSignIn_data();
    void passwordSignIn();
    void refreshTokenIsSingleUse();
    void embeddedSelectFollowsForeignKeyHint();
    void filterValueWithReservedCharactersMatchesExactly_data();
    void filterValueWithReservedCharactersMatchesExactly();
    void writesAnswerPostgresErrorCodes_data();
    void writesAnswerPostgresErrorCodes();
    void editKeepsPreviousTextAndOthersCannotEdit();
    void forgedTokenIsRefusedEverywhere();
    void realtimeInsertReachesOnlyTheMatchingChannel();
    void everySeededMessageFileIsThere();

private:
    DevBackendProcess m_backend;
};

void TestDevBackend::passwordSignIn_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorCode");
    QTest::newRow("good credentials") << kAdminEmail << kPassword << 200 << QString();
    QTest::newRow("e-mail is case-insensitive") << QStringLiteral("An.Nguyen@Kestrovane.local") << kPassword << 200 << QString();
    QTest::newRow("wrong password") << kAdminEmail << QStringLiteral("wrong") << 400 << QStringLiteral("invalid_credentials");
    QTest::newRow("unknown account") << QStringLiteral("ghost@kestrovane.local") << kPassword << 400 << QStringLiteral("invalid_credentials");
    QTest::newRow("locked account") << QStringLiteral("vinh.phan@kestrovane.local") << kPassword << 400 << QStringLiteral("user_banned");
}

void TestDevBackend::passwordSignIn()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, errorCode);
    QByteArray body;
    const int got = m_backend.request("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                      QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}).toJson(),
                                      {}, &body);
    QCOMPARE(got, status);
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    if (status == 200) {
        QCOMPARE(answer.value(QStringLiteral("token_type")).toString(), QStringLiteral("bearer"));
        QCOMPARE(answer.value(QStringLiteral("expires_in")).toInt(), 3600);
        QVERIFY(!answer.value(QStringLiteral("refresh_token")).toString().isEmpty());
        QCOMPARE(answer.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(), kAdminId);
        // The token opens the user endpoint.
        QByteArray user;
        QCOMPARE(m_backend.request("GET", QStringLiteral("/auth/v1/user"), {},
                                   {{"Authorization", bearer(answer.value(QStringLiteral("access_token")).toString())}}, &user),
                 200);
        QCOMPARE(QJsonDocument::fromJson(user).object().value(QStringLiteral("email")).toString(), kAdminEmail);
    } else {
        QCOMPARE(answer.value(QStringLiteral("error_code")).toString(), errorCode);
        QCOMPARE(answer.value(QStringLiteral("code")).toInt(), status);
    }
}

void TestDevBackend::refreshTokenIsSingleUse()
{
    QByteArray body;
    QCOMPARE(m_backend.request("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                               QJsonDocument(QJsonObject{{QStringLiteral("email"), kAdminEmail}, {QStringLiteral("password"), kPassword}}).toJson(),
                               {}, &body),
             200);
    const QString first = QJsonDocument::fromJson(body).object().value(QStringLiteral("refresh_token")).toString();
    const QByteArray refresh = QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), first}}).toJson();
    QCOMPARE(m_backend.request("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"), refresh, {}, &body), 200);
    const QJsonObject rotated = QJsonDocument::fromJson(body).object();
    QVERIFY(rotated.value(QStringLiteral("refresh_token")).toString() != first);
    QVERIFY(!rotated.value(QStringLiteral("access_token")).toString().isEmpty());
    QCOMPARE(m_backend.request("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"), refresh, {}, &body), 400);
    QCOMPARE(QJsonDocument::fromJson(body).object().value(QStringLiteral("error_code")).toString(),
             QStringLiteral("refresh_token_already_used"));
    // After logout the rotated token is gone too.
    QCOMPARE(m_backend.request("POST", QStringLiteral("/auth/v1/logout"), {},
                               {{"Authorization", bearer(rotated.value(QStringLiteral("access_token")).toString())}}),
             204);
    QCOMPARE(m_backend.request("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                               QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), rotated.value(QStringLiteral("refresh_token"))}}).toJson()),
             400);
}

void TestDevBackend::embeddedSelectFollowsForeignKeyHint()
{
    const QString admin = m_backend.signIn(QStringLiteral("an.nguyen"), kPassword);
    QVERIFY(!admin.isEmpty());
    const QString query = QStringLiteral("/rest/v1/messages?select=%1&group_id=eq.%2&order=created_at.desc&limit=50")
                              .arg(DevBackendProcess::encoded(kMessageSelect), kTechGroup);
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QCOMPARE(m_backend.request("GET", query, {}, {{"Authorization", bearer(admin)}, {"Prefer", "count=exact"}}, &body, &headers), 200);
    const QJsonArray rows = parse(body).toArray();
    QCOMPARE(rows.size(), 12);
    int reactions = 0;
    QString previous;
    for (const auto &v : rows) {
        const QJsonObject row = v.toObject();
        const QJsonObject sender = row.value(QStringLiteral("profiles")).toObject();
        QVERIFY(!sender.value(QStringLiteral("display_name")).toString().isEmpty());
        QVERIFY(!sender.contains(QStringLiteral("id")));
        for (const auto &r : row.value(QStringLiteral("message_reactions")).toArray()) {
            QVERIFY(!r.toObject().value(QStringLiteral("profiles")).toObject().value(QStringLiteral("display_name")).toString().isEmpty());
            ++reactions;
        }
        // Postgres timestamps with microseconds, newest first.
        const QString created = row.value(QStringLiteral("created_at")).toString();
        QVERIFY2(created.contains(QLatin1Char('.')) && created.endsWith(QLatin1String("+00:00")), qPrintable(created));
        QVERIFY(previous.isEmpty() || created < previous);
        previous = created;
    }
    QVERIFY(reactions > 0);
    QVERIFY(headers.contains({QByteArrayLiteral("Content-Range"), QByteArrayLiteral("0-11/12")}));

    // A member of another department sees none of this group's messages.
    const QString binh = m_backend.signIn(QStringLiteral("binh.tran"), kPassword);
    QCOMPARE(m_backend.request("GET", query, {}, {{"Authorization", bearer(binh)}}, &body), 200);
    QCOMPARE(parse(body).toArray().size(), 0);

    // An unknown relationship is an error, not an empty embed.
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/messages?select=*,profiles!no_such_fkey(*)"), {},
                               {{"Authorization", bearer(admin)}}, &body),
             400);
    QCOMPARE(parse(body).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST200"));
}

void TestDevBackend::filterValueWithReservedCharactersMatchesExactly_data()
{
    const QString tricky = QStringLiteral("a,b(c).\"d\"&e=f\\g");
    auto quoted = [](QString s) -> QString {
        s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    };
    QTest::addColumn<QString>("filter");
    QTest::newRow("eq") << QString(QStringLiteral("content=eq.") + DevBackendProcess::encoded(tricky));
    QTest::newRow("in, quoted member") << QString(QStringLiteral("content=in.") + DevBackendProcess::encoded(QLatin1Char('(') + quoted(tricky) + QStringLiteral(",other)")));
    QTest::newRow("or, quoted operand") << QString(QStringLiteral("or=") + DevBackendProcess::encoded(QStringLiteral("(content.eq.") + quoted(tricky) + QStringLiteral(",content.eq.zzz)")));
    QTest::newRow("not.neq") << QString(QStringLiteral("content=not.neq.") + DevBackendProcess::encoded(tricky));
}

void TestDevBackend::filterValueWithReservedCharactersMatchesExactly()
{
    QFETCH(QString, filter);
    const QString admin = m_backend.signIn(kAdminEmail, kPassword);
    const QString tricky = QStringLiteral("a,b(c).\"d\"&e=f\\g");
    // The value, and near misses that a sloppy decoder would confuse with it.
    for (const QString &content : {tricky, QStringLiteral("a"), QStringLiteral("a,b(c).\"d\""), QStringLiteral("a,b(c).\"d\"&e=f")}) {
        const QJsonObject row{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kAdminId},
                              {QStringLiteral("content"), content}};
        QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/messages"), QJsonDocument(row).toJson(),
                                   {{"Authorization", bearer(admin)}}),
                 201);
    }
    QByteArray body;
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/messages?select=content&") + filter, {},
                               {{"Authorization", bearer(admin)}}, &body),
             200);
    const QJsonArray rows = parse(body).toArray();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("content")).toString(), tricky);
}

void TestDevBackend::writesAnswerPostgresErrorCodes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::newRow("unique") << QByteArray("PATCH") << QString(QStringLiteral("/rest/v1/profiles?id=eq.") + kAdminId)
                            << QByteArray(R"({"username":"binh.tran"})") << 409 << QStringLiteral("23505");
    // Rows the row rules let through, so that the constraint is what refuses them (the rule is checked first).
    const QByteArray ownTechMessage = QByteArray(R"({"group_id":")") + kTechGroup.toLatin1() + R"(","sender_id":")" + kAdminId.toLatin1() + '"';
    QTest::newRow("foreign key") << QByteArray("POST") << QStringLiteral("/rest/v1/messages")
                                 << QByteArray(ownTechMessage + R"(,"reply_to":"c0000000-0000-4000-8000-000000000999"})")
                                 << 409 << QStringLiteral("23503");
    QTest::newRow("not null") << QByteArray("POST") << QStringLiteral("/rest/v1/messages")
                              << QByteArray(ownTechMessage + R"(,"content_type":null})") << 400 << QStringLiteral("23502");
    QTest::newRow("row rule: posting into a group one is not in") << QByteArray("POST") << QStringLiteral("/rest/v1/messages")
                              << QByteArray(QByteArray(R"({"group_id":")") + kSalesGroup.toLatin1() + R"(","sender_id":")" + kAdminId.toLatin1() + R"(","content":"x"})")
                              << 403 << QStringLiteral("42501");
    QTest::newRow("unknown column") << QByteArray("GET") << QStringLiteral("/rest/v1/messages?nope=eq.1") << QByteArray() << 400 << QStringLiteral("42703");
    QTest::newRow("bad operator") << QByteArray("GET") << QStringLiteral("/rest/v1/messages?content=zz.1") << QByteArray() << 400 << QStringLiteral("PGRST100");
    QTest::newRow("unknown procedure") << QByteArray("POST") << QStringLiteral("/rest/v1/rpc/no_such_thing") << QByteArray("{}") << 404 << QStringLiteral("PGRST202");
    QTest::newRow("deleting an account with messages") << QByteArray("POST") << QStringLiteral("/rest/v1/rpc/admin_delete_user")
                                                       << QByteArray(QByteArray(R"({"p_user_id":")") + kBinhId.toLatin1() + R"("})") << 409 << QStringLiteral("23503");
}

void TestDevBackend::writesAnswerPostgresErrorCodes()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    const QString admin = m_backend.signIn(kAdminEmail, kPassword);
    QByteArray answer;
    QCOMPARE(m_backend.request(method, path, body, {{"Authorization", bearer(admin)}}, &answer), status);
    const QJsonObject error = QJsonDocument::fromJson(answer).object();
    QCOMPARE(error.value(QStringLiteral("code")).toString(), code);
    QVERIFY(error.contains(QStringLiteral("message")) && error.contains(QStringLiteral("details")) && error.contains(QStringLiteral("hint")));
}

void TestDevBackend::editKeepsPreviousTextAndOthersCannotEdit()
{
    const QString admin = m_backend.signIn(kAdminEmail, kPassword);
    const QString cuong = m_backend.signIn(QStringLiteral("cuong.le"), kPassword);
    QByteArray body;
    QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/messages?select=id"),
                               QJsonDocument(QJsonObject{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kAdminId},
                                                         {QStringLiteral("content"), QStringLiteral("bản đầu")}}).toJson(),
                               {{"Authorization", bearer(admin)}, {"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}},
                               &body),
             201);
    const QString id = QJsonDocument::fromJson(body).object().value(QStringLiteral("id")).toString();
    QVERIFY(!id.isEmpty());
    const QByteArray edit = R"({"content":"bản sửa","edited":true})";
    // Another member's edit changes no row and is no error.
    QCOMPARE(m_backend.request("PATCH", QStringLiteral("/rest/v1/messages?id=eq.%1").arg(id), edit,
                               {{"Authorization", bearer(cuong)}, {"Prefer", "return=representation"}}, &body),
             200);
    QCOMPARE(parse(body).toArray().size(), 0);
    QCOMPARE(m_backend.request("PATCH", QStringLiteral("/rest/v1/messages?id=eq.%1&sender_id=eq.%2").arg(id, kAdminId), edit,
                               {{"Authorization", bearer(admin)}}),
             204);
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/message_edit_history?select=old_content&message_id=eq.%1").arg(id), {},
                               {{"Authorization", bearer(admin)}}, &body),
             200);
    const QJsonArray history = parse(body).toArray();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.at(0).toObject().value(QStringLiteral("old_content")).toString(), QStringLiteral("bản đầu"));
}

void TestDevBackend::forgedTokenIsRefusedEverywhere()
{
    const QString forged = forgedToken(kAdminId);
    QByteArray body;
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/profiles?select=id"), {}, {{"Authorization", bearer(forged)}}, &body), 401);
    QCOMPARE(parse(body).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST301"));
    QCOMPARE(m_backend.request("GET", QStringLiteral("/auth/v1/user"), {}, {{"Authorization", bearer(forged)}}, &body), 401);
    QCOMPARE(parse(body).toObject().value(QStringLiteral("error_code")).toString(), QStringLiteral("bad_jwt"));
    QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/rpc/touch_last_seen"), "{}", {{"Authorization", bearer(forged)}}), 401);
    // Without the project's key nothing gets through either.
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/profiles"), {}, {{"apikey", "wrong"}}), 401);

    PhoenixClient client(m_backend);
    QVERIFY(client.waitConnected());
    client.push(QStringLiteral("realtime:forged"), QStringLiteral("phx_join"), joinPayload(forged, QString()));
    const QJsonObject reply = client.waitReply();
    QCOMPARE(reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("error"));
}

void TestDevBackend::realtimeInsertReachesOnlyTheMatchingChannel()
{
    const QString admin = m_backend.signIn(kAdminEmail, kPassword);
    const QString binh = m_backend.signIn(QStringLiteral("binh.tran"), kPassword);
    PhoenixClient tech(m_backend), sales(m_backend), outsider(m_backend);
    QVERIFY(tech.waitConnected() && sales.waitConnected() && outsider.waitConnected());

    tech.push(QStringLiteral("realtime:messages:tech"), QStringLiteral("phx_join"), joinPayload(admin, QStringLiteral("group_id=eq.") + kTechGroup));
    const QJsonObject joined = tech.waitReply().value(QStringLiteral("payload")).toObject();
    QCOMPARE(joined.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    const QJsonObject binding = joined.value(QStringLiteral("response")).toObject().value(QStringLiteral("postgres_changes")).toArray().at(0).toObject();
    QCOMPARE(binding.value(QStringLiteral("filter")).toString(), QStringLiteral("group_id=eq.") + kTechGroup);
    sales.push(QStringLiteral("realtime:messages:sales"), QStringLiteral("phx_join"), joinPayload(admin, QStringLiteral("group_id=eq.") + kSalesGroup));
    QCOMPARE(sales.waitReply().value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    // Same filter as `tech`, but this user is not in the group: the row rule keeps the change from them.
    outsider.push(QStringLiteral("realtime:messages:tech"), QStringLiteral("phx_join"), joinPayload(binh, QStringLiteral("group_id=eq.") + kTechGroup));
    QCOMPARE(outsider.waitReply().value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));

    QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/messages"),
                               QJsonDocument(QJsonObject{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kAdminId},
                                                         {QStringLiteral("content"), QStringLiteral("xin chào")}}).toJson(),
                               {{"Authorization", bearer(admin)}}),
             201);
    QTRY_COMPARE_WITH_TIMEOUT(tech.changes().size(), 1, 10000);
    const QJsonObject payload = tech.changes().first().value(QStringLiteral("payload")).toObject();
    QCOMPARE(payload.value(QStringLiteral("ids")).toArray(), QJsonArray{binding.value(QStringLiteral("id"))});
    const QJsonObject data = payload.value(QStringLiteral("data")).toObject();
    QCOMPARE(data.value(QStringLiteral("type")).toString(), QStringLiteral("INSERT"));
    QCOMPARE(data.value(QStringLiteral("table")).toString(), QStringLiteral("messages"));
    QCOMPARE(data.value(QStringLiteral("record")).toObject().value(QStringLiteral("content")).toString(), QStringLiteral("xin chào"));

    // The server writes frames in order: once a heartbeat reply arrives, any change would have come before it.
    for (PhoenixClient *other : {&sales, &outsider}) {
        other->push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
        QCOMPARE(other->waitReply().value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
        QCOMPARE(other->changes().size(), 0);
    }
}

// Every file a seeded message points at (its own, or each of an album's) is in the object store, with
// the type its message names: a seeded video or voice clip that answered 404 left the player spinning.
void TestDevBackend::everySeededMessageFileIsThere()
{
    QJsonValue rows;
    QCOMPARE(m_backend.call("GET", QStringLiteral("/rest/v1/messages?select=id,metadata"), m_backend.serviceRoleToken(),
                            QJsonValue::Undefined, &rows),
             200);
    QStringList checked;
    for (const QJsonValue row : rows.toArray()) {
        const QJsonObject metadata = row.toObject().value(QStringLiteral("metadata")).toObject();
        QJsonArray files = metadata.value(QStringLiteral("files")).toArray();
        files.prepend(metadata);
        for (const QJsonValue file : std::as_const(files)) {
            const QUrl url(file.toObject().value(QStringLiteral("url")).toString());
            if (!url.path().startsWith(QStringLiteral("/s3/")))
                continue;
            QByteArray body;
            QList<QPair<QByteArray, QByteArray>> headers;
            const int status = m_backend.request("GET", url.path(QUrl::FullyEncoded), {}, {}, &body, &headers);
            QVERIFY2(status == 200 && !body.isEmpty(), qPrintable(url.path() + QStringLiteral(": ") + QString::number(status)));
            const QString mime = file.toObject().value(QStringLiteral("mime_type")).toString();
            for (const auto &h : std::as_const(headers))
                if (h.first.compare("content-type", Qt::CaseInsensitive) == 0 && !mime.isEmpty())
                    QVERIFY2(QString::fromLatin1(h.second).startsWith(mime.section(u'/', 0, 0)), qPrintable(url.path()));
            checked << url.path();
        }
    }
    QVERIFY(checked.size() >= 20);
}

QTEST_GUILESS_MAIN(TestDevBackend)
#include "tst_devbackend.moc"
