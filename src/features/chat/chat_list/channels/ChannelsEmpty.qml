import QtQuick
import Kestrovane.Widgets
import Kestrovane.Chat

// No notification channel yet. Administrators are offered "Tạo nhóm thông báo". (Not a bound file: the
// empty state's loader builds the button.)
EmptyState {
    id: empty

    property bool isAdmin: false
    signal create()

    objectName: "channelsEmpty"
    icon: "bell"
    title: "Chưa có thông báo nào"
    subtitle: isAdmin ? "Tạo một nhóm thông báo để gửi thông báo tới mọi người."
                      : "Các kênh thông báo từ hệ thống sẽ xuất hiện tại đây."
    action: isAdmin ? createButton : null

    Component {
        id: createButton
        AppDialogButton {
            // Loader, then the state's column, then this empty state.
            readonly property ChannelsEmpty host: parent ? parent.parent.parent as ChannelsEmpty : null
            objectName: "channelsEmptyCreate"
            text: "Tạo nhóm thông báo"
            onClicked: if (host) host.create()
        }
    }
}
