#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv::test {

namespace detail {
template<typename T>
QCoro::Task<> storeResult(QCoro::Task<T> task, std::optional<T> *out, QEventLoop *loop)
{
    out->emplace(co_await std::move(task));
    loop->quit();
}
} // namespace detail

// Runs the event loop until the task is done (at most timeoutMs of real time) and returns its
// value; for result types without a default constructor, unlike QCoro::waitFor.
template<typename T>
std::optional<T> awaitTask(QCoro::Task<T> &&task, int timeoutMs = 20000)
{
    std::optional<T> out;
    QEventLoop loop;
    detail::storeResult(std::move(task), &out, &loop);
    if (!out) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return out;
}

} // namespace kv::test
