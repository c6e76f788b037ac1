#include "chat_room_item.h"

#include "views/provider_watch.h"

#include <QQmlEngine>

namespace kv {

void ChatRoomItem::componentComplete()
{
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        attach(&scope->container());
}

} // namespace kv
