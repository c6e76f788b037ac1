// The local backend speaks the services' own wire formats and stays up under what a caller may send: version 1
// realtime frames, broadcast acknowledgements on request, procedure answers read like tables, form-decoded
// query strings and array literals in logic trees; nesting is bounded and bodies are judged before they are
// read; JSON paths of any length are read in one pass and a message's content holds at most 1 MiB.
#include "devbackend_process.h"
#include "phoenix_client.h"
#include "seed_ids.h"

#include "config/deployment.h"
#include "services/uploads/sigv4.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <algorithm>

using kv::test::DevBackendProcess;
using kv::test::PhoenixClient;
using namespace kv::test::seed;

namespace {

// The seeded message that the array literal test hides and the size test tries to edit, both with
// Cường's token. kNoSuchId serves as the term of a logic tree that is meant to match no row, so
// that the result rests on the other term alone.
const QString kCuongsTechMessage = QStringLiteral("c0000000-0000-4000-8000-000000000014");
const QString kNoSuchId = QStringLiteral("00000000-0000-4000-8000-000000000000");
// 209,715,200 bytes. The figure is only ever announced in a Content-Length header; no test sends a
// body of that size.
constexpr qint64 k200MB = 200LL * 1024 * 1024;

} // namespace

// One backend process serves the whole run, while its data is reset and Cường signed in anew
// before each data row. Tests may therefore write freely, but must create or change what they need
// themselves. Qt Test calls initTestCase() before the _data() functions, and
// bodiesAreJudgedBeforeTheyAreRead_data() depends on it: it asks the running backend for its port
// and key while building its rows.
class TestDevBackendWire : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the test functions, so none of them has to check
        // that the backend is running.
        QVERIFY2(m_backend.start(), "the local backend did not start");
    }
    void init()
    {
        // The reset comes before the sign-in, so that the token is issued against the data the
        // test is going to see. If either step fails, Qt Test does not run the row.
        QVERIFY(m_backend.resetData());
        m_cuong = m_backend.signIn(QStringLiteral("cuong.le"), kPassword);
        QVERIFY(!m_cuong.isEmpty());
    }

    void realtimeFramesCarryNoJoinRef();
    void broadcastIsAcknowledgedOnlyWhenAsked_data();
    void broadcastIsAcknowledgedOnlyWhenAsked();
    void procedureAnswersAreReadLikeATable();
    void plusInTheQueryIsASpace_data();
    void plusInTheQueryIsASpace();
    void arrayLiteralInsideALogicTree_data();
    void arrayLiteralInsideALogicTree();
    void nestingIsBoundedAndTheBackendStaysUp_data();
    void nestingIsBoundedAndTheBackendStaysUp();
    void bodiesAreJudgedBeforeTheyAreRead_data();
    void bodiesAreJudgedBeforeTheyAreRead();
    void chunkedBodiesAreReadAsHttpSays_data();
    void chunkedBodiesAreReadAsHttpSays();
    void tokensAreTakenOnlyFromTheirStart_data();
    void tokensAreTakenOnlyFromTheirStart();
    void jsonPathsPickTheirValue_data();
    void jsonPathsPickTheirValue();
    void longJsonPathsAreRead();
    void aContentOverOneMebibyteIsRefused_data();
    void aContentOverOneMebibyteIsRefused();

private:
    // Sends a request's head alone, its body announced but never sent, and returns the status of the answer
    // (0 when none comes within 10 s).
    int statusForHeadAlone(const QByteArray &head) const
    {
        // The bytes go out on a plain socket exactly as given, which lets a test announce a body
        // and withhold it, or send malformed chunk sizes. chunkedBodiesAreReadAsHttpSays() makes
        // use of this and passes a whole request, chunks included. A failed connection also yields
        // 0.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_backend.port()));
        if (!socket.waitForConnected(5000))
            return 0;
        socket.write(head);
        QByteArray got;
        QDeadlineTimer deadline(10000);
        // The first line break completes the status line, and nothing after it is needed. A wait
        // that fails on a closed socket ends the loop at once; one that merely timed out leaves it
        // to the deadline.
        while (!got.contains("\r\n") && !deadline.hasExpired()) {
            // The floor of 1 ms covers a deadline that runs out between the loop's check and this
            // call.
            if (socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                got += socket.readAll();
            else if (socket.state() != QAbstractSocket::ConnectedState)
                break;
        }
        // "HTTP/1.1 " is nine characters long, so "HTTP/1.1 401 ..." gives "401" from position 9.
        // An empty or differently started answer gives 0, which no row expects and which therefore
        // fails the comparison.
        return got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0;
    }

    // Shared by all tests, so a request that brought the process down would also break the tests
    // after it; two of them ask /health at the end to catch this where it happens.
    DevBackendProcess m_backend;
    // Cường's access token, replaced in init() for each row. It is a three-part JWT, which
    // tokensAreTakenOnlyFromTheirStart() takes apart.
    QString m_cuong;
};

// Takes one channel through join, presence, a database change and leave, so that every kind of
// frame listed at the end has arrived, and only then inspects the keys of all frames collected on
// the way.
void TestDevBackendWire::realtimeFramesCarryNoJoinRef()
{
    PhoenixClient client(m_backend);
    QVERIFY(client.waitConnected());
    const QString topic = QStringLiteral("realtime:wire");
    // The change filter names the tech group, the same group the message below is inserted into;
    // with another group the wait for a change would time out.
    client.push(topic, QStringLiteral("phx_join"),
                kv::test::phoenixJoin(m_cuong, QJsonArray{kv::test::phoenixChanges(QStringLiteral("messages"), QStringLiteral("group_id=eq.") + kTechGroup)},
                                      true, kCuongId));
    QCOMPARE(client.waitStatus(), QStringLiteral("ok"));
    client.push(topic, QStringLiteral("presence"),
                QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")}, {QStringLiteral("event"), QStringLiteral("track")},
                            {QStringLiteral("payload"), QJsonObject{{QStringLiteral("user_id"), kCuongId}}}});
    QCOMPARE(client.waitStatus(), QStringLiteral("ok"));
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/messages"), m_cuong,
                            QJsonObject{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kCuongId},
                                        {QStringLiteral("content"), QStringLiteral("xin chào")}}),
             201);
    // The change travels over the socket, independently of the HTTP answer to the insert, so it
    // has to be waited for.
    QTRY_COMPARE(client.changes().size(), 1);
    // Waiting for phx_close puts that frame into the collection before the loop below reads it.
    client.push(topic, QStringLiteral("phx_leave"), {});
    QTRY_COMPARE(client.framesOf(QStringLiteral("phx_close")).size(), 1);

    QSet<QString> events;
    for (const QJsonObject &frame : std::as_const(client.frames)) {
        events << frame.value(QStringLiteral("event")).toString();
        // Both lists are in alphabetical order and compared whole, so a surplus key such as
        // join_ref fails as surely as a missing one.
        QStringList keys = frame.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("event"), QStringLiteral("payload"), QStringLiteral("ref"), QStringLiteral("topic")}));
    }
    // Without this check the loop would also pass if some kind of frame had never arrived. The
    // event's name is the failure message, so the log tells which one is absent.
    for (const char *event : {"phx_reply", "system", "presence_state", "presence_diff", "postgres_changes", "phx_close"})
        QVERIFY2(events.contains(QString::fromLatin1(event)), event);
}

void TestDevBackendWire::broadcastIsAcknowledgedOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("ack");
    QTest::newRow("channel asked for acknowledgements") << true;
    QTest::newRow("channel did not ask") << false;
}

// The same broadcast is pushed on a channel joined with or without acknowledgements, and the reply
// is looked up by the reference push() returned for that one message.
void TestDevBackendWire::broadcastIsAcknowledgedOnlyWhenAsked()
{
    QFETCH(bool, ack);
    PhoenixClient client(m_backend);
    QVERIFY(client.waitConnected());
    const QString topic = QStringLiteral("realtime:read-sync:") + kCuongId;
    client.push(topic, QStringLiteral("phx_join"), kv::test::phoenixJoin(m_cuong, {}, ack));
    QCOMPARE(client.waitStatus(), QStringLiteral("ok"));
    const QString ref = client.push(topic, QStringLiteral("broadcast"),
                                    QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")}, {QStringLiteral("event"), QStringLiteral("read_synced")},
                                                {QStringLiteral("payload"), QJsonObject{{QStringLiteral("group_id"), kTechGroup}}}});
    // The look at the replies comes after this exchange because one row expects no reply: checked
    // straight after the push, a reply still on its way would look the same as none.
    QVERIFY(client.sync());
    QCOMPARE(client.replyTo(ref), ack);
}

// Fetches the procedure's full answer first and does the picking, sorting and cutting here, then
// asks the backend for the same through the query string. The expected counts thus come from the
// data itself and need no update when the seed changes them.
void TestDevBackendWire::procedureAnswersAreReadLikeATable()
{
    QJsonValue all;
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/get_groups_preview"), m_cuong, QJsonObject{}, &all), 200);
    const QStringList wanted{kBoardGroup, kTechGroup, kTopicGroup};
    QList<QJsonObject> expected;
    for (const auto &v : all.toArray()) {
        const QJsonObject row = v.toObject();
        // Keeps the three wanted groups and just the two columns the second request selects; a
        // further column in the backend's answer would make the arrays differ.
        if (wanted.contains(row.value(QStringLiteral("group_id")).toString()))
            expected << QJsonObject{{QStringLiteral("group_id"), row.value(QStringLiteral("group_id"))},
                                    {QStringLiteral("unread_count"), row.value(QStringLiteral("unread_count"))}};
    }
    // All three groups must be present: the limit of 2 then really cuts one off, and the indexes 0
    // and 1 below are valid.
    QCOMPARE(expected.size(), 3);
    // Descending, to match order=group_id.desc.
    std::sort(expected.begin(), expected.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("group_id")).toString() > b.value(QStringLiteral("group_id")).toString();
    });
    QJsonValue picked;
    // The filter leaves three rows and the limit drops the one with the smallest id. Arrays
    // compare in order, so the final check covers the sorting as well as the selection.
    QCOMPARE(m_backend.call("POST",
                            QStringLiteral("/rest/v1/rpc/get_groups_preview?select=group_id,unread_count&group_id=in.(%1)&order=group_id.desc&limit=2")
                                .arg(wanted.join(QLatin1Char(','))),
                            m_cuong, QJsonObject{}, &picked),
             200);
    QCOMPARE(picked.toArray(), (QJsonArray{expected[0], expected[1]}));
}

void TestDevBackendWire::plusInTheQueryIsASpace_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("found");
    // "Lê+Văn%2BCường" decodes to "Lê Văn+Cường", the stored name, and finds one row. With "+" in
    // both places it decodes to "Lê Văn Cường", which nobody is called, so the last row expects 0.
    QTest::newRow("\"+\" is a space, \"%2B\" a plus") << "+" << "%2B" << 1;
    QTest::newRow("\"%20\" is a space too") << "%20" << "%2B" << 1;
    QTest::newRow("a \"+\" never stands for itself") << "+" << "+" << 0;
}

void TestDevBackendWire::plusInTheQueryIsASpace()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, found);
    // The new name holds both a space and a real plus, so a decoder that confuses the two in
    // either direction misses it.
    QCOMPARE(m_backend.call("PATCH", QStringLiteral("/rest/v1/profiles?id=eq.") + kCuongId, m_cuong,
                            QJsonObject{{QStringLiteral("display_name"), QStringLiteral("Lê Văn+Cường")}}),
             204);
    QJsonValue rows;
    // Only the three words are percent-encoded. The separators are joined in as the row spells
    // them, since encoding them too would turn a bare "+" into "%2B" and erase the difference
    // under test.
    QCOMPARE(m_backend.call("GET",
                            QStringLiteral("/rest/v1/profiles?select=id&display_name=eq.") + DevBackendProcess::encoded(QStringLiteral("Lê")) + first
                                + DevBackendProcess::encoded(QStringLiteral("Văn")) + second + DevBackendProcess::encoded(QStringLiteral("Cường")),
                            m_cuong, {}, &rows),
             200);
    QCOMPARE(rows.toArray().size(), found);
}

void TestDevBackendWire::arrayLiteralInsideALogicTree_data()
{
    QTest::addColumn<QString>("tree");
    // The comma between the two ids is the crux: inside the braces it belongs to the array, while
    // elsewhere in the tree it separates terms.
    const QString ids = kDungId + QLatin1Char(',') + kCuongId;
    // "ov" asks for a shared element and "cs" for containment. A parser that split at each comma
    // would cut this tree into three pieces instead of two.
    QTest::newRow("unquoted, commas and all") << QString(QStringLiteral("(hidden_for.ov.{") + ids + QStringLiteral("},id.eq.") + kNoSuchId + QLatin1Char(')'));
    QTest::newRow("quoted") << QString(QStringLiteral("(hidden_for.ov.\"{") + ids + QStringLiteral("}\",id.eq.") + kNoSuchId + QLatin1Char(')'));
    QTest::newRow("inside a nested and") << QString(QStringLiteral("(id.eq.") + kNoSuchId + QStringLiteral(",and(hidden_for.cs.{") + kCuongId
                                                    + QStringLiteral("},hidden_for.not.cs.{") + ids + QStringLiteral("}))"));
}

void TestDevBackendWire::arrayLiteralInsideALogicTree()
{
    QFETCH(QString, tree);
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/hide_message_for_user"), m_cuong,
                            QJsonObject{{QStringLiteral("p_message_id"), kCuongsTechMessage}, {QStringLiteral("p_user_id"), kCuongId}}),
             200);
    QJsonValue rows;
    // The tree is encoded as a whole, so braces, quotes and commas reach the backend's parser
    // intact. Comparing the entire answer also fails when any other message slips through.
    QCOMPARE(m_backend.call("GET", QStringLiteral("/rest/v1/messages?select=id&or=") + DevBackendProcess::encoded(tree), m_cuong, {}, &rows), 200);
    // Hidden for Cường alone: in {Dung, Cường}, containing {Cường}, not containing both.
    QCOMPARE(rows.toArray(), (QJsonArray{QJsonObject{{QStringLiteral("id"), kCuongsTechMessage}}}));
}

void TestDevBackendWire::nestingIsBoundedAndTheBackendStaysUp_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // The leading "or=(" is itself a level, hence depth - 1 repeats and depth closing brackets:
    // depth 2 gives "or=(or(id.eq.…))".
    const auto orTree = [](int depth) {
        return QString(QStringLiteral("or=(") + QStringLiteral("or(").repeated(depth - 1) + QStringLiteral("id.eq.") + kNoSuchId
                       + QStringLiteral(")").repeated(depth));
    };
    // Here the outer list does not count as a level: depth 1 gives "select=id,a(id)" and depth 2
    // "select=id,a(a(id))".
    const auto select = [](int depth) {
        return QString(QStringLiteral("select=id,") + QStringLiteral("a(").repeated(depth) + QStringLiteral("id") + QStringLiteral(")").repeated(depth));
    };
    // The rows with 64 and 65 levels pin the bound from both sides; the very deep ones would
    // exhaust the stack of a parser that recursed without a bound.
    QTest::newRow("logic tree 10,000 deep") << orTree(10000) << 400 << "PGRST100";
    QTest::newRow("logic tree 64 deep") << orTree(64) << 200 << QString();
    QTest::newRow("logic tree 65 deep") << orTree(65) << 400 << "PGRST100";
    QTest::newRow("embedded resources 20,000 deep") << select(20000) << 400 << "PGRST100";
    // The status is 400 on both sides of this bound, so the code tells them apart: PGRST200 means
    // the parser accepted the 64 levels and the lookup of "a" failed, PGRST100 that parsing itself
    // stopped.
    QTest::newRow("embedded resources 64 deep: parsed, then no such relationship") << select(64) << 400 << "PGRST200";
    QTest::newRow("embedded resources 65 deep") << select(65) << 400 << "PGRST100";
}

void TestDevBackendWire::nestingIsBoundedAndTheBackendStaysUp()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, code);
    QJsonValue answer;
    QCOMPARE(m_backend.call("GET", QStringLiteral("/rest/v1/messages?") + query, QString(), {}, &answer), status);
    // A successful answer carries no error code, so the row with 200 leaves the code empty and
    // skips this check.
    if (!code.isEmpty())
        QCOMPARE(answer.toObject().value(QStringLiteral("code")).toString(), code);
    // The status above only shows that this request was answered; a further request shows that the
    // process outlived it.
    QCOMPARE(m_backend.request("GET", QStringLiteral("/health")), 200);
}

void TestDevBackendWire::bodiesAreJudgedBeforeTheyAreRead_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("status");
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(m_backend.port()) + "\r\n";
    // Ends with the blank line that closes a head, so it has to be the last piece of every head it
    // is used in.
    const QByteArray length = "Content-Length: " + QByteArray::number(k200MB) + "\r\n\r\n";
    const QByteArray key = "apikey: " + m_backend.anonKey().toUtf8() + "\r\n";
    QTest::newRow("web API without a token") << QByteArray("POST /api/account/delete HTTP/1.1\r\n" + host + length) << 401;
    QTest::newRow("web API with a forged token")
        << QByteArray("POST /api/account/delete HTTP/1.1\r\n" + host + "Authorization: Bearer abc.def.ghi\r\n" + length) << 401;
    QTest::newRow("object store without a signature") << QByteArray("PUT /s3/kestrovane-local/chat/big.bin HTTP/1.1\r\n" + host + length) << 403;
    // Both REST rows announce the same 200 MiB. With the key alone the size is what gets refused,
    // 413; with a forged token added the answer is 401, so the token is judged before the size.
    QTest::newRow("REST with the project key, over the limit") << QByteArray("POST /rest/v1/messages HTTP/1.1\r\n" + host + key + length) << 413;
    QTest::newRow("REST with a forged token") << QByteArray("POST /rest/v1/messages HTTP/1.1\r\n" + host + key
                                                            + "Authorization: Bearer abc.def.ghi\r\n" + length)
                                              << 401;

    // A correctly signed upload one byte over the store's 100 MiB.
    const kv::Deployment &d = kv::deployment();
    const QString path = QStringLiteral("/s3/") + d.objectStoreBucket + QStringLiteral("/chat/huge.bin");
    // One timestamp goes both into the signature and into the header sent below; taking the time
    // twice could produce two values and a signature that does not match.
    const QByteArray date = kv::sigv4::amzDate(QDateTime::currentDateTimeUtc());
    // The body never arrives, so any text will do for the hash. What matters is that the signed
    // request and the x-amz-content-sha256 header carry the same value.
    const QByteArray payloadHash = kv::sigv4::sha256Hex("whatever the body would be");
    kv::sigv4::Request request;
    request.method = "PUT";
    request.canonicalUri = kv::sigv4::encodePath(path);
    // The host is signed with its port, just as the Host header sends it; leaving the port out
    // would break the signature.
    request.headers = {{"host", "127.0.0.1:" + QByteArray::number(m_backend.port())}, {"x-amz-content-sha256", payloadHash}, {"x-amz-date", date}};
    request.payloadHash = payloadHash;
    const QByteArray authorization =
        kv::sigv4::sign(request, {d.objectStoreAccessKey, d.objectStoreSecretKey, d.objectStoreRegion}, date).authorization;
    // Announces 104,857,601 bytes. The length is not among the headers handed to sign(). The
    // expected 400, as against 403 for the unsigned upload, shows that the signature was accepted
    // and the size refused.
    QTest::newRow("object store, signed, over 100 MiB")
        << QByteArray("PUT " + path.toUtf8() + " HTTP/1.1\r\n" + host + "x-amz-date: " + date + "\r\nx-amz-content-sha256: " + payloadHash
                      + "\r\nAuthorization: " + authorization + "\r\nContent-Length: " + QByteArray::number(100LL * 1024 * 1024 + 1) + "\r\n\r\n")
        << 400;
}

void TestDevBackendWire::bodiesAreJudgedBeforeTheyAreRead()
{
    QFETCH(QByteArray, head);
    QFETCH(int, status);
    // A backend that waited for the announced body before judging it would send nothing, and the
    // helper would return 0 after its deadline instead of the expected status.
    QCOMPARE(statusForHeadAlone(head), status);
    QCOMPARE(m_backend.request("GET", QStringLiteral("/health")), 200);
}

void TestDevBackendWire::chunkedBodiesAreReadAsHttpSays_data()
{
    QTest::addColumn<QByteArray>("sizeLine"); // %1 stands for the chunk's size in lower-case hex
    QTest::addColumn<int>("status");
    QTest::newRow("sizes alone") << QByteArray("%1") << 201;
    QTest::newRow("sizes with extensions") << QByteArray("%1;part=yes") << 201;
    QTest::newRow("sizes with a blank before extensions") << QByteArray("%1 ;part") << 201;
    // The "U" never reaches the wire: the test strips it and takes it as the sign to write the hex
    // digits in upper case.
    QTest::newRow("upper-case sizes") << QByteArray("%1U") << 201;
    QTest::newRow("a signed size") << QByteArray("+%1") << 400;
    QTest::newRow("a size written 0x") << QByteArray("0x%1") << 400;
    // Has no %1, so no digits are put in and the line starts with the extension.
    QTest::newRow("no size") << QByteArray(";part") << 400;
}

void TestDevBackendWire::chunkedBodiesAreReadAsHttpSays()
{
    QFETCH(QByteArray, sizeLine);
    QFETCH(int, status);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kCuongId},
                                                      {QStringLiteral("content"), QStringLiteral("từng khúc")}})
                                .toJson(QJsonDocument::Compact);
    // Builds the size line for one chunk. For 26 bytes "%1;part=yes" becomes "1a;part=yes" and
    // "%1U" becomes "1A". The marker is removed before the digits are put in.
    const auto line = [&](qsizetype size) -> QByteArray {
        const QByteArray hex = QByteArray::number(size, 16);
        const bool upper = sizeLine.endsWith('U');
        return QByteArray(sizeLine).replace("U", "").replace("%1", upper ? hex.toUpper() : hex) + "\r\n";
    };
    QByteArray chunked;
    // 26 is 1a in hex, so a full chunk's size contains a letter and the upper-case row differs
    // from the plain one. Chunks are cut by bytes, without regard to letters, so the body makes
    // sense only once it is joined again.
    for (qsizetype at = 0; at < body.size(); at += 26) {
        const QByteArray part = body.mid(at, 26);
        chunked += line(part.size()) + part + "\r\n";
    }
    chunked += line(0) + "\r\n"; // the last chunk, then no trailers
    const QByteArray request = "POST /rest/v1/messages HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + m_backend.anonKey().toUtf8()
                               + "\r\nAuthorization: Bearer " + m_cuong.toUtf8()
                               + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked;
    // The request is complete here, chunks and all; the helper just returns the status.
    QCOMPARE(statusForHeadAlone(request), status);
    QJsonValue rows;
    // Looks the message up by its exact content: one row proves that the chunks were joined
    // without loss or stray size lines, none that a refused request stored nothing.
    m_backend.call("GET", QStringLiteral("/rest/v1/messages?select=id&content=eq.") + DevBackendProcess::encoded(QStringLiteral("từng khúc")),
                   m_cuong, {}, &rows);
    QCOMPARE(rows.toArray().size(), status == 201 ? 1 : 0);
}

void TestDevBackendWire::tokensAreTakenOnlyFromTheirStart_data()
{
    QTest::addColumn<int>("notBefore"); // seconds from now
    QTest::addColumn<bool>("taken");
    QTest::newRow("valid a minute ago") << -60 << true;
    QTest::newRow("valid in an hour") << 3600 << false;
    QTest::newRow("valid in a year") << 365 * 86400 << false;
}

// Presents one re-signed token at three doors, the REST interface, the auth service and a realtime
// join, because a start date honoured at one of them says nothing about the others.
void TestDevBackendWire::tokensAreTakenOnlyFromTheirStart()
{
    QFETCH(int, notBefore);
    QFETCH(bool, taken);
    // Cường's own token, signed again with a start.
    const QByteArray payload = m_cuong.toUtf8().split('.').value(1);
    // The claims are the middle of the token's three parts, in the URL-safe base64 alphabet. If
    // the token had another shape the object would come out empty, and the check for "sub" stops
    // the test there.
    QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding)).object();
    QVERIFY(claims.contains(QStringLiteral("sub")));
    // The start is an absolute time in seconds since 1970, so the row's offset is added to the
    // current time. Apart from it the claims stay as issued, so a refusal can be put down to the
    // start.
    claims.insert(QStringLiteral("nbf"), double(QDateTime::currentSecsSinceEpoch() + notBefore));
    const QString token = DevBackendProcess::signedToken(claims);
    QCOMPARE(m_backend.call("GET", QStringLiteral("/rest/v1/groups?select=id"), token), taken ? 200 : 401);
    QCOMPARE(m_backend.request("GET", QStringLiteral("/auth/v1/user"), {},
                               {{"apikey", m_backend.anonKey().toUtf8()}, {"Authorization", "Bearer " + token.toUtf8()}}),
             taken ? 200 : 401);
    PhoenixClient client(m_backend);
    QVERIFY(client.waitConnected());
    client.push(QStringLiteral("realtime:start"), QStringLiteral("phx_join"), kv::test::phoenixJoin(token));
    // The socket connects in either case; it is the join, which carries the token, that is
    // refused.
    QCOMPARE(client.waitStatus(), taken ? QStringLiteral("ok") : QStringLiteral("error"));
}

void TestDevBackendWire::jsonPathsPickTheirValue_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QJsonArray>("rows");
    // Limits each query to the message the test inserts, whose tag sets it apart from the seeded
    // ones.
    const QString mine = QStringLiteral("&metadata->>tag=eq.json-path-row");
    // The test's metadata holds a.b = [10, "x"], so index 1 picks "x" and the column is called "1"
    // after the last step of the path.
    QTest::newRow("key named by its last key") << QStringLiteral("select=metadata->a->b->1") + mine
                                               << QJsonArray{QJsonObject{{QStringLiteral("1"), QStringLiteral("x")}}};
    // The "->>" turns the number 10 into the text "10"; the comparison would fail on a JSON
    // number.
    QTest::newRow("as text, under an alias") << QStringLiteral("select=n:metadata->a->b->>0") + mine
                                             << QJsonArray{QJsonObject{{QStringLiteral("n"), QStringLiteral("10")}}};
    // The column has to be there with null as its value; a row without it would not be equal.
    QTest::newRow("missing key is null") << QStringLiteral("select=metadata->a->zz") + mine
                                         << QJsonArray{QJsonObject{{QStringLiteral("zz"), QJsonValue::Null}}};
    QTest::newRow("filter on a nested key, matching") << QStringLiteral("select=content&metadata->a->b->>1=eq.x") + mine
                                                      << QJsonArray{QJsonObject{{QStringLiteral("content"), QStringLiteral("đường dẫn")}}};
    QTest::newRow("filter on a nested key, not matching") << QStringLiteral("select=content&metadata->a->b->>1=eq.y") + mine
                                                          << QJsonArray{};
}

// A path picks the value it names, in a select and in a filter.
void TestDevBackendWire::jsonPathsPickTheirValue()
{
    QFETCH(QString, query);
    QFETCH(QJsonArray, rows);
    const QJsonObject metadata{{QStringLiteral("tag"), QStringLiteral("json-path-row")},
                               {QStringLiteral("a"), QJsonObject{{QStringLiteral("b"), QJsonArray{10, QStringLiteral("x")}}}}};
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/messages"), m_cuong,
                            QJsonObject{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kCuongId},
                                        {QStringLiteral("content"), QStringLiteral("đường dẫn")}, {QStringLiteral("metadata"), metadata}}),
             201);
    QJsonValue answer;
    // Only ">" is escaped, as it may not stand raw in a URL. The other characters in the rows'
    // queries are separators or plain letters and have to arrive as they are.
    QCOMPARE(m_backend.call("GET", QStringLiteral("/rest/v1/messages?") + query.replace(QLatin1Char('>'), QStringLiteral("%3E")),
                            m_cuong, {}, &answer),
             200);
    QCOMPARE(answer.toArray(), rows);
}

// Paths of thousands of keys, as far as a request's head allows: each key after the first "->" is read
// once, not the whole path again per key.
void TestDevBackendWire::longJsonPathsAreRead()
{
    // 30,000 characters before encoding.
    const QString keys = QStringLiteral("->k").repeated(10'000);
    QJsonValue rows;
    QCOMPARE(m_backend.call("GET", QStringLiteral("/rest/v1/messages?limit=1&select=id,metadata") + DevBackendProcess::encoded(keys),
                            m_cuong, {}, &rows),
             200);
    QCOMPARE(rows.toArray().size(), 1);
    // The column is named after the last key, and the path leads nowhere, so its value is null. A
    // missing column would come back as undefined, which differs from null, so this also proves
    // that the column exists.
    QCOMPARE(rows.toArray().at(0).toObject().value(QStringLiteral("k")), QJsonValue(QJsonValue::Null));
    // 24,000 characters before encoding, this time on the filter side. The path yields null, which
    // equals no text, so the request succeeds with zero rows.
    const QString filter = QStringLiteral("metadata") + QStringLiteral("->>k").repeated(6'000);
    QCOMPARE(m_backend.call("GET", QStringLiteral("/rest/v1/messages?select=id&") + DevBackendProcess::encoded(filter) + QStringLiteral("=eq.x"),
                            m_cuong, {}, &rows),
             200);
    QCOMPARE(rows.toArray().size(), 0);
}

void TestDevBackendWire::aContentOverOneMebibyteIsRefused_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("status");
    // "ă" takes two bytes in UTF-8, so 524,288 of them make exactly 1,048,576 bytes. A limit that
    // counted characters would see half of that and let the next row, at 1,048,577 bytes, pass as
    // well.
    QTest::newRow("1 MiB of two-byte letters") << QStringLiteral("ă").repeated(512 * 1024) << 201;
    QTest::newRow("one byte more") << QString(QStringLiteral("ă").repeated(512 * 1024) + QLatin1Char('a')) << 400;
}

void TestDevBackendWire::aContentOverOneMebibyteIsRefused()
{
    QFETCH(QString, content);
    QFETCH(int, status);
    QJsonValue answer;
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/messages"), m_cuong,
                            QJsonObject{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kCuongId},
                                        {QStringLiteral("content"), content}},
                            &answer),
             status);
    // The accepted message has no error to examine.
    if (status != 400)
        return;
    // 23514 is PostgreSQL's code for a violated check constraint, so a client sees the refusal as
    // it would see one from the database.
    QCOMPARE(answer.toObject().value(QStringLiteral("code")).toString(), QStringLiteral("23514"));
    QVERIFY(answer.toObject().value(QStringLiteral("details")).toString().contains(QStringLiteral("1048576 bytes")));
    // An edit is held to the same bound.
    QCOMPARE(m_backend.call("PATCH", QStringLiteral("/rest/v1/messages?id=eq.") + kCuongsTechMessage, m_cuong,
                            QJsonObject{{QStringLiteral("content"), content}}, &answer),
             400);
    QCOMPARE(answer.toObject().value(QStringLiteral("code")).toString(), QStringLiteral("23514"));
}

// The tests need an event loop for sockets but no display, so a core application is enough. The
// moc output is included below because the class with Q_OBJECT is defined in this source file, not
// in a header.
QTEST_GUILESS_MAIN(TestDevBackendWire)
#include "tst_devbackend_wire.moc"
