/*
 * Runs queued coroutine jobs one at a time. post() and run() append an entry and, when idle, start
 * drive(), which takes entries from the front until none is left or the queue closes. drive()
 * shares the state, so a running job can outlast the queue object.
 */
#include "features/calls/window/serial_queue.h"

#include "utils/async.h"

namespace kv {

struct SerialQueue::State
{
    struct Entry
    {
        Job job;
        std::optional<PendingResult<bool>> done;
    };
    std::deque<Entry> jobs;
    bool running = false;
    bool closed = false;
};

SerialQueue::SerialQueue() : m_state(std::make_shared<State>()) {}

SerialQueue::~SerialQueue()
{
    // Ends the loop in drive() after the current job; waiters of dropped jobs get false, so their
    // run() still completes.
    m_state->closed = true;
    auto jobs = std::move(m_state->jobs);
    for (auto &entry : jobs) {
        if (entry.done)
            entry.done->set(false);
    }
}

void SerialQueue::post(Job job)
{
    m_state->jobs.push_back({std::move(job), std::nullopt});
    if (!m_state->running) {
        // Set before drive(), since a job can start inside that call and its own post() would
        // begin a second loop.
        m_state->running = true;
        drive(m_state);
    }
}

QCoro::Task<> SerialQueue::run(Job job)
{
    PendingResult<bool> done;
    m_state->jobs.push_back({std::move(job), done});
    if (!m_state->running) {
        m_state->running = true;
        drive(m_state);
    }
    (void)co_await done.wait();
}

bool SerialQueue::running() const
{
    return m_state->running && !m_state->closed;
}

int SerialQueue::waiting() const
{
    return int(m_state->jobs.size());
}

QCoro::Task<> SerialQueue::drive(std::shared_ptr<State> state)
{
    while (!state->closed && !state->jobs.empty()) {
        State::Entry entry = std::move(state->jobs.front());
        state->jobs.pop_front();
        try {
            QCoro::Task<> task = entry.job();
            co_await task;
        } catch (...) {
            // A failing job ends; the queue goes on with the next one.
        }
        if (entry.done)
            entry.done->set(true);
    }
    state->running = false;
}

void CoalescingRunner::request()
{
    // A pass already waiting covers this request too.
    if (m_queue.waiting() > 0)
        return;
    m_queue.post(m_pass);
}

} // namespace kv
