#pragma once

#include "utils/result.h"

#include <memory>
#include <optional>

namespace kv {

// The state of a value that is being loaded: loading, data or error. A reload keeps the previous
// value available (hasValue() stays true) while the new one is loading or after it failed.
template<typename T>
class AsyncValue
{
public:
    enum class State { Loading, Data, Error };

    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_state = State::Loading;
        v.m_value = std::move(previous);
        return v;
    }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_state = State::Data;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue failure(kv::Error error, std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_state = State::Error;
        v.m_error = std::move(error);
        v.m_value = std::move(previous);
        return v;
    }
    static AsyncValue fromResult(Result<T> r, std::optional<T> previous = std::nullopt)
    {
        return r.ok() ? data(std::move(r).value()) : failure(r.error(), std::move(previous));
    }

    State state() const { return m_state; }
    bool isLoading() const { return m_state == State::Loading; }
    bool hasError() const { return m_state == State::Error; }
    bool hasValue() const { return m_value.has_value(); }
    const T &value() const { return *m_value; }
    const std::optional<T> &valueOrNull() const { return m_value; }
    const std::optional<kv::Error> &error() const { return m_error; }

private:
    AsyncValue() = default;
    State m_state = State::Loading;
    std::optional<T> m_value;
    std::optional<kv::Error> m_error;
};

// The value of a loaded async value; null while it loads, after a failure, or for no value at all.
template<typename T>
const T *asyncData(const std::shared_ptr<AsyncValue<T>> &v)
{
    return v && v->state() == AsyncValue<T>::State::Data ? &v->value() : nullptr;
}

} // namespace kv
