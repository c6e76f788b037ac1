#pragma once

#include "features/chat/room/chat_room_controller.h"

#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The room's state as the page declares it: a ChatRoomController that finds its window's provider
// container when the page is complete.
class ChatRoomItem : public kv::ChatRoomController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatRoom)
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit ChatRoomItem(QObject *parent = nullptr) : ChatRoomController(parent) {}

    void classBegin() override {}
    void componentComplete() override;
};

} // namespace kv
