import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme

// A location that matches no route: what was asked for, and a way home.
Rectangle {
    id: page

    objectName: "routerErrorPage"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    color: AppTheme.pageBackground

    Column {
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 48)
        spacing: 12

        FrameIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "link-off"
            size: 48
            color: AppTheme.onSurfaceVariant
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            role: AppTheme.titleMedium
            font.weight: Font.Bold
            text: "Không tìm thấy trang"
        }
        AppText {
            objectName: "errorLocation"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            color: AppTheme.textSecondary
            text: page.routeArgs && page.routeArgs.location ? page.routeArgs.location : ""
        }
        Button {
            id: home
            objectName: "homeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Về trang chủ"
            leftPadding: 20; rightPadding: 20; topPadding: 10; bottomPadding: 10
            onClicked: if (page.router) page.router.go("/")
            contentItem: Text {
                text: home.text
                textFormat: Text.PlainText
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(14)
                font.weight: Font.DemiBold
            }
            background: Rectangle {
                radius: AppTheme.buttonRadius
                color: home.down ? Qt.darker(AppTheme.brand, 1.1) : AppTheme.brand
            }
        }
    }
}
