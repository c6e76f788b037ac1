import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The due card: a calendar tile and two lines ("5 Tháng 3, 2025" and "18:00", or "Không có" and "Bấm để
// chọn ngày"); a tap asks for the date picker, the cross (while a due is set) for clearing it.
Rectangle {
    id: card

    property string dateLine
    property string timeLine
    property bool hasDue: false
    property bool showClear: false
    signal pickRequested()
    signal clearRequested()

    objectName: "dueCard"
    implicitHeight: 64
    radius: 12
    color: AppTokens.inputFill
    border.color: AppTheme.border

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.pickRequested()
    }
    FocusableArea {
        anchors.fill: parent
        name: "Hạn chót"
        radius: 12
        onActivated: card.pickRequested()
    }
    Rectangle {
        id: tile
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 10
        color: AppTokens.brandTint
        AppIcon {
            anchors.centerIn: parent
            name: "calendar"
            size: 20
            color: AppTheme.brand
        }
    }
    Column {
        anchors.left: tile.right
        anchors.leftMargin: 12
        anchors.right: clear.left
        anchors.verticalCenter: parent.verticalCenter
        AppText {
            objectName: "dueDateLine"
            role: AppTheme.titleSmall
            color: card.hasDue ? AppTheme.textPrimary : AppTheme.textSecondary
            text: card.dateLine
        }
        AppText {
            objectName: "dueTimeLine"
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            text: card.timeLine
        }
    }
    AppIcon {
        id: clear
        objectName: "dueClear"
        visible: card.showClear && card.hasDue
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "close"
        size: visible ? 18 : 0
        color: AppTheme.textSecondary
        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            onClicked: card.clearRequested()
        }
    }
}
