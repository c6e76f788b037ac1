// The bridge's run chain with the stand-in agent: serial answers across conversations, the retries the
// agent asks for, images saved inside the working folder, nothing for blank messages, and a stop that
// really stops.
#include "assistant_fakes.h"
#include "bridge_socket.h"

#include "features/assistant/runtime/local_agent_bridge.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace kv::assistant;
using kv::test::BridgeSocket;
using kv::test::requestBytes;

class TestBridgeRuns : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::FakeClaudeHome> m_home;
    std::unique_ptr<QTemporaryDir> m_wd;
    std::unique_ptr<LocalAgentBridge> m_bridge;
    // Declared after the bridge, so it is also destroyed before it, the same order cleanup uses.
    std::unique_ptr<BridgeSocket> m_stream;
    QString m_log;

    // The token is percent-encoded because it becomes part of a query string. Port and token are
    // optionals, so the bridge must be running when this or send is called.
    QByteArray tokenQuery() const { return "t=" + QUrl::toPercentEncoding(*m_bridge->token()); }

    // Uses a new connection per message. Status 200 means the message was accepted, not answered.
    // A failing check here returns only from this helper; the calling test carries on.
    void send(const QByteArray &body)
    {
        BridgeSocket s(quint16(*m_bridge->port()));
        s.write(requestBytes("POST", "/send?" + tokenQuery(), body));
        QVERIFY(s.waitClosed());
        QCOMPARE(s.status(), 200);
    }
    // The events received so far on the open stream.
    QList<QJsonObject> events() const
    {
        QList<QJsonObject> out;
        // Parses everything received from the start on each call. Headers and blank separator
        // lines lack the prefix and are passed over.
        for (const QByteArray &line : m_stream->received.split('\n')) {
            if (line.startsWith("data: "))
                out.append(QJsonDocument::fromJson(line.mid(6)).object());
        }
        return out;
    }
    // Waits for at least n events, so on its own it does not prove that no more arrive.
    bool waitEvents(int n, int ms = 10000)
    {
        return m_stream->waitFor([&] { return events().size() >= n; }, ms);
    }
    // A log that cannot be opened reads as empty, so argLines gives an empty list if the agent was
    // never started.
    QString log() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The agent logs one such line per start, so the size of the list is the number of runs,
    // retries included.
    QStringList argLines() const
    {
        QStringList out;
        for (const QString &line : log().split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("args: ")))
                out.append(line.mid(6));
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<test::FakeClaudeHome>();
        m_wd = std::make_unique<QTemporaryDir>();
        m_log = m_home->path() + QStringLiteral("/agent.log");
        // A child process receives its environment when it starts, so this has to be in place
        // before the first run.
        qputenv("FAKE_CLAUDE_LOG", m_log.toUtf8());
        m_bridge = std::make_unique<LocalAgentBridge>();
        QVERIFY(m_bridge->start(std::nullopt, m_wd->path()).ok());
        m_stream = std::make_unique<BridgeSocket>(quint16(*m_bridge->port()));
        m_stream->write(requestBytes("GET", "/events?" + tokenQuery()));
        // Without this wait a reply could be sent before the stream is registered, and the test
        // would miss it.
        QVERIFY(m_stream->waitFor([&] { return m_bridge->openStreamCount() == 1; }));
    }
    void cleanup()
    {
        // The client goes first, then the bridge, and only then the folders that it and its agent
        // work in.
        m_stream.reset();
        m_bridge.reset();
        qunsetenv("FAKE_CLAUDE_MODE");
        qunsetenv("FAKE_CLAUDE_LOG");
        m_wd.reset();
        m_home.reset();
    }

    void answersInAcceptanceOrderOneAtATime()
    {
        qputenv("FAKE_CLAUDE_MODE", "slow");
        send(R"({"text":"một","conv":"A"})");
        send(R"({"text":"hai","conv":"B"})");
        // The slow first run is still going when the second message is accepted; the count covers
        // running and waiting runs alike.
        QCOMPARE(m_bridge->pendingRunCount(), 2);
        QVERIFY(waitEvents(2));
        const QList<QJsonObject> e = events();
        QCOMPARE(e[0].value(QLatin1String("conv")).toString(), QStringLiteral("A"));
        QCOMPARE(e[0].value(QLatin1String("text")).toString(), QStringLiteral("đáp: một"));
        QCOMPARE(e[0].value(QLatin1String("seq")).toInt(), 1);
        QCOMPARE(e[0].value(QLatin1String("ctxUsed")).toInt(), 15);
        QCOMPARE(e[0].value(QLatin1String("ctxWindow")).toInt(), 200000);
        QCOMPARE(e[1].value(QLatin1String("conv")).toString(), QStringLiteral("B"));
        // Numbering runs across conversations: B's first answer is 2, not 1.
        QCOMPARE(e[1].value(QLatin1String("seq")).toInt(), 2);
        // The second run started only after the first had finished.
        const QString text = log();
        QVERIFY(text.indexOf(QStringLiteral("done: một")) < text.indexOf(QStringLiteral("stdin: hai")));
    }

    void failedRunAnswersItsErrorAndStaysNew()
    {
        qputenv("FAKE_CLAUDE_MODE", "fail");
        send(R"({"text":"x","conv":"C"})");
        QVERIFY(waitEvents(1));
        QCOMPARE(events()[0].value(QLatin1String("text")).toString(), QStringLiteral("boom"));
        // Changed only after the error has arrived, so the failing run cannot pick up the new
        // mode.
        qputenv("FAKE_CLAUDE_MODE", "echo");
        send(R"({"text":"y","conv":"C"})");
        QVERIFY(waitEvents(2));
        send(R"({"text":"z","conv":"C"})");
        QVERIFY(waitEvents(3));
        const QStringList args = argLines();
        QCOMPARE(args.size(), 3);
        QVERIFY(args[1].contains(QStringLiteral("--session-id C"))); // not started after the error
        QVERIFY(args[2].contains(QStringLiteral("--resume C")));     // started after the success
    }

    // Covers white space only, an image whose data URL has no comma, and an image that is not an
    // object. Each has to end in runSkipped without starting the agent.
    void blankMessagesEmitNothing()
    {
        QSignalSpy skipped(m_bridge.get(), &LocalAgentBridge::runSkipped);
        send(R"({"text":"   "})");
        send(R"({"text":"","image":{"name":"a.png","dataUrl":"no comma"}})");
        send(R"({"image":"not an object"})");
        // Waits until all three were handled; otherwise the checks for emptiness could pass just
        // because nothing had been processed yet.
        QTRY_COMPARE(skipped.size(), 3);
        QVERIFY(events().isEmpty());
        QVERIFY(argLines().isEmpty());
    }

    void imageSavedInsideUploads()
    {
        send(R"({"text":"","conv":"I","image":{"name":"../x y.png","dataUrl":"data:image/png;base64,aGk="}})");
        QVERIFY(waitEvents(1));
        const QString uploads = m_wd->path() + QStringLiteral("/.vorrick-agent/uploads");
        const QStringList files = QDir(uploads).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // The slash and the space of "../x y.png" became underscores while the dots stayed, giving
        // digits followed by "_.._x_y.png". Without a slash the name cannot leave the folder.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+_\\.\\._x_y\\.png$")).match(files[0]).hasMatch(), qPrintable(files[0]));
        QFile f(uploads + QLatin1Char('/') + files[0]);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // "aGk=" is Base64 for the two bytes "hi".
        QCOMPARE(f.readAll(), QByteArray("hi"));
        QVERIFY(log().contains(QStringLiteral("stdin: Người dùng gửi một ảnh ở: ") + uploads + QLatin1Char('/') + files[0]));
    }

    // The first start uses --resume R and the agent does not know it, so the bridge starts again
    // with the same id as a new session. The client sees one answer, flagged ctxLost because the
    // earlier context is gone.
    void unknownResumeRunsAgainAsNew()
    {
        qputenv("FAKE_CLAUDE_MODE", "resume-unknown");
        send(R"({"text":"lại","conv":"R","resume":true})");
        QVERIFY(waitEvents(1));
        const QJsonObject e = events()[0];
        QCOMPARE(e.value(QLatin1String("ctxLost")), QJsonValue(true));
        QCOMPARE(e.value(QLatin1String("text")).toString(), QStringLiteral("đáp: lại"));
        const QStringList args = argLines();
        QCOMPARE(args.size(), 2);
        QVERIFY(args[0].contains(QStringLiteral("--resume R")));
        QVERIFY(args[1].contains(QStringLiteral("--session-id R")));
    }

    // The text "yes" is not the boolean true, so the first start treats U as new. The agent
    // reports the id as taken and the second start resumes it; the context is kept, hence no
    // ctxLost.
    void idInUseRunsAgainAsResume()
    {
        qputenv("FAKE_CLAUDE_MODE", "in-use");
        send(R"({"text":"cũ","conv":"U","resume":"yes"})");
        QVERIFY(waitEvents(1));
        QVERIFY(!events()[0].contains(QLatin1String("ctxLost")));
        const QStringList args = argLines();
        QCOMPARE(args.size(), 2);
        QVERIFY(args[0].contains(QStringLiteral("--session-id U")));
        QVERIFY(args[1].contains(QStringLiteral("--resume U")));
    }

    void conversationNotAStringTakesTheDefault()
    {
        send(R"({"text":"a","conv":5})");
        send(R"({"text":"b","conv":"   "})");
        QVERIFY(waitEvents(2));
        const QString conv = events()[0].value(QLatin1String("conv")).toString();
        // The default id is a random UUID: the third group starts with 4 for its version, the
        // fourth with 8, 9, a or b for its variant.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")).match(conv).hasMatch());
        QCOMPARE(events()[1].value(QLatin1String("conv")).toString(), conv);
    }

    void stopKillsTheRunAndDropsTheQueue()
    {
        qputenv("FAKE_CLAUDE_MODE", "hang");
        // Counts replies at the signal itself, so the result does not depend on the stream
        // outliving the stop.
        QSignalSpy emitted(m_bridge.get(), &LocalAgentBridge::replyEmitted);
        send(R"({"text":"treo","conv":"S"})");
        send(R"({"text":"sau","conv":"T"})");
        // The first run must really have started, or stop would have no process to kill.
        QTRY_COMPARE(argLines().size(), 1);
        m_bridge->stop();
        // Of two pending runs the queued one is dropped at once; the killed one counts until its
        // process has ended.
        QCOMPARE(m_bridge->pendingRunCount(), 1); // the killed run finishing
        QTRY_COMPARE(m_bridge->pendingRunCount(), 0);
        // Leaves time for a late reply or a wrongly started second run to show up before the
        // counts are compared.
        QTest::qWait(300);
        QCOMPARE(emitted.size(), 0);
        QCOMPARE(argLines().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBridgeRuns)
#include "tst_bridge_runs.moc"
