import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The root messenger: a floating snack bar at the bottom for messages from code without a screen.
Item {
    id: host

    Component.onCompleted: ToastController.attachMessenger()
    Component.onDestruction: ToastController.detachMessenger()

    Rectangle {
        id: snack
        objectName: "globalSnack"
        visible: ToastController.snackVisible
        width: Math.min(snackText.implicitWidth + 32, host.width - 32)
        height: snackText.height + 28
        x: Math.round((host.width - width) / 2)
        y: host.height - height - 16
        radius: AppTheme.snackRadius
        color: AppTokens.snackBackground
        Text {
            id: snackText
            objectName: "globalSnackText"
            x: 16
            width: Math.min(implicitWidth, host.width - 64)
            anchors.verticalCenter: parent.verticalCenter
            text: ToastController.snackMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTokens.snackText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(14)
        }
    }
}
