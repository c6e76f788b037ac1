#include "utils/clock.h"

#include <QTimer>

namespace kv {

namespace {
Clock *g_override = nullptr;

SystemClock &systemClock()
{
    static SystemClock c;
    return c;
}
} // namespace

Clock &clock()
{
    return g_override ? *g_override : systemClock();
}

void setClock(Clock *c)
{
    g_override = c;
}

// ---- SystemClock ----

SystemClock::SystemClock() = default;

SystemClock::~SystemClock()
{
    for (auto &[id, t] : m_timers)
        delete t.data();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

Clock::TimerId SystemClock::schedule(qint64 delayMs, std::function<void()> fn)
{
    const TimerId id = m_next++;
    auto *t = new QTimer;
    t->setSingleShot(true);
    t->setTimerType(delayMs < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    QObject::connect(t, &QTimer::timeout, t, [this, id, t, fn = std::move(fn)]() mutable {
        m_timers.erase(id);
        auto call = std::move(fn);
        t->deleteLater();
        call();
    });
    m_timers.emplace(id, t);
    t->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (QTimer *t = it->second) {
        t->stop();
        t->deleteLater();
    }
    m_timers.erase(it);
}

// ---- FakeClock ----

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start)) {}

FakeClock::~FakeClock()
{
    if (&clock() == this)
        setClock(nullptr);
}

Clock::TimerId FakeClock::schedule(qint64 delayMs, std::function<void()> fn)
{
    const TimerId id = m_next++;
    const qint64 due = m_now.toMSecsSinceEpoch() + std::max<qint64>(0, delayMs);
    m_queue.emplace(Key{due, id}, std::move(fn));
    m_dueOf.emplace(id, due);
    return id;
}

void FakeClock::cancel(TimerId id)
{
    auto it = m_dueOf.find(id);
    if (it == m_dueOf.end())
        return;
    m_queue.erase(Key{it->second, id});
    m_dueOf.erase(it);
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = m_now.toMSecsSinceEpoch() + std::max<qint64>(0, ms);
    while (!m_queue.empty() && m_queue.begin()->first.due <= target) {
        auto node = m_queue.extract(m_queue.begin());
        m_dueOf.erase(node.key().id);
        if (node.key().due > m_now.toMSecsSinceEpoch())
            m_now = QDateTime::fromMSecsSinceEpoch(node.key().due, Qt::UTC);
        node.mapped()();
    }
    m_now = QDateTime::fromMSecsSinceEpoch(target, Qt::UTC);
}

qint64 FakeClock::msUntilNext() const
{
    if (m_queue.empty())
        return -1;
    return std::max<qint64>(0, m_queue.begin()->first.due - m_now.toMSecsSinceEpoch());
}

// ---- Timer ----

Timer::~Timer()
{
    stop();
}

void Timer::arm(const std::shared_ptr<State> &s)
{
    std::weak_ptr<State> weak = s;
    s->id = s->clock->schedule(s->interval, [weak] {
        auto st = weak.lock();
        if (!st || st->id == 0)
            return;
        st->id = 0;
        // Keep the callback alive for this call even if the owner restarts or drops the timer.
        auto fn = st->fn;
        if (st->periodic)
            arm(st);
        fn();
    });
}

void Timer::start(qint64 ms, std::function<void()> fn)
{
    stop();
    m_state = std::make_shared<State>();
    m_state->clock = &clock();
    m_state->interval = ms;
    m_state->fn = std::move(fn);
    arm(m_state);
}

void Timer::startPeriodic(qint64 ms, std::function<void()> fn)
{
    stop();
    m_state = std::make_shared<State>();
    m_state->clock = &clock();
    m_state->interval = std::max<qint64>(1, ms);
    m_state->periodic = true;
    m_state->fn = std::move(fn);
    arm(m_state);
}

void Timer::stop()
{
    if (!m_state)
        return;
    if (m_state->id != 0)
        m_state->clock->cancel(m_state->id);
    m_state->id = 0;
    m_state->periodic = false;
    m_state.reset();
}

void singleShot(qint64 ms, QObject *context, std::function<void()> fn)
{
    QPointer<QObject> guard(context);
    clock().schedule(ms, [guard, fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

} // namespace kv
