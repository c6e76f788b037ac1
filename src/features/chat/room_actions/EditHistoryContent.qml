pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// "Lịch sử chỉnh sửa": the earlier texts of a message, newest edit first.
Column {
    id: content

    property AdaptiveSheet sheet
    property ChatRoomController room
    property string messageId

    objectName: "editHistory"
    width: parent ? parent.width : 440

    EditHistoryModel { id: history; room: content.room; messageId: content.messageId }

    Rectangle {
        width: content.width
        height: 64
        color: ChatColors.accent
        Row {
            x: 16
            spacing: 12
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                width: 36
                height: 36
                radius: 18
                color: AppTheme.alpha(AppTheme.onBrand, 0.2)
                AppIcon { anchors.centerIn: parent; name: "clock"; size: 20; color: AppTheme.onBrand }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text { textFormat: Text.PlainText; text: "Lịch sử chỉnh sửa"; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.scaled(16); font.bold: true; color: AppTheme.onBrand }
                Text { textFormat: Text.PlainText; text: "Các phiên bản trước của tin nhắn"; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.bodySmall.size; color: AppTheme.alpha(AppTheme.onBrand, 0.85) }
            }
        }
    }

    Item {
        width: content.width
        height: Math.max(120, list.implicitHeight)
        BusyIndicator { anchors.centerIn: parent; visible: history.loading; running: visible }
        Text {
            objectName: "editHistoryError"
            anchors.centerIn: parent
            visible: !history.loading && history.failed
            text: "Không tải được"
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.size
            color: AppTheme.textSecondary
        }
        Column {
            anchors.centerIn: parent
            visible: !history.loading && !history.failed && history.entries.length === 0
            spacing: 8
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "clock"; size: 36; color: AppTheme.textFaint }
            Text { textFormat: Text.PlainText; objectName: "editHistoryEmpty"; text: "Chưa có lịch sử chỉnh sửa"; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.bodyMedium.size; color: AppTheme.textSecondary }
        }
        Column {
            id: list
            width: parent.width
            visible: !history.loading && !history.failed
            Repeater {
                model: history.entries
                delegate: Column {
                    id: entry
                    required property var modelData
                    required property int index
                    width: list.width
                    topPadding: 10
                    bottomPadding: 10
                    Rectangle { visible: entry.index > 0; width: parent.width; height: 1; color: AppTheme.divider }
                    Text { textFormat: Text.PlainText; x: 20; text: entry.modelData.time; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.bodySmall.size; color: AppTheme.textSecondary }
                    Text {
                        objectName: "editHistoryText"
                        x: 20
                        width: parent.width - 40
                        text: entry.modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodyLarge.size
                        color: AppTheme.textPrimary
                    }
                }
            }
        }
    }

    Rectangle { width: content.width; height: 1; color: AppTheme.divider }
    Item {
        width: content.width
        height: 60
        Button {
            objectName: "editHistoryClose"
            anchors.fill: parent
            anchors.margins: 10
            text: "Đóng"
            font.pixelSize: AppTheme.bodySmall.size
            flat: true
            onClicked: if (content.sheet) content.sheet.close()
        }
    }
}
