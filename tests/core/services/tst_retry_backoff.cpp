/*
 * Checks which errors make retryBackoff run its operation a second time, how long it waits before
 * that, and what the caller gets in the end. Each test starts a coroutine that stores the outcome
 * in an optional. The coroutine runs at once as far as the wait, and goes on only when the test
 * advances the fake clock.
 */
#include "services/backend/retry_backoff.h"

#include <QTest>

using namespace kv;

namespace {
Error backendError(const QString &code)
{
    Error e;
    e.kind = Error::Kind::Backend;
    e.code = code;
    e.message = QStringLiteral("lỗi ") + code;
    return e;
}
} // namespace

class TestRetryBackoff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
    }
    void cleanup() { m_clock.reset(); }

    void retriesOnlyTransientFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        // Attempts in total: 2 means one retry, 1 means none.
        QTest::addColumn<int>("runs");
        QTest::newRow("postgrest 503") << int(Error::Kind::Backend) << QStringLiteral("503") << 2;
        QTest::newRow("postgrest 500") << int(Error::Kind::Backend) << QStringLiteral("500") << 2;
        // This code and 600 are plain numbers too, but lie above the 5xx range, so they must not
        // count as server errors.
        QTest::newRow("unique violation 23505") << int(Error::Kind::Backend) << QStringLiteral("23505") << 1;
        QTest::newRow("code 600") << int(Error::Kind::Backend) << QStringLiteral("600") << 1;
        QTest::newRow("code PGRST116") << int(Error::Kind::Backend) << QStringLiteral("PGRST116") << 1;
        QTest::newRow("time-out") << int(Error::Kind::Timeout) << QString() << 2;
        QTest::newRow("connection refused") << int(Error::Kind::Network) << QString() << 2;
        QTest::newRow("plain http 502 page") << int(Error::Kind::Http) << QStringLiteral("502") << 2;
        QTest::newRow("plain http 404 page") << int(Error::Kind::Http) << QStringLiteral("404") << 1;
    }
    void retriesOnlyTransientFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(int, runs);
        Error err = backendError(code);
        // backendError sets the kind to Backend, so the row's own kind has to replace it.
        err.kind = Error::Kind(kind);

        QList<qint64> startedAt;
        std::optional<Result<int>> outcome;
        auto task = [&]() -> QCoro::Task<> {
            outcome = co_await retryBackoff<int>([&]() -> QCoro::Task<Result<int>> {
                startedAt << m_clock->nowMs();
                co_return Result<int>(err);
            });
        }();
        // Far beyond the longest accepted wait, which gives an unwanted third attempt time to show
        // in startedAt.
        m_clock->advance(5000);
        QVERIFY(outcome.has_value());
        QCOMPARE(startedAt.size(), runs);
        if (runs == 2) {
            // The accepted wait is one second, give or take a quarter.
            const qint64 gap = startedAt[1] - startedAt[0];
            QVERIFY2(gap >= 750 && gap <= 1250, qPrintable(QString::number(gap)));
        }
        // The caller gets the last error unchanged.
        QVERIFY(!outcome->ok());
        QCOMPARE(int(outcome->error().kind), kind);
        QCOMPARE(outcome->error().code, code);
    }

    void secondAttemptSuccessIsReturned()
    {
        int runs = 0;
        std::optional<Result<QString>> outcome;
        auto task = [&]() -> QCoro::Task<> {
            outcome = co_await retryBackoff<QString>([&]() -> QCoro::Task<Result<QString>> {
                if (++runs == 1)
                    co_return Result<QString>(Error::timeout());
                co_return QStringLiteral("ok");
            });
        }();
        // The first attempt has already failed by now, and the call is waiting.
        QVERIFY(!outcome);
        // The longest wait accepted above, so the second attempt is due whatever the jitter.
        m_clock->advance(1250);
        QVERIFY(outcome && outcome->ok());
        QCOMPARE(outcome->value(), QStringLiteral("ok"));
        QCOMPARE(runs, 2);
    }

private:
    std::unique_ptr<FakeClock> m_clock;
};

QTEST_GUILESS_MAIN(TestRetryBackoff)
#include "tst_retry_backoff.moc"
