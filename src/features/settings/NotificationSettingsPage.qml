import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Settings

// "Cài đặt thông báo": a test notification to check that the desktop shows them, and how closing the
// window keeps the program running in the tray. Nothing goes to the server.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    objectName: "notificationSettingsPage"
    color: AppTheme.pageBackground

    NotificationTest { id: test }

    component StatusRow: Item {
        id: row
        property string icon
        property color accent: AppTheme.brand
        property string title
        property string description
        width: parent ? parent.width : 0
        height: Math.max(40, texts.implicitHeight) + 8
        Rectangle {
            id: square
            width: 40
            height: 40
            radius: 10
            color: Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.14)
            AppIcon { anchors.centerIn: parent; name: row.icon; size: 22; color: row.accent }
        }
        Column {
            id: texts
            anchors.left: square.right
            anchors.leftMargin: 14
            anchors.right: parent.right
            spacing: 4
            AppText {
                width: parent.width
                font.pixelSize: AppTheme.scaled(15)
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                text: row.title
            }
            AppText {
                width: parent.width
                font.pixelSize: AppTheme.scaled(13)
                color: AppTheme.textSecondary
                wrapMode: Text.Wrap
                text: row.description
            }
        }
    }

    PageBar {
        id: bar
        width: parent.width
        title: "Cài đặt thông báo"
        router: page.router
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: test.loading
        running: visible
    }

    Flickable {
        id: flick
        visible: !test.loading
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: Math.max(16, (flick.width - width) / 2)
            y: 16
            width: Math.min(640, flick.width - 32)
            spacing: 12

            Rectangle {
                width: parent.width
                height: testColumn.implicitHeight + 32
                radius: AppTheme.cardRadius
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.border
                Column {
                    id: testColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    StatusRow {
                        icon: "bell-alert"
                        title: "Gửi thông báo thử"
                        description: "Bắn một thông báo ngay bây giờ để xem hệ điều hành có hiện không. Không gửi gì lên máy chủ, không ai khác thấy."
                    }
                    Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
                    AppDialogButton {
                        objectName: "sendTestNotification"
                        text: "Gửi thông báo thử"
                        onClicked: test.sendTest()
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: backgroundRow.height + 32
                radius: AppTheme.cardRadius
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.border
                StatusRow {
                    id: backgroundRow
                    x: 16
                    y: 16
                    width: parent.width - 32
                    icon: "tray-arrow-down"
                    accent: AppTokens.info
                    title: "Đóng cửa sổ vẫn chạy nền"
                    description: "Bấm nút đóng chỉ ẩn cửa sổ xuống khay hệ thống — app vẫn nhận tin nhắn và hiện thông báo. Muốn tắt hẳn thì bấm vào icon ở khay hệ thống rồi chọn \"Thoát hẳn\"."
                }
            }
        }
    }

    // The hint of the last test, for 6 s at the bottom of the page.
    Rectangle {
        objectName: "notificationHint"
        visible: test.hint !== ""
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(560, parent.width - 32)
        height: hintText.implicitHeight + 24
        radius: AppTheme.snackRadius
        color: AppTokens.snackBackground
        AppText {
            id: hintText
            objectName: "notificationHintText"
            x: 16
            y: 12
            width: parent.width - 32
            wrapMode: Text.Wrap
            color: AppTokens.snackText
            text: test.hint
        }
    }
}
