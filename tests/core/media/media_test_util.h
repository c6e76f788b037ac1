#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kv::test {

// Starts a task and keeps its result, so a test can drive the clock or the event loop in between.
template<typename T>
class Running
{
public:
    explicit Running(QCoro::Task<T> &&task) : m_out(std::make_shared<std::optional<T>>())
    {
        m_task = store(std::move(task), m_out);
    }
    bool done() const { return m_out->has_value(); }
    const T &value() const { return **m_out; }

    // Runs the event loop until the result is there, at most timeoutMs of real time.
    bool wait(int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done() && !deadline.hasExpired())
            runLoopFor(10);
        return done();
    }

    static void runLoopFor(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    static QCoro::Task<> store(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
    {
        out->emplace(co_await std::move(task));
    }
    std::shared_ptr<std::optional<T>> m_out;
    QCoro::Task<> m_task;
};

// Runs the event loop for a moment (lets queued deliveries arrive).
inline void spin(int ms = 0)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace kv::test
