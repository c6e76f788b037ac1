/*
 * Starts the incoming-call page's state once QML completes it, if a provider scope exists.
 */
#include "features/calls/views/calls_views.h"

#include "views/provider_watch.h"

#include <QQmlEngine>

namespace kv {

void IncomingCallState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    if (scope)
        start(&scope->container());
}

} // namespace kv
