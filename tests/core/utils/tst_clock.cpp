#include "utils/async.h"
#include "utils/clock.h"

#include <QObject>
#include <QTest>

using namespace kv;

class TestClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
    }
    void cleanup() { m_clock.reset(); }

    void dueCallsRunInTimeOrderThenSchedulingOrder()
    {
        QStringList order;
        m_clock->schedule(300, [&] { order << QStringLiteral("c300"); });
        m_clock->schedule(100, [&] { order << QStringLiteral("a100"); });
        m_clock->schedule(100, [&] { order << QStringLiteral("b100"); });
        m_clock->schedule(301, [&] { order << QStringLiteral("late"); });

        m_clock->advance(300);
        QCOMPARE(order, (QStringList{QStringLiteral("a100"), QStringLiteral("b100"), QStringLiteral("c300")}));
        QCOMPARE(m_clock->pendingCount(), 1);
        QCOMPARE(m_clock->msUntilNext(), 1);
    }

    void callbackSeesItsOwnDueTimeAndChainedCallsFire()
    {
        const qint64 start = m_clock->nowMs();
        QList<qint64> seenAt;
        m_clock->schedule(1000, [&] {
            seenAt << m_clock->nowMs() - start;
            // Scheduled while advancing and due within the same advance: runs too, at its own time.
            m_clock->schedule(500, [&] { seenAt << m_clock->nowMs() - start; });
        });
        m_clock->advance(2000);
        QCOMPARE(seenAt, (QList<qint64>{1000, 1500}));
        QCOMPARE(m_clock->nowMs() - start, 2000);
    }

    void cancelledCallNeverRuns()
    {
        bool ran = false;
        const auto id = m_clock->schedule(10, [&] { ran = true; });
        m_clock->cancel(id);
        m_clock->cancel(id); // twice is harmless
        m_clock->advance(1000);
        QVERIFY(!ran);
        QCOMPARE(m_clock->pendingCount(), 0);
    }

    void periodicTimerFiresEachIntervalUntilStopped()
    {
        Timer t;
        int fired = 0;
        t.startPeriodic(45000, [&] { ++fired; });
        m_clock->advance(44999);
        QCOMPARE(fired, 0);
        m_clock->advance(1);
        QCOMPARE(fired, 1);
        m_clock->advance(45000 * 3);
        QCOMPARE(fired, 4);
        t.stop();
        QVERIFY(!t.isActive());
        m_clock->advance(45000 * 2);
        QCOMPARE(fired, 4);
    }

    void timerStoppedOrRestartedFromItsOwnCallback()
    {
        Timer t;
        int fired = 0;
        t.startPeriodic(100, [&] {
            if (++fired == 2)
                t.stop();
        });
        m_clock->advance(1000);
        QCOMPARE(fired, 2);

        // A one-shot that re-arms itself with a new delay.
        int rearmed = 0;
        Timer r;
        std::function<void()> again = [&] {
            if (++rearmed < 3)
                r.start(200, again);
        };
        r.start(100, again);
        m_clock->advance(100);
        QCOMPARE(rearmed, 1);
        m_clock->advance(400);
        QCOMPARE(rearmed, 3);
        QVERIFY(!r.isActive());
    }

    void destroyedTimerNeverFires()
    {
        int fired = 0;
        {
            Timer t;
            t.start(100, [&] { ++fired; });
        }
        auto *owned = new Timer;
        owned->startPeriodic(50, [&] {
            ++fired;
            delete owned; // destroying itself from its own callback is safe
        });
        m_clock->advance(1000);
        QCOMPARE(fired, 1);
        QCOMPARE(m_clock->pendingCount(), 0);
    }

    void singleShotSkipsDeadContext()
    {
        int fired = 0;
        auto *ctx = new QObject;
        singleShot(100, ctx, [&] { ++fired; });
        QObject alive;
        singleShot(100, &alive, [&] { ++fired; });
        delete ctx;
        m_clock->advance(100);
        QCOMPARE(fired, 1);
    }

    void coroutineSleepResumesOnAdvance()
    {
        bool done = false;
        auto task = [](bool *flag) -> QCoro::Task<> {
            co_await sleepFor(120000);
            *flag = true;
        }(&done);
        m_clock->advance(119999);
        QVERIFY(!done);
        m_clock->advance(1);
        QVERIFY(done);
    }

    void systemClockRunsAndCancels()
    {
        setClock(nullptr);
        bool ran = false, cancelledRan = false;
        kv::clock().schedule(10, [&] { ran = true; });
        const auto id = kv::clock().schedule(10, [&] { cancelledRan = true; });
        kv::clock().cancel(id);
        QTRY_VERIFY(ran);
        QTest::qWait(30);
        QVERIFY(!cancelledRan);
    }

private:
    std::unique_ptr<FakeClock> m_clock;
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
