import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The group creation page's app bar: back, the title of the kind being made, and "Tạo", which shows a
// small spinner instead of its label while the group is being created.
Rectangle {
    id: bar

    required property CreateGroupController form
    signal backRequested()

    objectName: "createGroupAppBar"
    implicitHeight: 56
    height: implicitHeight
    color: AppTheme.bar

    AbstractButton {
        id: back
        objectName: "createGroupBack"
        width: 40
        height: 40
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: "Quay lại"
        onClicked: bar.backRequested()
        contentItem: AppIcon { name: "arrow-left"; size: 22; color: AppTheme.textPrimary }
        background: Rectangle {
            radius: 20
            color: back.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
            border.width: back.visualFocus ? 2 : 0
            border.color: AppTheme.brand
        }
    }

    AppText {
        objectName: "createGroupTitle"
        anchors.left: back.right
        anchors.leftMargin: 8
        anchors.right: create.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        role: AppTheme.titleLarge
        font.weight: Font.Bold
        elide: Text.ElideRight
        text: bar.form.title
    }

    AbstractButton {
        id: create
        objectName: "createGroupSubmit"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 64
        implicitHeight: 40
        enabled: !bar.form.busy
        Accessible.name: "Tạo"
        onClicked: bar.form.submit()
        contentItem: Item {
            AppText {
                anchors.centerIn: parent
                visible: !bar.form.busy
                font.weight: Font.Bold
                color: AppTheme.brand
                text: "Tạo"
            }
            LoadingView {
                objectName: "createGroupSpinner"
                anchors.centerIn: parent
                visible: bar.form.busy
                scale: 0.5
            }
        }
        background: Rectangle {
            radius: 20
            color: create.hovered ? AppTheme.alpha(AppTheme.brand, 0.08) : "transparent"
            border.width: create.visualFocus ? 2 : 0
            border.color: AppTheme.brand
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.divider
    }
}
