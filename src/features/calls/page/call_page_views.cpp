#include "features/calls/page/call_page_views.h"

#include "features/calls/window/call_window_bridge.h"
#include "views/provider_watch.h"

#include <QQmlEngine>

namespace kv {

void CallPageState::componentComplete()
{
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        start(&scope->container());
}

void CallWindowBridgeKeeper::componentComplete()
{
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        m_bridge = scope->container().listen(callWindowBridgeProvider, {});
}

} // namespace kv
