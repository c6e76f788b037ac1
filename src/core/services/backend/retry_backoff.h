#pragma once

#include "utils/async.h"
#include "utils/result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <random>

namespace kv {

// True for failures worth one more try: a time-out, a failure of the HTTP client layer (connection,
// socket, aborted request), or an error answer whose code is a whole number from 500 to 599 (an
// answer without a code of its own carries its HTTP status as the code).
bool isTransientError(const Error &e);

// Runs a backend call at most twice: after a transient failure it waits 750-1250 ms and runs it once
// more. Any other failure, and the second one, reaches the caller unchanged.
template<typename T>
QCoro::Task<Result<T>> retryBackoff(std::function<QCoro::Task<Result<T>>()> action)
{
    constexpr int kMaxAttempts = 2;
    std::mt19937 gen{std::random_device{}()};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int attempt = 1;; ++attempt) {
        Result<T> r = co_await action();
        if (r.ok() || attempt >= kMaxAttempts || !isTransientError(r.error()))
            co_return r;
        const double base = std::min(1000.0 * double(1 << (attempt - 1)), 60000.0);
        co_await sleepFor(qint64(std::llround(base * (0.75 + 0.5 * unit(gen)))));
    }
}

} // namespace kv
