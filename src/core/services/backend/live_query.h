#pragma once

#include "state/provider.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kv {

// One realtime change feed of the public schema: a table, and a filter ("id=eq.<id>") or none.
struct ChangeFeed
{
    QString table;
    QString filter;
};

// Calls `onChange` for every change on `feeds`, and when the channel is subscribed again after it
// dropped (the changes in between were missed), until the build that `ref` belongs to is disposed.
// The channel is kept by a RealtimeGuard named `name`.
void followChanges(Ref &ref, const QString &name, const QList<ChangeFeed> &feeds, std::function<void()> onChange);

namespace detail {
template<typename T>
struct LiveLoadState
{
    quint64 generation = 0;
    std::optional<T> last;
};

template<typename T>
QCoro::Task<> runLiveLoad(Ref ref, std::shared_ptr<LiveLoadState<T>> state,
                          std::function<QCoro::Task<Result<T>>()> load)
{
    const quint64 generation = ++state->generation;
    const Liveness alive = ref.liveness();
    Result<T> r = co_await load();
    if (!alive || generation != state->generation)
        co_return; // disposed meanwhile, or a later read started
    if (r.ok())
        state->last = r.value();
    ref.setValue(std::make_shared<AsyncValue<T>>(AsyncValue<T>::fromResult(std::move(r), state->last)));
}
} // namespace detail

// A provider's value read from the backend and read again whenever its rows change (`feeds`); the
// last value stays available while it reads again. Like any auto-dispose provider it goes when nobody
// watches it, and with it its channel: the next watch reads afresh.
template<typename T>
std::shared_ptr<AsyncValue<T>> liveLoad(Ref &ref, const QString &name, const QList<ChangeFeed> &feeds,
                                        std::function<QCoro::Task<Result<T>>()> load)
{
    auto state = std::make_shared<detail::LiveLoadState<T>>();
    Ref self = ref;
    followChanges(ref, name, feeds, [self, state, load]() mutable {
        if (self.mounted())
            detail::runLiveLoad<T>(self, state, load);
    });
    detail::runLiveLoad<T>(ref, state, std::move(load));
    return std::make_shared<AsyncValue<T>>(AsyncValue<T>::loading());
}

} // namespace kv
