import QtQuick
import Kestrovane.Widgets

// No chat at all: "Chưa có cuộc trò chuyện nào" with the button "Tạo nhóm mới". (Not a bound file: the
// empty state's loader builds the button.)
EmptyState {
    id: empty

    signal createGroup()

    objectName: "chatListNoChats"
    icon: "forum"
    title: "Chưa có cuộc trò chuyện nào"
    subtitle: "Tạo một nhóm chat mới để bắt đầu trao đổi cùng đồng nghiệp."
    action: Component {
        AppDialogButton {
            objectName: "createFirstGroupButton"
            text: "Tạo nhóm mới"
            onClicked: empty.createGroup()
        }
    }
}
