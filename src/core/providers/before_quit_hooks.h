#pragma once

#include <QList>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

// The steps run before the program quits (the last last-seen touch, ...): all started together, each
// answering a task that completes when it is done. Hooks are removed by the id add() gave.
//
// They run when the application is about to quit (QCoreApplication::aboutToQuit, connected by the
// first add()), with a bounded wait for all of them together. A quit path of its own (the tray) may
// run them earlier through runBeforeQuit(); they then do not run a second time.
class BeforeQuitHooks
{
public:
    using Hook = std::function<QCoro::Task<>()>;

    static constexpr qint64 kQuitWaitMs = 1000;

    static quint64 add(Hook hook);
    static void remove(quint64 id);
    static QList<Hook> all();

    // Starts every hook and runs the event loop (user input excluded) until all have completed or
    // maxWaitMs have passed on the process clock. Returns whether all completed.
    static bool run(qint64 maxWaitMs);
    // run(maxWaitMs), once per process (the tray's "Thoát hẳn" waits 2 s, the plain quit kQuitWaitMs).
    static void runBeforeQuit(qint64 maxWaitMs = kQuitWaitMs);
    // Tests: let runBeforeQuit run again.
    static void allowAnotherQuitRunForTesting();

    BeforeQuitHooks() = delete;
};

} // namespace kv
