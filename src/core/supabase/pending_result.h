#pragma once

// QCoro brings <coroutine> in a form moc can read.
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kv::supabase {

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

} // namespace kv::supabase
