/*
 * Makes the room's navigation usable from QML. The page creates one element and binds its room,
 * while the navigator, its search and its pinned banner are registered as types that can be named
 * but not created there.
 */
#pragma once

#include "features/chat/room/chat_room_controller.h"
#include "features/chat/room_nav/in_chat_search.h"
#include "features/chat/room_nav/pinned_banner.h"
#include "features/chat/room_nav/room_navigator.h"

#include <QtQml/qqml.h>

namespace kv {

// The room's navigation as the page declares it: `RoomNav { room: roomState }`.
class RoomNavItem : public kv::RoomNavigator
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RoomNav)
    Q_PROPERTY(kv::ChatRoomController *room READ room WRITE setRoomItem NOTIFY roomChanged)
public:
    explicit RoomNavItem(QObject *parent = nullptr) : RoomNavigator(parent) {}
    void setRoomItem(kv::ChatRoomController *room)
    {
        // The base setter is silent, so the test is repeated here to keep the signal to real
        // changes.
        if (room == RoomNavigator::room())
            return;
        setRoom(room);
        // Sent after setRoom(), because bindings read the room back from the base.
        Q_EMIT roomChanged();
    }
Q_SIGNALS:
    void roomChanged();
};

struct RoomNavigatorForeign
{
    // The macros sit on this struct, so the navigator's own header needs nothing of QML.
    Q_GADGET
    QML_FOREIGN(kv::RoomNavigator)
    QML_NAMED_ELEMENT(RoomNavigator)
    QML_UNCREATABLE("Declared as RoomNav")
};

struct InChatSearchForeign
{
    Q_GADGET
    QML_FOREIGN(kv::InChatSearch)
    QML_NAMED_ELEMENT(InChatSearch)
    QML_UNCREATABLE("Owned by the room's navigation")
};

struct PinnedBannerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::PinnedBanner)
    QML_NAMED_ELEMENT(PinnedBanner)
    QML_UNCREATABLE("Owned by the room's navigation")
};

} // namespace kv
