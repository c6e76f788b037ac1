#pragma once

#include <QCoro/QCoroTask>

#include <optional>

namespace kv::test {

// Starts `task` and stores its value in `out` when it ends, for tests that move a fake clock meanwhile.
template<typename T>
QCoro::Task<> storeResult(QCoro::Task<T> task, std::optional<T> *out)
{
    out->emplace(co_await std::move(task));
}

} // namespace kv::test
