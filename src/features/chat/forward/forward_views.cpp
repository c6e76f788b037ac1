/*
 * Connects each dialog state to the provider container found through its QML engine, or passes
 * null when that engine has no scope.
 */
#include "features/chat/forward/forward_views.h"

#include "views/provider_watch.h"

#include <QQmlEngine>

namespace kv {

namespace {

ProviderContainer *containerOf(QObject *o)
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(o));
    return scope ? &scope->container() : nullptr;
}

} // namespace

void ForwardState::componentComplete()
{
    attach(containerOf(this));
}

void PinnedMessagesState::componentComplete()
{
    attach(containerOf(this));
}

} // namespace kv
