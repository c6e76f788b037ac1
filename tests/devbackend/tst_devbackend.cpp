/*
 * Drives a local backend through its public interfaces and checks the answers: sign-in, REST rows
 * and their errors, realtime changes, stored files and the media relay. One backend process serves
 * the whole run and its data is reset before each test, so a test may insert or edit rows without
 * tidying up. HTTP tests sign in, send requests with the token in a header, and compare the status
 * before they read the body. Socket tests connect a client, join, and wait for the join's answer
 * before they cause the event under test. Where a test claims that nothing arrived, it first waits
 * for a later answer on a connection, because silence alone proves nothing.
 */
#include "devbackend_process.h"
#include "phoenix_client.h"
#include "rtc_signal_client.h"
#include "seed_ids.h"

#include "config/deployment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QTest>
#include <QUrl>

using kv::test::DevBackendProcess;
using kv::test::PhoenixClient;
using kv::test::RtcSignalClient;
using namespace Qt::StringLiterals;

using namespace kv::test::seed;

namespace {

// The e-mail of the account whose id is kAdminId; passwordSignIn checks that the two belong
// together.
const QString kAdminEmail = QStringLiteral("an.nguyen@kestrovane.local");
// The one select text of every full message row in the app.
const QString kMessageSelect = QStringLiteral(
    "*, profiles!messages_sender_id_fkey(display_name, avatar_url, role), message_reactions(emoji, user_id, profiles(display_name, avatar_url))");

// Gives the value of an Authorization header. An empty token still yields the scheme and a space,
// so a failed sign-in shows up later as a refused request.
QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

// Reads a REST body whose top level may be an array or an error object. An empty or malformed body
// gives an undefined value, and toArray() on that is empty, so callers compare the status before
// they count rows.
QJsonValue parse(const QByteArray &body)
{
    // The brackets make the body the single element of an array: [1,2] becomes [[1,2]], and
    // element 0 is the original value whatever its type.
    return QJsonDocument::fromJson("[" + body + "]").array().at(0);
}

// Builds a token that is well formed in every part but signed with a key of its own, so a refusal
// has to come from checking the signature and not from parsing.
QString forgedToken(const QString &sub)
{
    // Token parts use the URL-safe base64 alphabet and drop the trailing '=' padding; plain base64
    // would make the token malformed and the test would pass for the wrong reason.
    const auto b64 = [](const QByteArray &b) {
        return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray header = b64(R"({"alg":"HS256","typ":"JWT"})");
    // The subject and role are plausible and the expiry lies far ahead, which leaves the signature
    // as the ground for refusal.
    const QByteArray payload = b64(QJsonDocument(QJsonObject{{QStringLiteral("sub"), sub},
                                                             {QStringLiteral("role"), QStringLiteral("authenticated")},
                                                             {QStringLiteral("exp"), 4102444800.0}})
                                       .toJson(QJsonDocument::Compact));
    // The signature covers the two encoded parts joined by a dot, not the JSON text they were made
    // from.
    const QByteArray input = header + '.' + payload;
    return QString::fromLatin1(input + '.' + b64(QMessageAuthenticationCode::hash(input, "not-the-secret", QCryptographicHash::Sha256)));
}

// Asks for exactly one change binding, on the messages table, so the first postgres_changes entry
// of the join's answer is the one asked for here.
QJsonObject joinPayload(const QString &token, const QString &filter)
{
    return kv::test::phoenixJoin(token, QJsonArray{kv::test::phoenixChanges(QStringLiteral("messages"), filter)});
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of its _data partner. The private helpers below are not slots and so are not run as tests.
class TestDevBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before everything else. If it fails, Qt Test skips the tests, since none of them
    // can work without the process.
    void initTestCase() { QVERIFY2(m_backend.start(), "the local backend did not start"); }
    // Runs before each data row as well as before each plain test, so exact counts, such as the 12
    // seeded messages or the single filter match, don't depend on what ran earlier.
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
    void mediaRelayJoinsAndRelaysWithinOneChannel();
    void mediaRelayAnnouncesLeavesAndDrops();
    void mediaRelayRefusesTokensNotForTheJoin_data();
    void mediaRelayRefusesTokensNotForTheJoin();
    void mediaRelayWarnsBeforeTheTokenEndsAndTakesARenewal();
    void mediaRelayEndsAConnectionWhoseTokenEnded();

private:
    // A video call placed by Bình in the board group (An, Bình, Cường): its media channel.
    QString boardCall()
    {
        // Each call of this helper places a new call, which is how a test gets a second channel in
        // the same group.
        const QString channel = kv::test::placeCall(m_backend, QStringLiteral("binh.tran"), kv::test::seed::kBoardGroup);
        // QVERIFY leaves its function with a bare return, which doesn't compile in one that
        // returns a QString, so it sits in a lambda. A failure is recorded, but only the lambda
        // ends: the caller still gets the empty channel.
        [&] { QVERIFY(!channel.isEmpty()); }();
        return channel;
    }
    // `client` joins `channel` as `user` with a token from the backend; the "joined" answer (empty when none).
    QJsonObject joinAs(RtcSignalClient &client, const QString &user, const QString &channel, kv::test::MediaGrant *grant = nullptr)
    {
        // The token and the uid come together from one grant and have to be used together; the
        // relay refuses a token sent with another member's uid.
        const kv::test::MediaGrant g = kv::test::mediaGrant(m_backend, user, channel);
        // Copied out before the early return, so the caller has the grant even when the join
        // doesn't happen.
        if (grant)
            *grant = g;
        // An empty object stands for every way of not joining, which is why callers test the
        // result with isEmpty() before relying on the connection.
        if (g.token.isEmpty() || !client.waitConnected())
            return {};
        client.join(kv::builtInDeployment().callAppId, channel, g.token, g.uid);
        return client.take(QStringLiteral("joined"));
    }

    // Shared by all tests and by every client they create. Settings changed on it apply to later
    // requests as well, so the order of setting a token lifetime and asking for a grant matters.
    DevBackendProcess m_backend;
};

// The rows cover one account reached two ways and three refusals. The error code stays empty where
// the status is 200, because the success branch never reads it.
void TestDevBackend::passwordSignIn_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorCode");
    QTest::newRow("good credentials") << kAdminEmail << kPassword << 200 << QString();
    QTest::newRow("e-mail is case-insensitive") << QStringLiteral("An.Nguyen@Kestrovane.local") << kPassword << 200 << QString();
    // A wrong password and an unknown account share one code, so the answer doesn't reveal which
    // e-mails have an account.
    QTest::newRow("wrong password") << kAdminEmail << QStringLiteral("wrong") << 400 << QStringLiteral("invalid_credentials");
    QTest::newRow("unknown account") << QStringLiteral("ghost@kestrovane.local") << kPassword << 400 << QStringLiteral("invalid_credentials");
    // The password is the right one, so the refusal can only come from the lock, and it has a code
    // of its own.
    QTest::newRow("locked account") << QStringLiteral("vinh.phan@kestrovane.local") << kPassword << 400 << QStringLiteral("user_banned");
}

// Sends the credentials without any sign-in header and then checks one of two answer shapes,
// picked by the expected status.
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
        // Proves which account was opened, not just that some token was given out.
        QCOMPARE(answer.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(), kAdminId);
        // The token opens the user endpoint.
        QByteArray user;
        QCOMPARE(m_backend.request("GET", QStringLiteral("/auth/v1/user"), {},
                                   {{"Authorization", bearer(answer.value(QStringLiteral("access_token")).toString())}}, &user),
                 200);
        // Compared with the stored spelling, so the row that types the address in mixed case must
        // still get the lower-case form back.
        QCOMPARE(QJsonDocument::fromJson(user).object().value(QStringLiteral("email")).toString(), kAdminEmail);
    } else {
        QCOMPARE(answer.value(QStringLiteral("error_code")).toString(), errorCode);
        // The error body repeats the HTTP status as a number; the textual reason is in error_code.
        QCOMPARE(answer.value(QStringLiteral("code")).toInt(), status);
    }
}

// Follows one session through its whole life: sign in, trade the refresh token for a new pair, try
// the old one again, log out, and try the new one.
void TestDevBackend::refreshTokenIsSingleUse()
{
    QByteArray body;
    QCOMPARE(m_backend.request("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                               QJsonDocument(QJsonObject{{QStringLiteral("email"), kAdminEmail}, {QStringLiteral("password"), kPassword}}).toJson(),
                               {}, &body),
             200);
    const QString first = QJsonDocument::fromJson(body).object().value(QStringLiteral("refresh_token")).toString();
    // Kept in a variable because the same body is sent twice: the first use must succeed and the
    // second must fail.
    const QByteArray refresh = QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), first}}).toJson();
    QCOMPARE(m_backend.request("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"), refresh, {}, &body), 200);
    // Has to be read out now, since the next request writes its error into the same body.
    const QJsonObject rotated = QJsonDocument::fromJson(body).object();
    // The trade must hand out a different refresh token; getting the first one back would leave
    // the client with a spent token.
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

// Checks the app's real message query: embedded rows, order, count and row rules, in that order,
// with one query text used for two users.
void TestDevBackend::embeddedSelectFollowsForeignKeyHint()
{
    const QString admin = m_backend.signIn(QStringLiteral("an.nguyen"), kPassword);
    QVERIFY(!admin.isEmpty());
    // Both values go into one arg() call on purpose. With chained calls, a percent sequence inside
    // the encoded select, such as %2C, could be taken for the place marker %2 and be overwritten
    // by the group id.
    const QString query = QStringLiteral("/rest/v1/messages?select=%1&group_id=eq.%2&order=created_at.desc&limit=50")
                              .arg(DevBackendProcess::encoded(kMessageSelect), kTechGroup);
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QCOMPARE(m_backend.request("GET", query, {}, {{"Authorization", bearer(admin)}, {"Prefer", "count=exact"}}, &body, &headers), 200);
    const QJsonArray rows = parse(body).toArray();
    // Well under the limit of 50, so this is the whole group and the total in Content-Range has to
    // agree with it.
    QCOMPARE(rows.size(), 12);
    int reactions = 0;
    QString previous;
    for (const auto &v : rows) {
        const QJsonObject row = v.toObject();
        // A message has one sender, so this embed is an object, while message_reactions below is
        // an array because a message can have several.
        const QJsonObject sender = row.value(QStringLiteral("profiles")).toObject();
        QVERIFY(!sender.value(QStringLiteral("display_name")).toString().isEmpty());
        // The select names three profile columns and id is not among them, so an embed that
        // returned the full row would fail here.
        QVERIFY(!sender.contains(QStringLiteral("id")));
        for (const auto &r : row.value(QStringLiteral("message_reactions")).toArray()) {
            // The reaction's own profile is a second level of embedding, which must be resolved
            // for each reaction and not only for the message.
            QVERIFY(!r.toObject().value(QStringLiteral("profiles")).toObject().value(QStringLiteral("display_name")).toString().isEmpty());
            ++reactions;
        }
        // Postgres timestamps with microseconds, newest first.
        const QString created = row.value(QStringLiteral("created_at")).toString();
        QVERIFY2(created.contains(QLatin1Char('.')) && created.endsWith(QLatin1String("+00:00")), qPrintable(created));
        // Comparing text works as comparing time because the stamps are ISO dates in the same
        // offset. The comparison is strict, so two equal stamps would fail as well.
        QVERIFY(previous.isEmpty() || created < previous);
        previous = created;
    }
    // Without at least one reaction the inner loop would never have run and its check would have
    // proved nothing.
    QVERIFY(reactions > 0);
    // The range is zero-based and inclusive: 12 rows are 0 to 11, followed by the total that
    // count=exact asked for.
    QVERIFY(headers.contains({QByteArrayLiteral("Content-Range"), QByteArrayLiteral("0-11/12")}));

    // A member of another department sees none of this group's messages.
    const QString binh = m_backend.signIn(QStringLiteral("binh.tran"), kPassword);
    // Row rules hide rows instead of refusing the request, so the answer is a 200 with an empty
    // list.
    QCOMPARE(m_backend.request("GET", query, {}, {{"Authorization", bearer(binh)}}, &body), 200);
    QCOMPARE(parse(body).toArray().size(), 0);

    // An unknown relationship is an error, not an empty embed.
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/messages?select=*,profiles!no_such_fkey(*)"), {},
                               {{"Authorization", bearer(admin)}}, &body),
             400);
    QCOMPARE(parse(body).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST200"));
}

// Four ways of writing the same condition. Each value is URL-encoded as a whole, so its '&' and
// '=' don't end the query parameter; the rows differ in whether the filter's own syntax needs
// quotes too.
void TestDevBackend::filterValueWithReservedCharactersMatchesExactly_data()
{
    const QString tricky = QStringLiteral("a,b(c).\"d\"&e=f\\g");
    auto quoted = [](QString s) -> QString {
        // Backslashes are doubled first. The other way round, a quote would become \" and its new
        // backslash would then be doubled to \\", which ends the quoted text early. Done in this
        // order, "d" becomes \"d\" and \g becomes \\g.
        s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    };
    QTest::addColumn<QString>("filter");
    // A plain eq takes everything after its dot as the value, so the comma and the brackets need
    // no quotes.
    QTest::newRow("eq") << QString(QStringLiteral("content=eq.") + DevBackendProcess::encoded(tricky));
    // Inside a list a comma separates members and a bracket closes it, so the value has to be
    // quoted here, as it does in the or row.
    QTest::newRow("in, quoted member") << QString(QStringLiteral("content=in.") + DevBackendProcess::encoded(QLatin1Char('(') + quoted(tricky) + QStringLiteral(",other)")));
    QTest::newRow("or, quoted operand") << QString(QStringLiteral("or=") + DevBackendProcess::encoded(QStringLiteral("(content.eq.") + quoted(tricky) + QStringLiteral(",content.eq.zzz)")));
    // A double negative that must select the same single row as eq, which shows that the prefix is
    // applied to the operator and not read as part of the value.
    QTest::newRow("not.neq") << QString(QStringLiteral("content=not.neq.") + DevBackendProcess::encoded(tricky));
}

void TestDevBackend::filterValueWithReservedCharactersMatchesExactly()
{
    QFETCH(QString, filter);
    const QString admin = m_backend.signIn(kAdminEmail, kPassword);
    // Must stay the same text as in the _data function, since the filters were built from that
    // copy.
    const QString tricky = QStringLiteral("a,b(c).\"d\"&e=f\\g");
    // The value, and near misses that a sloppy decoder would confuse with it.
    for (const QString &content : {tricky, QStringLiteral("a"), QStringLiteral("a,b(c).\"d\""), QStringLiteral("a,b(c).\"d\"&e=f")}) {
        // The near misses are the value cut at its first comma, before the '&' and before the
        // backslash. A filter that stopped reading at one of these points would find the wrong row
        // instead of none.
        const QJsonObject row{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kAdminId},
                              {QStringLiteral("content"), content}};
        QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/messages"), QJsonDocument(row).toJson(),
                                   {{"Authorization", bearer(admin)}}),
                 201);
    }
    QByteArray body;
    // The filter is appended as it stands because its value is already encoded; encoding it again
    // here would change what is searched for.
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/messages?select=content&") + filter, {},
                               {{"Authorization", bearer(admin)}}, &body),
             200);
    const QJsonArray rows = parse(body).toArray();
    // One row rules out both errors: a filter read too loosely would return some of the near
    // misses, and one read too strictly would return nothing.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("content")).toString(), tricky);
}

// Each row is a request that fails for one reason, with the status and code expected for it. Codes
// of five digits are Postgres's own; those starting with PGRST come from the REST layer before or
// around the query.
void TestDevBackend::writesAnswerPostgresErrorCodes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // The admin renames their own profile to a username that another profile already has, so the
    // uniqueness rule is what stops it.
    QTest::newRow("unique") << QByteArray("PATCH") << QString(QStringLiteral("/rest/v1/profiles?id=eq.") + kAdminId)
                            << QByteArray(R"({"username":"binh.tran"})") << 409 << QStringLiteral("23505");
    // Rows the row rules let through, so that the constraint is what refuses them (the rule is checked first).
    const QByteArray ownTechMessage = QByteArray(R"({"group_id":")") + kTechGroup.toLatin1() + R"(","sender_id":")" + kAdminId.toLatin1() + '"';
    // ownTechMessage is an object without its closing brace; each use adds one more field and
    // closes it. Here that field points at a message that doesn't exist.
    QTest::newRow("foreign key") << QByteArray("POST") << QStringLiteral("/rest/v1/messages")
                                 << QByteArray(ownTechMessage + R"(,"reply_to":"c0000000-0000-4000-8000-000000000999"})")
                                 << 409 << QStringLiteral("23503");
    // The null is written out, because leaving the column out could let a default fill it in and
    // the insert would not be refused for this reason.
    QTest::newRow("not null") << QByteArray("POST") << QStringLiteral("/rest/v1/messages")
                              << QByteArray(ownTechMessage + R"(,"content_type":null})") << 400 << QStringLiteral("23502");
    // The sender is the caller's own id, so only the group is at fault and the row rule answers
    // with 403, not 400 or 409.
    QTest::newRow("row rule: posting into a group one is not in") << QByteArray("POST") << QStringLiteral("/rest/v1/messages")
                              << QByteArray(QByteArray(R"({"group_id":")") + kSalesGroup.toLatin1() + R"(","sender_id":")" + kAdminId.toLatin1() + R"(","content":"x"})")
                              << 403 << QStringLiteral("42501");
    // An unknown column and an unknown operator are both 400 but have different codes: the first
    // names something the table lacks, the second can't be read as a filter at all.
    QTest::newRow("unknown column") << QByteArray("GET") << QStringLiteral("/rest/v1/messages?nope=eq.1") << QByteArray() << 400 << QStringLiteral("42703");
    QTest::newRow("bad operator") << QByteArray("GET") << QStringLiteral("/rest/v1/messages?content=zz.1") << QByteArray() << 400 << QStringLiteral("PGRST100");
    QTest::newRow("unknown procedure") << QByteArray("POST") << QStringLiteral("/rest/v1/rpc/no_such_thing") << QByteArray("{}") << 404 << QStringLiteral("PGRST202");
    // Messages still refer to this account, so the delete is stopped by the same foreign-key code
    // as a bad reference, although nothing is being inserted.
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
    // Every row runs as the admin, so a refusal never comes from being an ordinary user; even the
    // admin can't post into a group they are not in.
    const QString admin = m_backend.signIn(kAdminEmail, kPassword);
    QByteArray answer;
    QCOMPARE(m_backend.request(method, path, body, {{"Authorization", bearer(admin)}}, &answer), status);
    const QJsonObject error = QJsonDocument::fromJson(answer).object();
    QCOMPARE(error.value(QStringLiteral("code")).toString(), code);
    // All the fields have to be present for a client to read; their values are not compared and
    // may be null.
    QVERIFY(error.contains(QStringLiteral("message")) && error.contains(QStringLiteral("details")) && error.contains(QStringLiteral("hint")));
}

// Creates a message, lets someone else try to edit it, then edits it as its sender and reads the
// history. The failed attempt comes first, so a history entry made by it would be counted at the
// end.
void TestDevBackend::editKeepsPreviousTextAndOthersCannotEdit()
{
    const QString admin = m_backend.signIn(kAdminEmail, kPassword);
    const QString cuong = m_backend.signIn(QStringLiteral("cuong.le"), kPassword);
    QByteArray body;
    // The representation header makes the insert return the new row, and the object form of Accept
    // returns it bare instead of in an array, so the id can be read directly.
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
    // The array lists the changed rows. It is empty because the row rule leaves this user nothing
    // to update.
    QCOMPARE(parse(body).toArray().size(), 0);
    // No representation is asked for this time, so a successful edit answers 204 without a body.
    QCOMPARE(m_backend.request("PATCH", QStringLiteral("/rest/v1/messages?id=eq.%1&sender_id=eq.%2").arg(id, kAdminId), edit,
                               {{"Authorization", bearer(admin)}}),
             204);
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/message_edit_history?select=old_content&message_id=eq.%1").arg(id), {},
                               {{"Authorization", bearer(admin)}}, &body),
             200);
    const QJsonArray history = parse(body).toArray();
    // Exactly one entry: the sender's edit stored the earlier text, and the refused edit stored
    // nothing.
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.at(0).toObject().value(QStringLiteral("old_content")).toString(), QStringLiteral("bản đầu"));
}

// Tries one bad token on the REST, auth, procedure and realtime paths, because each of them has to
// check the signature for itself.
void TestDevBackend::forgedTokenIsRefusedEverywhere()
{
    // Uses the id of a real account, so the refusal can't be explained by an unknown user.
    const QString forged = forgedToken(kAdminId);
    QByteArray body;
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/profiles?select=id"), {}, {{"Authorization", bearer(forged)}}, &body), 401);
    QCOMPARE(parse(body).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST301"));
    QCOMPARE(m_backend.request("GET", QStringLiteral("/auth/v1/user"), {}, {{"Authorization", bearer(forged)}}, &body), 401);
    // The auth endpoints report their reason in error_code, while the REST endpoints put it in
    // code, so the two checks read different fields.
    QCOMPARE(parse(body).toObject().value(QStringLiteral("error_code")).toString(), QStringLiteral("bad_jwt"));
    QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/rpc/touch_last_seen"), "{}", {{"Authorization", bearer(forged)}}), 401);
    // Without the project's key nothing gets through either.
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/profiles"), {}, {{"apikey", "wrong"}}), 401);

    PhoenixClient client(m_backend);
    QVERIFY(client.waitConnected());
    // The connection itself succeeds because the user's token travels in the join. A bad token is
    // therefore reported in the join's reply and not by a failed connection.
    client.push(QStringLiteral("realtime:forged"), QStringLiteral("phx_join"), joinPayload(forged, QString()));
    const QJsonObject reply = client.waitReply();
    QCOMPARE(reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("error"));
}

// Three clients join, one message is inserted, and only one client may hear of it. The second
// differs from the first by its filter, the third by its user, so the filter and the row rule are
// tested apart.
void TestDevBackend::realtimeInsertReachesOnlyTheMatchingChannel()
{
    const QString admin = m_backend.signIn(kAdminEmail, kPassword);
    const QString binh = m_backend.signIn(QStringLiteral("binh.tran"), kPassword);
    PhoenixClient tech(m_backend), sales(m_backend), outsider(m_backend);
    QVERIFY(tech.waitConnected() && sales.waitConnected() && outsider.waitConnected());

    // The client's wait for a reply comes right after each join, so all three channels are known
    // to be open before the insert. Otherwise a channel that was still joining would look like one
    // that was rightly left out.
    tech.push(QStringLiteral("realtime:messages:tech"), QStringLiteral("phx_join"), joinPayload(admin, QStringLiteral("group_id=eq.") + kTechGroup));
    const QJsonObject joined = tech.waitReply().value(QStringLiteral("payload")).toObject();
    QCOMPARE(joined.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    // The answer lists the accepted binding with an id given by the server; the id is kept to be
    // matched against the change below.
    const QJsonObject binding = joined.value(QStringLiteral("response")).toObject().value(QStringLiteral("postgres_changes")).toArray().at(0).toObject();
    QCOMPARE(binding.value(QStringLiteral("filter")).toString(), QStringLiteral("group_id=eq.") + kTechGroup);
    sales.push(QStringLiteral("realtime:messages:sales"), QStringLiteral("phx_join"), joinPayload(admin, QStringLiteral("group_id=eq.") + kSalesGroup));
    QCOMPARE(sales.waitReply().value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    // Same filter as `tech`, but this user is not in the group: the row rule keeps the change from them.
    outsider.push(QStringLiteral("realtime:messages:tech"), QStringLiteral("phx_join"), joinPayload(binh, QStringLiteral("group_id=eq.") + kTechGroup));
    // Joining is allowed even to someone outside the group. The rule is applied to each change, so
    // an ok here doesn't mean that rows will arrive.
    QCOMPARE(outsider.waitReply().value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));

    QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/messages"),
                               QJsonDocument(QJsonObject{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kAdminId},
                                                         {QStringLiteral("content"), QStringLiteral("xin chào")}}).toJson(),
                               {{"Authorization", bearer(admin)}}),
             201);
    // The insert's HTTP answer and the change travel on different connections, so the change may
    // come later; the wait ends as soon as it is there.
    QTRY_COMPARE_WITH_TIMEOUT(tech.changes().size(), 1, 10000);
    const QJsonObject payload = tech.changes().first().value(QStringLiteral("payload")).toObject();
    // A change names the bindings it matched, which is how a client with several of them knows
    // where to deliver it.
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
    // Read with the service role, which row rules don't restrict, so messages of every group are
    // covered and not just those of one member.
    QCOMPARE(m_backend.call("GET", QStringLiteral("/rest/v1/messages?select=id,metadata"), m_backend.serviceRoleToken(),
                            QJsonValue::Undefined, &rows),
             200);
    QStringList checked;
    for (const QJsonValue row : rows.toArray()) {
        const QJsonObject metadata = row.toObject().value(QStringLiteral("metadata")).toObject();
        QJsonArray files = metadata.value(QStringLiteral("files")).toArray();
        // The message's own metadata has the same url and mime_type fields as an album entry, so
        // putting it in front lets one loop handle both. A message without a file has an empty
        // path and is skipped below.
        files.prepend(metadata);
        for (const QJsonValue file : std::as_const(files)) {
            const QUrl url(file.toObject().value(QStringLiteral("url")).toString());
            // Only addresses under the object store's path are fetched; any other url is left
            // alone, so the test needs nothing outside the local backend.
            if (!url.path().startsWith(QStringLiteral("/s3/")))
                continue;
            QByteArray body;
            QList<QPair<QByteArray, QByteArray>> headers;
            // The path is sent in encoded form, since a file name may hold spaces or accented
            // letters, and without a token, as a media player would request it.
            const int status = m_backend.request("GET", url.path(QUrl::FullyEncoded), {}, {}, &body, &headers);
            QVERIFY2(status == 200 && !body.isEmpty(), qPrintable(url.path() + QStringLiteral(": ") + QString::number(status)));
            const QString mime = file.toObject().value(QStringLiteral("mime_type")).toString();
            for (const auto &h : std::as_const(headers))
                if (h.first.compare("content-type", Qt::CaseInsensitive) == 0 && !mime.isEmpty())
                    QVERIFY2(QString::fromLatin1(h.second).startsWith(mime.section(u'/', 0, 0)), qPrintable(url.path()));
            checked << url.path();
        }
    }
    // A floor on the number of files. If the urls changed their form, the loop would skip them all
    // and the test would otherwise pass without checking anything.
    QVERIFY(checked.size() >= 20);
}

// The call service's signalling relay: the members of one channel find each other through it and reach no
// one else.
void TestDevBackend::mediaRelayJoinsAndRelaysWithinOneChannel()
{
    const QString channel = boardCall();
    kv::test::MediaGrant an, binh;
    RtcSignalClient anClient(m_backend), binhClient(m_backend);
    const QJsonObject anJoined = joinAs(anClient, QStringLiteral("an.nguyen"), channel, &an);
    QCOMPARE(anJoined.value(QStringLiteral("uid")).toInteger(), an.uid);
    // The first to join finds nobody there; the list holds the others only, never the one who
    // asks.
    QCOMPARE(anJoined.value(QStringLiteral("peers")).toArray(), QJsonArray{});
    // A media token is no sign-in.
    QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/profiles?select=id"), {}, {{"Authorization", bearer(an.token)}}), 401);
    const QJsonObject binhJoined = joinAs(binhClient, QStringLiteral("binh.tran"), channel, &binh);
    // Peers are told of each other from both sides: the newcomer gets the list in its answer, and
    // those already present get a peer-joined message.
    QCOMPARE(binhJoined.value(QStringLiteral("peers")).toArray(), QJsonArray{double(an.uid)});
    QCOMPARE(anClient.take(QStringLiteral("peer-joined")).value(QStringLiteral("uid")).toInteger(), binh.uid);

    // The relay doesn't need a working session description; the object only has to arrive as it
    // was sent.
    const QJsonObject offer{{QStringLiteral("kind"), QStringLiteral("offer")}, {QStringLiteral("sdp"), QStringLiteral("v=0")}};
    anClient.send(QJsonObject{{QStringLiteral("type"), QStringLiteral("signal")}, {QStringLiteral("to"), double(binh.uid)}, {QStringLiteral("data"), offer}});
    const QJsonObject relayed = binhClient.take(QStringLiteral("signal"));
    // The sender addresses a message with "to" and the receiver sees "from", which the relay fills
    // in, so a client can't be misled about who is calling.
    QCOMPARE(relayed.value(QStringLiteral("from")).toInteger(), an.uid);
    QCOMPARE(relayed.value(QStringLiteral("data")).toObject(), offer);

    // Cường in a call of his own channel aims at An's uid: nothing reaches An. His next message, to his
    // own partner, is handled after it, and An's renewal answer comes after anything sent to An before.
    const QString other = kv::test::placeCall(m_backend, QStringLiteral("cuong.le"), kv::test::seed::kTechGroup);
    QVERIFY(!other.isEmpty());
    RtcSignalClient cuongClient(m_backend), partnerClient(m_backend);
    kv::test::MediaGrant cuong;
    // This pair has to be in a different call, because the relay must tell channels apart even
    // when a valid member sends to a uid that exists elsewhere.
    QVERIFY(!joinAs(cuongClient, QStringLiteral("cuong.le"), other, &cuong).isEmpty());
    QVERIFY(!joinAs(partnerClient, QStringLiteral("duc.hoang"), other).isEmpty());
    for (const qint64 to : {an.uid, binh.uid})
        cuongClient.send(QJsonObject{{QStringLiteral("type"), QStringLiteral("signal")}, {QStringLiteral("to"), double(to)}, {QStringLiteral("data"), offer}});
    const qint64 partnerUid = cuongClient.take(QStringLiteral("peer-joined")).value(QStringLiteral("uid")).toInteger();
    cuongClient.send(QJsonObject{{QStringLiteral("type"), QStringLiteral("signal")}, {QStringLiteral("to"), double(partnerUid)}, {QStringLiteral("data"), offer}});
    QCOMPARE(partnerClient.take(QStringLiteral("signal")).value(QStringLiteral("from")).toInteger(), cuong.uid);
    // The same token is offered again only to get an answer, which marks the point up to which the
    // messages to this client have arrived.
    anClient.send(QJsonObject{{QStringLiteral("type"), QStringLiteral("renew")}, {QStringLiteral("token"), an.token}, {QStringLiteral("id"), 1}});
    QVERIFY(!anClient.take(QStringLiteral("renewed")).isEmpty());
    QCOMPARE(anClient.messagesOf(QStringLiteral("signal")).size(), 0);
    // The one signal is the offer taken earlier, so the count includes messages already taken.
    QCOMPARE(binhClient.messagesOf(QStringLiteral("signal")).size(), 1);
}

// Three members share a channel; one leaves properly and one loses its connection. The others must
// be told in both cases, with a different reason for each.
void TestDevBackend::mediaRelayAnnouncesLeavesAndDrops()
{
    const QString channel = boardCall();
    RtcSignalClient an(m_backend), binh(m_backend), cuong(m_backend);
    kv::test::MediaGrant binhGrant, cuongGrant;
    QVERIFY(!joinAs(an, QStringLiteral("an.nguyen"), channel).isEmpty());
    QVERIFY(!joinAs(binh, QStringLiteral("binh.tran"), channel, &binhGrant).isEmpty());
    // All three must be in before anyone leaves, since peer-left goes only to those who are
    // present at that moment.
    QVERIFY(!joinAs(cuong, QStringLiteral("cuong.le"), channel, &cuongGrant).isEmpty());

    binh.send(QJsonObject{{QStringLiteral("type"), QStringLiteral("leave")}});
    for (RtcSignalClient *c : {&an, &cuong}) {
        const QJsonObject left = c->take(QStringLiteral("peer-left"));
        QCOMPARE(left.value(QStringLiteral("uid")).toInteger(), binhGrant.uid);
        QCOMPARE(left.value(QStringLiteral("reason")).toString(), QStringLiteral("Quit"));
    }
    // Leaving ends the connection too, and the client waits for it to be closed instead of closing
    // it itself.
    QTRY_VERIFY(binh.closed);

    // Cuts the socket without a leave message or a closing handshake, the way a lost network would
    // look to the relay.
    cuong.socket.abort();
    // The first peer-left was taken in the loop above, so this one is about the second member to
    // go.
    const QJsonObject dropped = an.take(QStringLiteral("peer-left"));
    QCOMPARE(dropped.value(QStringLiteral("uid")).toInteger(), cuongGrant.uid);
    QCOMPARE(dropped.value(QStringLiteral("reason")).toString(), QStringLiteral("ServerTimeOut"));
}

// The token kinds are keywords that the test turns into one changed part of an otherwise correct
// join. A token for something else is invalid, an expired one has its own code so a client can ask
// for another, and a missing one is a bad request.
void TestDevBackend::mediaRelayRefusesTokensNotForTheJoin_data()
{
    QTest::addColumn<QString>("tokenKind");
    QTest::addColumn<QString>("code");
    QTest::newRow("another channel's token") << u"other-channel"_s << u"INVALID_TOKEN"_s;
    QTest::newRow("another member's token") << u"other-uid"_s << u"INVALID_TOKEN"_s;
    QTest::newRow("another service's token") << u"other-app"_s << u"INVALID_TOKEN"_s;
    QTest::newRow("a sign-in token") << u"access"_s << u"INVALID_TOKEN"_s;
    QTest::newRow("a made-up token") << u"made-up"_s << u"INVALID_TOKEN"_s;
    QTest::newRow("an expired token") << u"expired"_s << u"TOKEN_EXPIRE"_s;
    QTest::newRow("no token") << u"none"_s << u"INVALID_PARAMS"_s;
}

// An outsider, or a member with a token that is not for this join, is refused and disconnected.
void TestDevBackend::mediaRelayRefusesTokensNotForTheJoin()
{
    QFETCH(QString, tokenKind);
    QFETCH(QString, code);
    const QString channel = boardCall();
    const QString appId = kv::builtInDeployment().callAppId;
    QString joinChannel = channel, joinApp = appId;
    // The lifetime is set before the grant is asked for, because it applies to tokens issued
    // afterwards. With 0 the token has ended by the time it is used.
    if (tokenKind == QLatin1String("expired"))
        QVERIFY(kv::test::setMediaTokenTtl(m_backend, 0));
    const kv::test::MediaGrant an = kv::test::mediaGrant(m_backend, QStringLiteral("an.nguyen"), channel);
    QVERIFY(!an.token.isEmpty());
    // A JSON value and not a string, so that the last case can send a real null.
    QJsonValue token = an.token;
    qint64 uid = an.uid;
    if (tokenKind == QLatin1String("other-channel")) {
        // A second call in the same group by the same caller: the member would be welcome there,
        // but the token belongs to the first call.
        joinChannel = kv::test::placeCall(m_backend, QStringLiteral("binh.tran"), kv::test::seed::kBoardGroup);
        QVERIFY(!joinChannel.isEmpty());
    } else if (tokenKind == QLatin1String("other-uid")) {
        // Only the uid is replaced. The token stays the first member's, and both belong to the
        // same channel, so the mismatch between the two is the single fault.
        uid = kv::test::mediaGrant(m_backend, QStringLiteral("binh.tran"), channel).uid;
    } else if (tokenKind == QLatin1String("other-app")) {
        joinApp = u"another-app"_s;
    } else if (tokenKind == QLatin1String("access")) {
        // A genuine token, but for signing in. Together with the check that a media token is
        // refused by REST, this shows that neither kind stands in for the other.
        token = m_backend.tokenOf(QStringLiteral("an.nguyen"));
    } else if (tokenKind == QLatin1String("made-up")) {
        token = u"dev-0123456789abcdef"_s;
    } else if (tokenKind == QLatin1String("none")) {
        token = QJsonValue::Null;
    }

    RtcSignalClient client(m_backend);
    QVERIFY(client.waitConnected());
    // The message is written out by hand because joinAs can only send a matching set of values.
    client.send(QJsonObject{{QStringLiteral("type"), QStringLiteral("join")}, {QStringLiteral("appId"), joinApp},
                            {QStringLiteral("channel"), joinChannel}, {QStringLiteral("token"), token}, {QStringLiteral("uid"), double(uid)}});
    QCOMPARE(client.take(QStringLiteral("error")).value(QStringLiteral("code")).toString(), code);
    QTRY_VERIFY(client.closed);
    // Checked after the connection has closed, when no late answer can follow.
    QCOMPARE(client.messagesOf(QStringLiteral("joined")).size(), 0);
}

// Covers a token that is about to end: the warning, a renewal with the wrong token, and one with
// the right token, all on the same connection.
void TestDevBackend::mediaRelayWarnsBeforeTheTokenEndsAndTakesARenewal()
{
    const QString channel = boardCall();
    // Less than the warning time is left from the start: the warning comes at once.
    QVERIFY(kv::test::setMediaTokenTtl(m_backend, 20));
    RtcSignalClient an(m_backend);
    kv::test::MediaGrant grant;
    const QJsonObject joined = joinAs(an, QStringLiteral("an.nguyen"), channel, &grant);
    QVERIFY(!joined.isEmpty());
    QVERIFY(!an.take(QStringLiteral("token-will-expire")).isEmpty());

    // From here on, grants get a different lifetime. It has to be longer than the first by more
    // than a minute for the last expiry check to hold.
    QVERIFY(kv::test::setMediaTokenTtl(m_backend, -1));
    const kv::test::MediaGrant others = kv::test::mediaGrant(m_backend, QStringLiteral("binh.tran"), channel);
    // The token is valid for this channel but belongs to another member, so a renewal must be tied
    // to the uid that joined. The refusal leaves the connection open, as the next renewal shows.
    an.send(QJsonObject{{QStringLiteral("type"), QStringLiteral("renew")}, {QStringLiteral("token"), others.token}, {QStringLiteral("id"), 7}});
    const QJsonObject refused = an.take(QStringLiteral("renew-failed"));
    QCOMPARE(refused.value(QStringLiteral("code")).toString(), QStringLiteral("INVALID_TOKEN"));
    // The id chosen by the client comes back in the answer, which is how it matches answers to
    // requests: 7 for the refused one and 8 for the accepted one.
    QCOMPARE(refused.value(QStringLiteral("id")).toInt(), 7);

    const kv::test::MediaGrant fresh = kv::test::mediaGrant(m_backend, QStringLiteral("an.nguyen"), channel);
    // The same member gets the same uid in the same channel again, which is what makes the fresh
    // token fit the running connection.
    QCOMPARE(fresh.uid, grant.uid);
    an.send(QJsonObject{{QStringLiteral("type"), QStringLiteral("renew")}, {QStringLiteral("token"), fresh.token}, {QStringLiteral("id"), 8}});
    const QJsonObject renewed = an.take(QStringLiteral("renewed"));
    QCOMPARE(renewed.value(QStringLiteral("id")).toInt(), 8);
    // The expiry must really have moved; an answer that merely repeated the old one would fail.
    QVERIFY(renewed.value(QStringLiteral("expiresAt")).toInteger() > joined.value(QStringLiteral("expiresAt")).toInteger() + 60);
    QVERIFY(!an.closed);
    // One warning in all: the renewal ended the need for another, and neither attempt produced a
    // second.
    QCOMPARE(an.messagesOf(QStringLiteral("token-will-expire")).size(), 1);
}

// At the token's end the holder is told and let go, and the others see it drop.
void TestDevBackend::mediaRelayEndsAConnectionWhoseTokenEnded()
{
    const QString channel = boardCall();
    RtcSignalClient an(m_backend), binh(m_backend);
    // Joins before the lifetime is shortened, so this member's own token outlives the test and it
    // can watch the other one go.
    QVERIFY(!joinAs(an, QStringLiteral("an.nguyen"), channel).isEmpty());
    QVERIFY(kv::test::setMediaTokenTtl(m_backend, 1));
    kv::test::MediaGrant binhGrant;
    QVERIFY(!joinAs(binh, QStringLiteral("binh.tran"), channel, &binhGrant).isEmpty());
    // The holder is told first and disconnected afterwards, so a client can tell an ended token
    // from a network fault.
    QVERIFY(!binh.take(QStringLiteral("token-did-expire")).isEmpty());
    QTRY_VERIFY(binh.closed);
    const QJsonObject left = an.take(QStringLiteral("peer-left"));
    QCOMPARE(left.value(QStringLiteral("uid")).toInteger(), binhGrant.uid);
    // The others see the same reason as for a lost connection and not the one for leaving, since
    // the member didn't choose to go.
    QCOMPARE(left.value(QStringLiteral("reason")).toString(), QStringLiteral("ServerTimeOut"));
}

// Supplies a main with an event loop but no GUI, which is enough for the sockets and works without
// a display. The moc output is included below because the class with Q_OBJECT is defined in a
// source file.
QTEST_GUILESS_MAIN(TestDevBackend)
#include "tst_devbackend.moc"
