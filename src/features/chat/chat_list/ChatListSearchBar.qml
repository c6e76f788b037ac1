import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The chat list's search row: the pill field ("Tìm kiếm", every change searches at once), its clear
// cross, "Tạo kênh chủ đề" for administrators and "Tạo nhóm".
Item {
    id: bar

    property bool isAdmin: false
    property alias text: field.text
    readonly property alias field: field
    signal createTopic()
    signal createGroup()

    objectName: "chatSearchBar"
    implicitHeight: 56

    Rectangle {
        id: pill
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: buttons.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        height: 40
        radius: height / 2
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surfaceContainerLow
        border.width: field.activeFocus ? AppTheme.focusBorderWidth : (AppTheme.dark ? 0 : 1)
        border.color: field.activeFocus ? AppTheme.brand : AppTokens.hairline

        AppIcon {
            id: magnifier
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 20
            color: AppTheme.onSurfaceVariant
        }
        TextField {
            id: field
            objectName: "chatSearchField"
            anchors.left: magnifier.right
            anchors.leftMargin: 6
            anchors.right: clear.left
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: "Tìm kiếm"
            placeholderTextColor: AppTheme.onSurfaceVariant
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(14)
            background: null
            inputMethodHints: Qt.ImhNoPredictiveText
            EnterKey.type: Qt.EnterKeySearch
            Accessible.name: "Tìm kiếm"
        }
        MouseArea {
            id: clear
            objectName: "chatSearchClear"
            visible: field.text !== ""
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? 28 : 0
            height: 28
            cursorShape: Qt.PointingHandCursor
            activeFocusOnTab: visible
            Accessible.role: Accessible.Button
            Accessible.name: "Xoá tìm kiếm"
            Keys.onReturnPressed: field.clear()
            onClicked: field.clear()
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: clear.activeFocus ? AppTheme.focusBorderWidth : 0
                border.color: AppTheme.brand
            }
            AppIcon { anchors.centerIn: parent; name: "close"; size: 18; color: AppTheme.onSurfaceVariant }
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        HeaderButton {
            objectName: "createTopicButton"
            visible: bar.isAdmin
            icon: "hash"
            tip: "Tạo kênh chủ đề"
            onClicked: bar.createTopic()
        }
        HeaderButton {
            objectName: "createGroupButton"
            icon: "account-plus"
            tip: "Tạo nhóm"
            onClicked: bar.createGroup()
        }
    }
}
