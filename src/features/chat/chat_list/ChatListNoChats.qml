import QtQuick
import Kestrovane.Widgets
import Kestrovane.Chat

// No chat at all: "Chưa có cuộc trò chuyện nào" with the button "Tạo nhóm mới". (Not a bound file: the
// empty state's loader builds the button.)
EmptyState {
    signal createGroup()

    objectName: "chatListNoChats"
    icon: "forum"
    title: "Chưa có cuộc trò chuyện nào"
    subtitle: "Tạo một nhóm chat mới để bắt đầu trao đổi cùng đồng nghiệp."
    action: Component {
        AppDialogButton {
            // Loader, then the state's column, then this empty state.
            readonly property ChatListNoChats host: parent ? parent.parent.parent as ChatListNoChats : null
            objectName: "createFirstGroupButton"
            text: "Tạo nhóm mới"
            onClicked: if (host) host.createGroup()
        }
    }
}
