#pragma once

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <memory>

namespace kv {

// Runs asynchronous jobs strictly one after another, in the order they were posted. A job that throws
// is caught and the queue goes on. Destroying the queue drops the jobs not yet started; the running
// one finishes on its own (it checks its owner after every wait).
class SerialQueue
{
public:
    using Job = std::function<QCoro::Task<>()>;

    SerialQueue();
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Queues the job and returns at once.
    void post(Job job);
    // Queues the job; completes once it has run.
    QCoro::Task<> run(Job job);

    // A job is running now.
    bool running() const;
    // Jobs posted and not yet started.
    int waiting() const;

private:
    struct State;
    static QCoro::Task<> drive(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

// Coalesces requests for a pass: a request while no pass runs starts one; any number of requests while
// a pass runs lead to exactly one more pass after it.
class CoalescingRunner
{
public:
    explicit CoalescingRunner(std::function<QCoro::Task<>()> pass) : m_pass(std::move(pass)) {}

    void request();
    bool running() const { return m_queue.running() || m_queue.waiting() > 0; }

private:
    std::function<QCoro::Task<>()> m_pass;
    SerialQueue m_queue;
};

} // namespace kv
