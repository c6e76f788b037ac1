#pragma once

#include "utils/clock.h"

#include <QCoreApplication>
#include <QMetaObject>

// QCoro brings <coroutine> in a form moc can read.
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kv {

// Awaitable pause on the process clock: `co_await sleepFor(8000);`. A coroutine that belongs to an
// object checks, after every co_await, that the object still exists (keep a QPointer to it).
class SleepFor
{
public:
    explicit SleepFor(qint64 ms) : m_ms(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        clock().schedule(m_ms, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}

private:
    qint64 m_ms;
};

inline SleepFor sleepFor(qint64 ms)
{
    return SleepFor(ms);
}

// A value that arrives later, awaited by any number of coroutines. The first set() wins; later ones
// are ignored. Waiters are resumed inside set(), in the order they started waiting.
template<typename T>
class PendingResult
{
public:
    PendingResult() : m_state(std::make_shared<State>()) {}

    bool isSet() const { return m_state->value.has_value(); }

    // Returns false when a value was already set.
    bool set(T value)
    {
        if (m_state->value)
            return false;
        m_state->value.emplace(std::move(value));
        // Keep the state alive while waiters run: one of them may drop the last other reference.
        const std::shared_ptr<State> keep = m_state;
        auto waiters = std::move(keep->waiters);
        for (auto h : waiters)
            h.resume();
        return true;
    }

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<typename PendingResult::State> s) : m_s(std::move(s)) {}
        bool await_ready() const noexcept { return m_s->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { m_s->waiters.push_back(h); }
        T await_resume() const { return *m_s->value; }

    private:
        std::shared_ptr<typename PendingResult::State> m_s;
    };

    Awaiter wait() const { return Awaiter(m_state); }

private:
    struct State
    {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };
    std::shared_ptr<State> m_state;
};

// `co_await nextEventLoopTurn();` resumes the coroutine from the event loop, so that a result that is
// already known still reaches its caller asynchronously. Not a timer: it does not depend on the clock.
class NextEventLoopTurn
{
public:
    bool await_ready() const noexcept { return QCoreApplication::instance() == nullptr; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

inline NextEventLoopTurn nextEventLoopTurn()
{
    return {};
}

} // namespace kv
