#include "providers/before_quit_hooks.h"

#include "utils/clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <map>
#include <memory>

namespace kv {

namespace {

struct HookList
{
    std::map<quint64, BeforeQuitHooks::Hook> hooks;
    quint64 next = 1;
    QPointer<QCoreApplication> quitConnectedTo;
    bool ranBeforeQuit = false;
};

HookList &hookList()
{
    static HookList list;
    return list;
}

void runAtQuit()
{
    HookList &l = hookList();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || l.quitConnectedTo == app)
        return;
    l.quitConnectedTo = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { BeforeQuitHooks::runBeforeQuit(); });
}

// One run: the hooks still going and the loop that waits for them. Shared with the hooks, which may
// finish after the wait has given up on them.
struct Run
{
    int pending = 0;
    QEventLoop loop;
};

QCoro::Task<> runHook(BeforeQuitHooks::Hook hook, std::shared_ptr<Run> run)
{
    QCoro::Task<> done = hook();
    co_await done;
    if (--run->pending == 0)
        run->loop.quit();
}

} // namespace

quint64 BeforeQuitHooks::add(Hook hook)
{
    runAtQuit();
    HookList &l = hookList();
    const quint64 id = l.next++;
    l.hooks.emplace(id, std::move(hook));
    return id;
}

void BeforeQuitHooks::remove(quint64 id)
{
    hookList().hooks.erase(id);
}

QList<BeforeQuitHooks::Hook> BeforeQuitHooks::all()
{
    QList<Hook> out;
    for (const auto &[id, hook] : hookList().hooks)
        out.append(hook);
    return out;
}

bool BeforeQuitHooks::run(qint64 maxWaitMs)
{
    const QList<Hook> hooks = all();
    auto state = std::make_shared<Run>();
    state->pending = int(hooks.size());
    for (const Hook &hook : hooks)
        runHook(hook, state);
    if (state->pending == 0)
        return true;
    Timer limit;
    limit.start(maxWaitMs, [state] { state->loop.quit(); });
    state->loop.exec(QEventLoop::ExcludeUserInputEvents);
    return state->pending == 0;
}

void BeforeQuitHooks::runBeforeQuit(qint64 maxWaitMs)
{
    HookList &l = hookList();
    if (l.ranBeforeQuit)
        return;
    l.ranBeforeQuit = true;
    run(maxWaitMs);
}

void BeforeQuitHooks::allowAnotherQuitRunForTesting()
{
    hookList().ranBeforeQuit = false;
}

} // namespace kv
