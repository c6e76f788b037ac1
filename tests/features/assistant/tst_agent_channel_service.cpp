// The bridge protocol's client: its addresses, what it sends, how it reads the event stream (against a
// scripted server for exact bytes, and against the real bridge end to end), and `check`.
#include "await_task.h"
#include "canned_http_server.h"

#include "features/assistant/client/agent_channel_service.h"
#include "features/assistant/client/agent_events.h"
#include "features/assistant/runtime/local_agent_bridge.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace kv::assistant;
using kv::test::awaitTask;
using kv::test::CannedHttpServer;

namespace {
// Checks the bridge's HTTP client in three ways: its static helpers alone, its requests against a
// server that returns fixed bytes, and the whole exchange against a live LocalAgentBridge. Tasks
// run through awaitTask, and a Result<void> is first reduced to a bool here so that it can be
// compared directly. Streams are handed to `collect`, which fills a Collected from their signals
// while the QTRY macros turn the event loop.
QCoro::Task<bool> ok(QCoro::Task<Result<void>> task)
{
    const Result<void> r = co_await std::move(task);
    co_return r.ok();
}

// Every event a stream delivers, and how it ended.
struct Collected
{
    QList<AgentEvent> events;
    bool ended = false;
    // Empty both while the stream runs and after an end without an error, so it means something
    // only once `ended` is true.
    std::optional<Error> error;
};
// The stream is the context object of both connections, so they go away with it. `out` is kept as
// a plain pointer and must live as long as the stream can emit.
void collect(AgentEventStream *stream, Collected *out)
{
    QObject::connect(stream, &AgentEventStream::eventArrived, stream, [out](const AgentEvent &e) { out->events.append(e); });
    QObject::connect(stream, &AgentEventStream::ended, stream, [out](const std::optional<Error> &e) {
        out->ended = true;
        out->error = e;
    });
}
} // namespace

// The slots share no members: each builds its own client and, where it needs one, its own server,
// so they can run singly.
class TestAgentChannelService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addresses()
    {
        const AgentChannelService messy(QStringLiteral("  http://h:1//  "), QStringLiteral("a&b+c"));
        const AgentChannelService bare(QStringLiteral("http://h:1"), QStringLiteral("a&b+c"));
        QCOMPARE(messy.base(), QStringLiteral("http://h:1"));
        QCOMPARE(messy.uri(QStringLiteral("/check")), bare.uri(QStringLiteral("/check")));
        // A raw & would start a new parameter and a raw + is often decoded as a space. QUrl leaves
        // + alone even in FullyEncoded form, so the client has to encode it itself: a&b+c becomes
        // a%26b%2Bc.
        QCOMPARE(messy.uri(QStringLiteral("/check")).toString(QUrl::FullyEncoded), QStringLiteral("http://h:1/check?t=a%26b%2Bc"));
        QCOMPARE(messy.fileUrl(QStringLiteral("42")), QStringLiteral("http://h:1/file?t=a%26b%2Bc&id=42"));
        QCOMPARE(messy.uri(QStringLiteral("/events"), std::make_pair(QStringLiteral("since"), QStringLiteral("7"))).toString(QUrl::FullyEncoded),
                 QStringLiteral("http://h:1/events?t=a%26b%2Bc&since=7"));
    }

    void sendBodies_data()
    {
        QTest::addColumn<QString>("conv");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<bool>("resume");
        QTest::addColumn<QByteArray>("body");
        // Expected bodies are compact JSON with keys in alphabetical order, as QJsonObject writes
        // them. A missing conversation, a missing image and a false resume leave their keys out
        // instead of sending null or false.
        QTest::newRow("no conversation") << QString() << false << QString() << false << QByteArray(R"({"text":"chào"})");
        QTest::newRow("resumed") << QStringLiteral("c1") << false << QString() << true << QByteArray(R"({"conv":"c1","resume":true,"text":"chào"})");
        // The name is trimmed and its extension matched in any case, so " photo.PNG " goes out as
        // photo.PNG with image/png. aGk= is base64 for the two bytes "hi".
        QTest::newRow("PNG by name") << QString() << true << QStringLiteral(" photo.PNG ") << false
                                     << QByteArray(R"({"image":{"dataUrl":"data:image/png;base64,aGk=","name":"photo.PNG"},"text":"chào"})");
        QTest::newRow("unnamed image") << QString() << true << QStringLiteral("  ") << false
                                       << QByteArray(R"({"image":{"dataUrl":"data:image/jpeg;base64,aGk=","name":"image.jpg"},"text":"chào"})");
    }
    void sendBodies()
    {
        QFETCH(QString, conv);
        QFETCH(bool, withImage);
        QFETCH(QString, imageName);
        QFETCH(bool, resume);
        QFETCH(QByteArray, body);
        const auto image = withImage ? std::optional<QByteArray>("hi") : std::nullopt;
        QCOMPARE(AgentChannelService::sendBody(QStringLiteral("chào"), conv, image, imageName, resume), body);
    }

    void mimeTypes()
    {
        QCOMPARE(AgentChannelService::mimeFromName(QStringLiteral("a.GIF")), QStringLiteral("image/gif"));
        QCOMPARE(AgentChannelService::mimeFromName(QStringLiteral("a.heic")), QStringLiteral("image/heic"));
        // An extension the client does not know falls back to JPEG instead of failing.
        QCOMPARE(AgentChannelService::mimeFromName(QStringLiteral("a.tiff")), QStringLiteral("image/jpeg"));
    }

    void refusalsCarryTheirStatus()
    {
        CannedHttpServer server;
        QVERIFY(server.listen());
        // All four requests below get this 401, and each reports it in its own way: check and send
        // as a failure, respondPermission as an Error, the stream through `ended`.
        server.setHandler([](const CannedHttpServer::Request &) { return CannedHttpServer::Reply{401, "unauthorized", {}}; });
        const AgentChannelService client(server.baseUrl().toString(), QStringLiteral("t"));
        QCOMPARE(*awaitTask(client.check()), false);
        QCOMPARE(*awaitTask(ok(client.send(QStringLiteral("x")))), false);
        const Result<void> r = *awaitTask(client.respondPermission(QStringLiteral("r1"), false));
        QCOMPARE(r.error().httpStatus, 401);
        QCOMPARE(r.error().message, QStringLiteral("Gửi phản hồi quyền thất bại"));
        // Read before events() is called, because that sends one more request, which would then be
        // the last.
        QCOMPARE(server.requests().last().body, QByteArray(R"({"behavior":"deny","request_id":"r1"})"));
        Collected c;
        collect(client.events(0), &c);
        QTRY_VERIFY(c.ended);
        QCOMPARE(c.error->httpStatus, 401);
        QCOMPARE(c.error->message, QStringLiteral("Máy chủ agent từ chối kết nối"));
    }

    void checkAgainstAClosedPort()
    {
        // Listening without a port number lets the system pick a free one. Closing the probe gives
        // it up again, so check meets a connection error here, not an HTTP status.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        const AgentChannelService client(QStringLiteral("http://127.0.0.1:") + QString::number(port), QStringLiteral("t"));
        QCOMPARE(*awaitTask(client.check()), false);
    }

    // Numbers beyond the integer range: a seq reads as 0, a context count drops the event as a wrong type
    // would.
    void eventNumbersOutOfRange_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<qint64>("seq");
        // Casting 1e300 to qint64 is undefined in C++, so the range has to be tested first. The
        // event survives with seq 0, the same value as an event without a number.
        QTest::newRow("huge seq") << QByteArray(R"({"type":"reply","text":"x","seq":1e300})") << true << qint64(0);
        QTest::newRow("huge negative seq") << QByteArray(R"({"type":"permission","seq":-1e300})") << true << qint64(0);
        // Just under the qint64 maximum of about 9.22e18, and a number that a double holds
        // exactly.
        QTest::newRow("seq in range") << QByteArray(R"({"type":"reply","seq":9.1e18})") << true << qint64(9100000000000000000);
        QTest::newRow("huge ctxUsed") << QByteArray(R"({"type":"reply","ctxUsed":1e300})") << false << qint64(0);
        QTest::newRow("huge ctxWindow") << QByteArray(R"({"type":"reply","ctxWindow":-1e19})") << false << qint64(0);
    }
    void eventNumbersOutOfRange()
    {
        QFETCH(QByteArray, event);
        QFETCH(bool, kept);
        QFETCH(qint64, seq);
        const std::optional<AgentEvent> e = parseAgentEvent(event);
        QCOMPARE(e.has_value(), kept);
        if (e)
            QCOMPARE(seqOf(*e), seq);
    }

    void assemblesEvents()
    {
        CannedHttpServer server;
        QVERIFY(server.listen());
        // Mixes comment lines, one of them 300000 bytes long, the three line endings LF, CRLF and
        // bare CR, and a record split over two data lines. Records with a wrongly typed count, an
        // unknown type or no JSON at all sit between the good ones and must not end the stream.
        const QByteArray stream = ": connected\n\n:" + QByteArray(300000, 'x') + "\n\n"
                                  "event: reply\r\nid: 3\r\ndata: {\"type\":\"reply\",\r\ndata:\"text\":\"a\\nb\",\"seq\":7,\"conv\":\"c\"}\r\n\r\n"
                                  "data: {\"type\":\"reply\",\"text\":\"x\",\"ctxUsed\":\"many\"}\n\n"
                                  "data: {\"type\":\"other\"}\n\n"
                                  "data: not json\n\n"
                                  "data: {\"type\":\"reply\",\"files\":[\"skip\",{\"id\":5,\"name\":\"a.png\"}],\"ctxUsed\":12.9,\"ctxWindow\":100,\"ctxLost\":true}\r\r"
                                  "data: {\"type\":\"permission\",\"request_id\":9,\"tool_name\":\"Bash\",\"seq\":8}";
        server.setHandler([stream](const CannedHttpServer::Request &) {
            return CannedHttpServer::Reply{200, stream, {{"Content-Type", "text/event-stream"}}};
        });
        const AgentChannelService client(server.baseUrl().toString(), QStringLiteral("tk"));
        Collected c;
        collect(client.events(4), &c);
        QTRY_VERIFY(c.ended);
        QVERIFY(!c.error);
        QCOMPARE(server.requests().first().target, QByteArray("/events?t=tk&since=4"));
        QCOMPARE(server.requests().first().headers.value("accept"), QByteArray("text/event-stream"));
        // Six records carry data and three of them are dropped.
        QCOMPARE(c.events.size(), 3);
        const auto &first = std::get<AgentReply>(c.events[0]);
        // The two data lines are joined by a newline that falls between JSON members, where it is
        // plain whitespace. The newline in the text comes from the JSON escape.
        QCOMPARE(first.text, QStringLiteral("a\nb"));
        // The number comes from the JSON, not from the record's id field, which is 3.
        QCOMPARE(first.seq, 7);
        QCOMPARE(first.conv, std::optional<QString>(QStringLiteral("c")));
        const auto &second = std::get<AgentReply>(c.events[1]);
        QCOMPARE(second.seq, 0);
        // The bare string in the list is skipped, and the numeric id 5 becomes text.
        QCOMPARE(second.files, QList<AgentFile>{AgentFile{QStringLiteral("5")}});
        // 12.9 is cut to 12, not rounded to 13.
        QCOMPARE(second.ctxUsed, std::optional<qint64>(12));
        QVERIFY(second.ctxLost);
        const auto &last = std::get<AgentPermission>(c.events[2]); // delivered at the close, without a blank line
        QCOMPARE(last.requestId, QStringLiteral("9"));
        QCOMPARE(last.toolName, QStringLiteral("Bash"));
        QCOMPARE(last.description, QString());
    }

    void talksToTheBridge()
    {
        QTemporaryDir wd;
        LocalAgentBridge bridge;
        const auto started = bridge.start(std::nullopt, wd.path());
        QVERIFY(started.ok());
        // The added slash takes the client's trimming through a real address.
        const AgentChannelService client(started.value().url + QStringLiteral("/"), started.value().token);
        QCOMPARE(*awaitTask(client.check()), true);
        // The temporary client lives until the end of the full expression, so it is still there
        // while awaitTask runs its check.
        QCOMPARE(*awaitTask(AgentChannelService(started.value().url, QStringLiteral("wrong")).check()), false);
        bridge::ReplyEvent e;
        e.text = QStringLiteral("xin chào");
        e.conv = QStringLiteral("c1");
        e.ctxUsed = 10;
        e.ctxWindow = 1000;
        // Emitted before a stream is open: the bridge keeps the event and replays it to the stream
        // that asks from 0. The second emit below arrives live and gets its own number, 2.
        bridge.emitReplyForTesting(e);
        Collected c;
        auto *stream = client.events(0);
        collect(stream, &c);
        QTRY_COMPARE(c.events.size(), 1);
        bridge.emitReplyForTesting(e);
        QTRY_COMPARE(c.events.size(), 2);
        QCOMPARE(std::get<AgentReply>(c.events[1]).seq, 2);
        QCOMPARE(std::get<AgentReply>(c.events[1]).ctxWindow, std::optional<qint64>(1000));
        // Both calls succeed although the text is empty and the test has raised no request named
        // r.
        QVERIFY(*awaitTask(ok(client.send(QStringLiteral("")))));
        QVERIFY(*awaitTask(ok(client.respondPermission(QStringLiteral("r"), true))));
        // Stopping the bridge ends the open stream, and the stream is deleted only after that has
        // been seen.
        bridge.stop();
        QTRY_VERIFY(c.ended);
        delete stream;
    }
};

QTEST_GUILESS_MAIN(TestAgentChannelService)
#include "tst_agent_channel_service.moc"
