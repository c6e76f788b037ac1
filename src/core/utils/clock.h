#pragma once

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <utility>

class QObject;
class QTimer;

namespace kv {

// Every "now" and every timer of the program goes through one injectable clock, so that tests of
// 45 s, 120 s or 300 s rules run instantly with a FakeClock advanced by hand.
class Clock
{
public:
    using TimerId = quint64;

    virtual ~Clock() = default;

    // Wall-clock time (UTC). Convert with toLocalTime() where local time is meant.
    virtual QDateTime now() const = 0;
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // Runs fn once after delayMs (a negative delay counts as 0). Returns an id for cancel().
    virtual TimerId schedule(qint64 delayMs, std::function<void()> fn) = 0;
    // Cancels a pending call; unknown or already fired ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

// The clock in force for the process: the system clock unless a test installed another.
Clock &clock();
// Installs a clock (not owned); nullptr restores the system clock.
void setClock(Clock *c);
// The clock's current time in local time.
inline QDateTime localNow()
{
    return clock().now().toLocalTime();
}

// Real time, with timers on the Qt event loop of the thread that schedules them (the UI thread).
class SystemClock final : public Clock
{
public:
    SystemClock();
    ~SystemClock() override;
    QDateTime now() const override;
    TimerId schedule(qint64 delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    std::map<TimerId, QPointer<QTimer>> m_timers;
    TimerId m_next = 1;
};

// A clock that stands still until advance() is called. Due calls run in order of their due time, and
// in scheduling order for equal times; calls scheduled while advancing run too if they fall due.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC));
    ~FakeClock() override;

    QDateTime now() const override { return m_now; }
    TimerId schedule(qint64 delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward by ms, running every call that falls due on the way at its own due time.
    void advance(qint64 ms);
    // Sets the wall time without running anything (for clock-hour and date rules).
    void setNow(const QDateTime &t) { m_now = t; }
    int pendingCount() const { return int(m_queue.size()); }
    // Milliseconds until the next pending call, or -1 when none is pending.
    qint64 msUntilNext() const;

private:
    struct Key
    {
        qint64 due;
        TimerId id;
        bool operator<(const Key &o) const { return due != o.due ? due < o.due : id < o.id; }
    };
    QDateTime m_now;
    std::map<Key, std::function<void()>> m_queue;
    std::map<TimerId, qint64> m_dueOf;
    TimerId m_next = 1;
};

// A one-shot or periodic timer on the process clock. Stops itself when destroyed, so a callback
// never outlives its owner. Safe to stop, restart or destroy from inside its own callback.
class Timer
{
public:
    Timer() = default;
    ~Timer();
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    void start(qint64 ms, std::function<void()> fn);          // one-shot
    void startPeriodic(qint64 ms, std::function<void()> fn);  // every ms until stopped
    void stop();
    bool isActive() const { return m_state && m_state->id != 0; }

private:
    struct State
    {
        Clock::TimerId id = 0;
        Clock *clock = nullptr;
        qint64 interval = 0;
        bool periodic = false;
        std::function<void()> fn;
    };
    static void arm(const std::shared_ptr<State> &s);
    std::shared_ptr<State> m_state;
};

// Runs fn once after ms on the process clock, unless context has been destroyed by then.
void singleShot(qint64 ms, QObject *context, std::function<void()> fn);

} // namespace kv
