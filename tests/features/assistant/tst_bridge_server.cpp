// The local bridge as an HTTP server: who may ask, what each route answers, the event stream's bytes,
// its replay and numbering, the ping, and the bounds on requests.
#include "bridge_socket.h"

#include "features/assistant/runtime/bridge_protocol.h"
#include "features/assistant/runtime/local_agent_bridge.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace kv::assistant;
using kv::test::BridgeSocket;
using kv::test::requestBytes;

// QtTest runs init() and cleanup() around every test function and every data row, so each one
// meets a freshly started bridge with empty history and numbering from 1. The tests send raw bytes
// over sockets and steer the timeouts by advancing the fake clock.
class TestBridgeServer : public QObject
{
    Q_OBJECT

private:
    // The bridge reads time through the installed pointer to this clock, so cleanup() destroys the
    // bridge first and takes the clock away afterwards.
    FakeClock m_clock;
    QTemporaryDir m_wd;
    std::unique_ptr<LocalAgentBridge> m_bridge;
    // The token as start() returned it. It holds characters that are special in a query, so tests
    // percent-encode it before putting it in a target.
    QString m_token;
    quint16 m_port = 0;

    // The seq numbers of the "data:" events in stream bytes.
    static QList<int> seqsIn(const QByteArray &bytes)
    {
        QList<int> out;
        // Multiline mode lets ^ and $ match at each line, so padding and ping lines are passed
        // over. The seq must be the last field: a line ending in "seq":2} yields 2, while one with
        // a field after it yields nothing.
        static const QRegularExpression seq(QStringLiteral("^data: .*\"seq\":(\\d+)\\}$"), QRegularExpression::MultilineOption);
        auto it = seq.globalMatch(QString::fromUtf8(bytes));
        while (it.hasNext())
            out.append(it.next().captured(1).toInt());
        return out;
    }
    static bridge::ReplyEvent reply(const QString &text, const QString &conv = QStringLiteral("c1"))
    {
        bridge::ReplyEvent e;
        e.text = text;
        e.conv = conv;
        return e;
    }
    // On a bridge that has emitted nothing yet, these events get the numbers 1 to n, matching the
    // number in their text.
    void emitEvents(int n)
    {
        for (int i = 0; i < n; ++i)
            m_bridge->emitReplyForTesting(reply(QStringLiteral("câu %1").arg(i + 1)));
    }
    // What a stream sends after its HTTP head and before any event. Callers that wait for it add
    // room for the head themselves.
    QByteArray streamHeadAndPad() const
    {
        return QByteArray(bridge::kConnected) + bridge::flushPad();
    }

private Q_SLOTS:
    void init()
    {
        // Installed before the bridge is built, so its time stands still until a test advances it.
        setClock(&m_clock);
        m_bridge = std::make_unique<LocalAgentBridge>();
        // In a query a plain + can be read as a space and & separates parameters. The token
        // travels as tok%2Ben%261, so a request passes only if the server decodes it.
        const auto started = m_bridge->start(QStringLiteral("tok+en&1"), m_wd.path());
        QVERIFY(started.ok());
        m_token = started.value().token;
        m_port = quint16(*m_bridge->port());
        QCOMPARE(started.value().url, QStringLiteral("http://127.0.0.1:") + QString::number(m_port));
    }
    void cleanup()
    {
        m_bridge.reset();
        setClock(nullptr);
    }

    void generatesTokenWhenNoneGiven()
    {
        const auto started = m_bridge->start(std::nullopt, m_wd.path());
        QVERIFY(started.ok());
        // 48 lowercase hex digits are 24 bytes. Such a token can go into a URL without encoding,
        // as the last test here does.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{48}$")).match(started.value().token).hasMatch());
        QVERIFY(m_bridge->start(QString(), m_wd.path()).value().token != started.value().token);
    }

    void routes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        // The token is checked before the route: without it an unknown path gets 401 and not 404,
        // so the answer does not tell a stranger which paths exist.
        QTest::newRow("unknown path without t") << QByteArray("GET") << QByteArray("/nope") << false << QByteArray() << 401 << QByteArray("unauthorized");
        QTest::newRow("check without t") << QByteArray("GET") << QByteArray("/check") << false << QByteArray() << 401 << QByteArray("unauthorized");
        QTest::newRow("check") << QByteArray("GET") << QByteArray("/check") << true << QByteArray() << 200 << QByteArray("ok");
        // The method is part of the route. A known path asked with the wrong method gets 404, not
        // 405.
        QTest::newRow("POST check") << QByteArray("POST") << QByteArray("/check") << true << QByteArray() << 404 << QByteArray("not found");
        QTest::newRow("GET send") << QByteArray("GET") << QByteArray("/send") << true << QByteArray() << 404 << QByteArray("not found");
        QTest::newRow("file") << QByteArray("GET") << QByteArray("/file") << true << QByteArray() << 404 << QByteArray("not found");
        QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << true << QByteArray() << 404 << QByteArray("not found");
        // Valid JSON that is not an object is refused like text that is not JSON at all.
        QTest::newRow("send array") << QByteArray("POST") << QByteArray("/send") << true << QByteArray("[]") << 400 << QByteArray("bad request");
        QTest::newRow("send text") << QByteArray("POST") << QByteArray("/send") << true << QByteArray("hello") << 400 << QByteArray("bad request");
        // The bytes 0xff and 0xfe never occur in UTF-8. This failure answers 500, apart from the
        // 400 for a body that decodes but has the wrong form.
        QTest::newRow("send bad UTF-8") << QByteArray("POST") << QByteArray("/send") << true << QByteArray("{\"text\":\"\xff\xfe\"}") << 500 << QByteArray("error");
        QTest::newRow("send") << QByteArray("POST") << QByteArray("/send") << true << QByteArray("{\"text\":\"\"}") << 200 << QByteArray("ok");
        QTest::newRow("permission") << QByteArray("POST") << QByteArray("/permission") << true << QByteArray("{}") << 200 << QByteArray("ok");
    }
    void routes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(bool, withToken);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        // The token comes second in the query, so the server has to find t by its name and not by
        // its position.
        const QByteArray target = withToken ? path + "?id=1&t=" + QUrl::toPercentEncoding(m_token) : path;
        BridgeSocket s(m_port);
        s.write(requestBytes(method, target, body));
        // The body is compared only once the connection has closed, when no more bytes can follow.
        QVERIFY(s.waitClosed());
        QCOMPARE(s.status(), status);
        QCOMPARE(s.body(), answer);
        QVERIFY(s.received.contains("content-type: text/plain; charset=utf-8\r\n"));
    }

    void wrongTokenOfSameLengthIsRefused()
    {
        QByteArray wrong = m_token.toUtf8();
        // Only the last character changes, tok+en&1 becoming tok+en&x, so a check of the length or
        // of a prefix would wrongly let it in. The switch between x and y guarantees a difference
        // whatever the token ends with.
        wrong[wrong.size() - 1] = wrong.back() == 'x' ? 'y' : 'x';
        BridgeSocket s(m_port);
        s.write(requestBytes("GET", "/check?t=" + QUrl::toPercentEncoding(QString::fromUtf8(wrong))));
        QVERIFY(s.waitClosed());
        QCOMPARE(s.status(), 401);
    }

    void oversizedBodyRefusedBeforeItIsRead()
    {
        BridgeSocket s(m_port);
        // The head announces 40 MiB but only 12 bytes of body follow. The refusal must come from
        // the announced length alone, since a server waiting for the rest would never answer.
        s.write("POST /send?t=" + QUrl::toPercentEncoding(m_token) + " HTTP/1.1\r\nContent-Length: "
                + QByteArray::number(40LL * 1024 * 1024) + "\r\n\r\n{\"text\":\"hi\"");
        QVERIFY(s.waitClosed());
        QCOMPARE(s.status(), 400);
        QCOMPARE(s.body(), QByteArray("bad request"));
        QCOMPARE(m_bridge->pendingRunCount(), 0);
    }

    void oversizedHeadRefused()
    {
        BridgeSocket s(m_port);
        // 17 KiB of header with no closing blank line: the size has to end the request, because
        // the end of the head never comes.
        s.write("GET /check?t=" + QUrl::toPercentEncoding(m_token) + " HTTP/1.1\r\nX-Fill: " + QByteArray(17 * 1024, 'a'));
        QVERIFY(s.waitClosed());
        QCOMPARE(s.status(), 400);
    }

    void unfinishedRequestClosedAfter30s()
    {
        BridgeSocket s(m_port);
        s.write("GET /check?t=" + QUrl::toPercentEncoding(m_token) + " HTTP/1.1\r\n");
        // These 200 ms are real time while the fake clock stands still. They let the server take
        // in the unfinished head before the clock moves; 29000 + 1000 then reaches the limit of
        // 30000 ms exactly.
        QVERIFY(!s.waitClosed(200));
        m_clock.advance(29000);
        QVERIFY(!s.waitClosed(200));
        m_clock.advance(1000);
        QVERIFY(s.waitClosed());
        // A request that times out is closed without any answer, not even an error status.
        QVERIFY(s.received.isEmpty());
    }

    void streamBytesAndFieldOrder()
    {
        BridgeSocket s(m_port);
        s.write(requestBytes("GET", "/events?t=" + QUrl::toPercentEncoding(m_token)));
        const QByteArray head = "HTTP/1.1 200 OK\r\ncontent-type: text/event-stream\r\ncache-control: no-cache\r\n"
                                "connection: keep-alive\r\n\r\n";
        // The head is compared byte for byte, so a changed header name, case or order fails here.
        QVERIFY(s.waitBytes(head.size() + streamHeadAndPad().size()));
        QCOMPARE(s.received, head + streamHeadAndPad());
        QCOMPARE(bridge::flushPad().size(), 262147);
        s.received.clear();

        // The text holds quotes, a line break and a non-ASCII letter. The break must be escaped as
        // \n because a real one would end the data line early; the letter stays plain UTF-8.
        bridge::ReplyEvent e{QStringLiteral("xin \"chào\"\n"), QStringLiteral("c9"), true, 1200, 200000};
        m_bridge->emitReplyForTesting(e);
        // This event leaves the context fields unset, and its JSON must omit them instead of
        // sending false or zero.
        m_bridge->emitReplyForTesting(reply(QStringLiteral("b"), QStringLiteral("c9")));
        const QByteArray first = "data: {\"type\":\"reply\",\"text\":\"xin \\\"chào\\\"\\n\",\"conv\":\"c9\",\"ctxLost\":true,"
                                 "\"ctxUsed\":1200,\"ctxWindow\":200000,\"seq\":1}\n\n";
        const QByteArray second = "data: {\"type\":\"reply\",\"text\":\"b\",\"conv\":\"c9\",\"seq\":2}\n\n";
        // Each event is followed by its own pad, not one pad for the pair.
        const QByteArray expected = first + bridge::flushPad() + second + bridge::flushPad();
        QVERIFY(s.waitBytes(expected.size()));
        QCOMPARE(s.received, expected);
        QCOMPARE(m_bridge->openStreamCount(), 1);
    }

    void replay_data()
    {
        QTest::addColumn<QByteArray>("since");
        QTest::addColumn<QList<int>>("seqs");
        // 41 events are emitted and the bridge keeps the last 40, so event 1 has dropped out and
        // since=0 gives 2 to 41.
        QList<int> twoTo41;
        for (int i = 2; i <= 41; ++i)
            twoTo41.append(i);
        // A missing or unreadable since means no replay at all, which differs from since=0. The
        // value is exclusive: 39 gives 40 and 41, and 41 gives nothing.
        QTest::newRow("absent") << QByteArray() << QList<int>{};
        QTest::newRow("not a number") << QByteArray("abc") << QList<int>{};
        QTest::newRow("zero: the last 40") << QByteArray("0") << twoTo41;
        QTest::newRow("39") << QByteArray("39") << QList<int>{40, 41};
        QTest::newRow("at the last") << QByteArray("41") << QList<int>{};
    }
    void replay()
    {
        QFETCH(QByteArray, since);
        QFETCH(QList<int>, seqs);
        // Emitted before anyone connects, so whatever the stream shows comes from the kept
        // history.
        emitEvents(41);
        BridgeSocket s(m_port);
        QByteArray target = "/events?t=" + QUrl::toPercentEncoding(m_token);
        if (!since.isEmpty())
            target += "&since=" + since;
        s.write(requestBytes("GET", target));
        // A lower bound. The event with seq 1 takes 60 bytes before its pad, and those from 10 on
        // take 62 because the number appears in both the text and the seq.
        const qsizetype perEvent = bridge::flushPad().size() + 60;
        QVERIFY(s.waitBytes(streamHeadAndPad().size() + seqs.size() * perEvent));
        // Lets the remaining bytes arrive and gives a surplus event time to show itself; without
        // it the rows that expect nothing would pass too soon.
        QTest::qWait(50);
        QCOMPARE(seqsIn(s.received), seqs);
    }

    void restartStartsNumberingAgain()
    {
        emitEvents(3);
        // Starts a bridge that is already running, with the same token. The port is read again
        // because the new start may listen on another one.
        QVERIFY(m_bridge->start(m_token, m_wd.path()).ok());
        m_port = quint16(*m_bridge->port());
        BridgeSocket s(m_port);
        s.write(requestBytes("GET", "/events?since=0&t=" + QUrl::toPercentEncoding(m_token)));
        QVERIFY(s.waitBytes(100 + streamHeadAndPad().size()));
        QTest::qWait(50);
        // since=0 asks for everything kept, so an empty replay shows that the restart dropped the
        // three old events. The next event is then 1, not 4.
        QCOMPARE(seqsIn(s.received), QList<int>{});
        emitEvents(1);
        QVERIFY(s.waitFor([&] { return !seqsIn(s.received).isEmpty(); }));
        QCOMPARE(seqsIn(s.received), QList<int>{1});
    }

    void pingEvery15sWithoutPad()
    {
        BridgeSocket s(m_port);
        s.write(requestBytes("GET", "/events?t=" + QUrl::toPercentEncoding(m_token)));
        QVERIFY(s.waitBytes(100 + streamHeadAndPad().size()));
        // The head is 101 bytes, one more than the 100 waited for, so this pause lets the last
        // bytes in before the buffer is cleared.
        QTest::qWait(20);
        s.received.clear();
        m_clock.advance(14999);
        QTest::qWait(50);
        QVERIFY(s.received.isEmpty());
        m_clock.advance(1);
        // A ping is 8 bytes, counting its two line breaks. It starts with a colon, which makes it
        // a comment in an event stream: clients skip it and it takes no seq. The wait after it
        // would reveal a pad or a second ping.
        QVERIFY(s.waitBytes(8));
        QTest::qWait(50);
        QCOMPARE(s.received, QByteArray(": ping\n\n"));
    }

    void stopClosesStreamsAndLogsNoToken()
    {
        QStringList lines;
        // The sink refers to a local list, so it has to be removed before the list goes away. That
        // happens after stop(), so the lines logged while stopping are checked too.
        setLogSink([&lines](const QString &line) { lines.append(line); });
        const auto started = m_bridge->start(std::nullopt, m_wd.path());
        m_port = quint16(*m_bridge->port());
        BridgeSocket s(m_port);
        s.write(requestBytes("GET", "/events?t=" + started.value().token.toUtf8()));
        QVERIFY(s.waitFor([&] { return m_bridge->openStreamCount() == 1; }));
        // This body takes the 500 path while the token stands in its target, so a logged error
        // that quoted the request would show up below.
        BridgeSocket bad(m_port);
        bad.write(requestBytes("POST", "/send?t=" + started.value().token.toUtf8(), "{\"text\":\"\xff\"}"));
        QVERIFY(bad.waitClosed());
        m_bridge->stop();
        QVERIFY(s.waitClosed());
        // stop() gives up the port but keeps the token.
        QVERIFY(!m_bridge->port());
        QCOMPARE(m_bridge->token(), std::optional<QString>(started.value().token));
        setLogSink(nullptr);
        QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral("[bridge] chạy ở http://127.0.0.1:")));
        for (const QString &line : lines)
            QVERIFY2(!line.contains(started.value().token), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestBridgeServer)
#include "tst_bridge_server.moc"
