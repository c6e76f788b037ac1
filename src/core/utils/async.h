#pragma once

#include "utils/clock.h"

#include <QCoro/QCoroTask>

#include <coroutine>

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

} // namespace kv
