/*
 * Checks when a realtime channel that failed or vanished is opened again, and under which topic. A
 * test starts a guard, changes m_answer or pushes a server event, then moves time with run or
 * runUntilTopic. Both go through settle, which lets socket traffic pass and has answerJoins record
 * and answer the joins; the tests then compare the recorded topics and times with the expected
 * waits. Each guard is a local of its test, so it is gone before cleanup deletes the client that
 * its builder uses.
 */
#include "services/backend/realtime_guard.h"
#include "scripted_realtime_server.h"

#include <QCoreApplication>
#include <QTest>

using namespace kv;
using namespace kv::supabase;

// The guard against a real realtime client and a scripted server on loopback; the guard's and the
// client's timers run on a fake clock advanced by hand.
class TestRealtimeGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        // Installed before the client and the guards exist, because their timers run on it.
        setClock(m_clock.get());
        // With no jitter the waits are exact, and the tests can check them to within a step or
        // two.
        RealtimeGuard::setJitterForTesting([] { return 0; });
        m_server = std::make_unique<test::ScriptedRealtimeServer>();
        QVERIFY(m_server->listen());
        m_client = std::make_unique<RealtimeClient>(m_server->endpoint(), QStringLiteral("anon"));
        // One test object serves all tests, so joins and answer mode left by the previous test
        // must be cleared.
        m_joins.clear();
        m_answer = QStringLiteral("ok");
    }
    void cleanup()
    {
        // The client goes first, while its server is still there, and the clock goes last.
        m_client.reset();
        m_server.reset();
        RealtimeGuard::setJitterForTesting({});
        m_clock.reset();
    }

    void firstSubscribeIsNotAResubscribe()
    {
        int resubscribed = 0;
        RealtimeGuard guard(QStringLiteral("groups-preview"), builder(), [&] { ++resubscribed; });
        QVERIFY(!guard.channel()); // creating opens nothing
        guard.start();
        run(1000);
        // The joined topic is the guard's name between the prefix "realtime:" and a counter that
        // starts at 0; each rebuild raises the counter.
        QCOMPARE(topics(), QStringList{QStringLiteral("realtime:groups-preview:0")});
        QCOMPARE(guard.channel()->state(), RealtimeChannel::State::Joined);
        QCOMPARE(resubscribed, 0);
    }

    void rejoinAfterAnErrorCallsTheOwnerBackOnce()
    {
        int resubscribed = 0;
        RealtimeGuard guard(QStringLiteral("messages:g1:1700000000000"), builder(), [&] { ++resubscribed; });
        guard.start();
        run(1000);
        // The server reports a channel error; the client rejoins the same channel on its own.
        m_server->push(m_joins.last(), QStringLiteral("phx_error"), {});
        // Seven seconds stay below the guard's 8 s wait, so a second join in this time can only be
        // the client's own.
        run(7000);
        QCOMPARE(resubscribed, 1);
        QCOMPARE(topics().size(), 2);
        QCOMPARE(topics().last(), topics().first()); // same channel, no rebuild

        // Failures were reset: the next error waits 8 s again before a rebuild.
        m_answer = QStringLiteral("error");
        m_server->push(m_joins.last(), QStringLiteral("phx_error"), {});
        const qint64 erroredAt = m_clock->nowMs();
        runUntilTopic(QStringLiteral("realtime:messages:g1:1700000000000:1"), 120000);
        QVERIFY(std::abs(m_lastNewTopicAt - erroredAt - 8000) <= kStep);
    }

    void neverRecoveringWaitsLonger()
    {
        m_answer = QStringLiteral("error");
        RealtimeGuard guard(QStringLiteral("groups-preview"), builder());
        guard.start();
        QList<qint64> firstJoinAt;
        // Topics :0 to :5 give six first joins and therefore the five gaps compared below.
        for (int seq = 0; seq <= 5; ++seq) {
            runUntilTopic(QStringLiteral("realtime:groups-preview:%1").arg(seq), 200000);
            firstJoinAt << m_lastNewTopicAt;
        }
        // The wait doubles from 8 s; the fourth would be 64 s but is held at 60 s, and so is the
        // fifth.
        const QList<qint64> expected{8000, 16000, 32000, 60000, 60000};
        for (int i = 0; i < expected.size(); ++i) {
            const qint64 gap = firstJoinAt[i + 1] - firstJoinAt[i];
            // The clock moves in steps of 250 ms, so a join may be seen a little late but never
            // early: the first gap may be 8000 to 8500 ms.
            QVERIFY2(gap >= expected[i] && gap <= expected[i] + 2 * kStep,
                     qPrintable(QStringLiteral("rebuild %1 after %2 ms").arg(i + 1).arg(gap)));
        }
        // Rebuilt channels replace the old ones in the client's list.
        QCOMPARE(m_client->channels().size(), 1);
        QCOMPARE(m_client->channels().first(), guard.channel());
    }

    void jitterIsAddedToTheWait()
    {
        RealtimeGuard::setJitterForTesting([] { return 3999; });
        m_answer = QStringLiteral("error");
        RealtimeGuard guard(QStringLiteral("groups-preview"), builder());
        guard.start();
        runUntilTopic(QStringLiteral("realtime:groups-preview:0"), 5000);
        const qint64 start = m_lastNewTopicAt;
        runUntilTopic(QStringLiteral("realtime:groups-preview:1"), 30000);
        // The rebuild may not come before 11999 ms; without the jitter it would come at about
        // 8000.
        QVERIFY(m_lastNewTopicAt - start >= 8000 + 3999);
    }

    void twoBadStatusesMakeOneRebuild()
    {
        RealtimeGuard guard(QStringLiteral("chat-tags"), builder());
        guard.start();
        run(1000);
        m_answer = QStringLiteral("error");
        // Both errors are sent before the clock moves, so the second falls into the wait that the
        // first one started.
        m_server->push(m_joins.last(), QStringLiteral("phx_error"), {});
        m_server->push(m_joins.last(), QStringLiteral("phx_error"), {});
        // Long enough for the 8 s wait, too short for the 16 s one that follows the failed
        // rebuild.
        run(10000);
        QStringList newTopics = topics();
        // Rejoins of the same topic are left out, since only a new topic means a rebuild.
        newTopics.removeDuplicates();
        QCOMPARE(newTopics, (QStringList{QStringLiteral("realtime:chat-tags:0"), QStringLiteral("realtime:chat-tags:1")}));
    }

    void droppedChannelIsRebuiltAtTheHealthCheck()
    {
        RealtimeGuard guard(QStringLiteral("notifications"), builder());
        guard.start();
        run(1000);
        // The client forgets the channel without telling the guard.
        RealtimeChannel *ch = guard.channel();
        ch->subscribe({});
        m_client->removeChannel(ch);
        // 1000 ms have already run, so this stops one step before the health check, when nothing
        // may have been reopened yet.
        run(RealtimeGuard::kHealthCheckMs - 1000 - kStep);
        QCOMPARE(topics().size(), 1);
        runUntilTopic(QStringLiteral("realtime:notifications:1"), 5000);
        QVERIFY(m_lastNewTopicAt <= RealtimeGuard::kHealthCheckMs + m_startMs + kStep);
    }

    void withoutSuffixTheSameTopicIsReopened()
    {
        // The final false turns the counter off, so a rebuild shows only as one more join of the
        // same topic.
        RealtimeGuard guard(QStringLiteral("read-sync:u1"), builder(), {}, false);
        guard.start();
        run(1000);
        m_answer = QStringLiteral("error");
        m_server->push(m_joins.last(), QStringLiteral("phx_error"), {});
        run(20000);
        QVERIFY(m_client->channels().size() == 1);
        for (const QString &t : topics())
            QCOMPARE(t, QStringLiteral("realtime:read-sync:u1"));
        QVERIFY(topics().size() >= 2);
    }

    // The client reconnects because the link changed: a channel that will not rejoin by itself (closed
    // by the server) is rebuilt at once on the new socket instead of after the guard's delay, and the
    // owner catches up.
    void linkResetRebuildsAtOnce()
    {
        int resubscribed = 0;
        RealtimeGuard guard(QStringLiteral("groups-preview"), builder(), [&] { ++resubscribed; });
        guard.start();
        run(1000);
        m_server->push(m_joins.last(), QStringLiteral("phx_close"), {});
        run(1000); // a rebuild is pending for 8 s
        m_client->reconnectNow();
        // The 8 s timer cannot fire while the clock stands still, so a callback in this loop can
        // only come from the reconnect. The loop ends early once it has come, and gives up after
        // 200 rounds.
        for (int i = 0; i < 200 && resubscribed == 0; ++i)
            settle(); // real time only: the fake clock stands still
        QCOMPARE(resubscribed, 1);
        QCOMPARE(topics().last(), QStringLiteral("realtime:groups-preview:1"));
        QCOMPARE(m_server->connections, 2);
        QCOMPARE(m_client->channels(), QList<RealtimeChannel *>{guard.channel()});
        run(RealtimeGuard::kHealthCheckMs); // nothing left pending: no further rebuild
        QCOMPARE(topics().filter(QStringLiteral("groups-preview:2")).size(), 0);
    }

    void nothingHappensAfterDispose()
    {
        int resubscribed = 0;
        RealtimeGuard guard(QStringLiteral("groups-preview"), builder(), [&] { ++resubscribed; });
        guard.start();
        run(1000);
        m_answer = QStringLiteral("error");
        m_server->push(m_joins.last(), QStringLiteral("phx_error"), {});
        // There is no settle after the push, so the error may still be on its way when the guard
        // lets go of its channel.
        guard.dispose();
        QVERIFY(m_client->channels().isEmpty());
        QVERIFY(!guard.channel());
        const int joinsBefore = topics().size();
        // Outlasts the longest wait of 60 s several times over.
        run(200000);
        QCOMPARE(topics().size(), joinsBefore);
        guard.start(); // a disposed guard never restarts
        run(1000);
        QCOMPARE(topics().size(), joinsBefore);
        QCOMPARE(resubscribed, 0);
    }

private:
    // Resolution of all times measured here; the tolerances are stated in it.
    static constexpr qint64 kStep = 250;

    // Also notes the current time in m_startMs, which the health check test takes as the guard's
    // start.
    RealtimeGuard::Build builder()
    {
        m_startMs = m_clock->nowMs();
        return [this](const QString &topic) { return m_client->channel(topic); };
    }

    // In order of arrival and with repeats, so its size counts joins, not channels.
    QStringList topics() const
    {
        QStringList out;
        for (const QJsonObject &j : m_joins)
            out << j.value(QLatin1String("topic")).toString();
        return out;
    }

    // Answers every join the server received, in the current mode.
    void answerJoins()
    {
        for (;;) {
            const QJsonObject join = m_server->take(QStringLiteral("phx_join"), {}, 0);
            if (join.isEmpty())
                return;
            const QString topic = join.value(QLatin1String("topic")).toString();
            // Must come before the join is appended, or the topic would always be known already. A
            // rejoin leaves the time alone, so it marks the first join of the newest topic.
            if (!topics().contains(topic))
                m_lastNewTopicAt = m_clock->nowMs();
            m_joins << join;
            if (m_answer == QStringLiteral("ok"))
                m_server->reply(join, QStringLiteral("ok"), QJsonObject{{QStringLiteral("postgres_changes"), QJsonArray{}}});
            else
                m_server->reply(join, QStringLiteral("error"), QJsonObject{{QStringLiteral("reason"), QStringLiteral("boom")}});
        }
    }

    // Advances the fake clock in small steps, letting real socket traffic through between them.
    void run(qint64 ms)
    {
        // The last step is cut to fit: run(1100) advances four times by 250 and once by 100.
        for (qint64 done = 0; done < ms; done += kStep) {
            settle();
            m_clock->advance(std::min(kStep, ms - done));
        }
        settle();
    }
    void settle()
    {
        // One exchange needs several turns of the event loop: the join has to reach the server,
        // and the answer has to get back to the client.
        for (int i = 0; i < 4; ++i) {
            QTest::qWait(1);
            answerJoins();
        }
    }
    void runUntilTopic(const QString &topic, qint64 maxMs)
    {
        // The bound is inclusive, so with 5000 ms the topic is looked for 21 times, from 0 up to
        // and including 5000.
        for (qint64 done = 0; done <= maxMs; done += kStep) {
            settle();
            if (topics().contains(topic))
                return;
            m_clock->advance(kStep);
        }
        QFAIL(qPrintable(QStringLiteral("no join of %1 within %2 ms").arg(topic).arg(maxMs)));
    }

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<test::ScriptedRealtimeServer> m_server;
    std::unique_ptr<RealtimeClient> m_client;
    QList<QJsonObject> m_joins;
    QString m_answer;
    qint64 m_lastNewTopicAt = 0;
    qint64 m_startMs = 0;
};

QTEST_GUILESS_MAIN(TestRealtimeGuard)
#include "tst_realtime_guard.moc"
