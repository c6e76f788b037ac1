pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A load failed: a cloud in a faint error circle, the message and a "Thử lại" button.
Item {
    id: root

    property string message
    signal retry()

    // Its content is made while it shows: most pages keep an error view that never does.
    readonly property Item content: shown.count > 0 ? shown.itemAt(0) : null
    implicitWidth: content !== null ? content.implicitWidth : 0
    implicitHeight: content !== null ? content.implicitHeight : 0

    Repeater {
        id: shown
        model: root.visible ? 1 : 0
        Column {
            id: column
            anchors.centerIn: parent
            padding: 40
            spacing: 0

            Rectangle {
                width: 92; height: 92; radius: 46
                anchors.horizontalCenter: parent.horizontalCenter
                color: AppTheme.alpha(AppTheme.error, 0.10)
                AppIcon { anchors.centerIn: parent; name: "cloud-off"; size: 42; color: AppTheme.error }
            }
            Item { width: 1; height: 20 }
            AppText {
                objectName: "errorMessage"
                width: Math.min(implicitWidth, Math.max(0, root.width - 80))
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                role: AppTheme.titleMedium
                font.weight: Font.Bold
                text: root.message
            }
            Item { width: 1; height: 18 }
            Button {
                id: retryButton
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Thử lại"
                leftPadding: 18; rightPadding: 18; topPadding: 10; bottomPadding: 10
                onClicked: root.retry()
                contentItem: Row {
                    spacing: 8
                    AppIcon {
                        name: "refresh"; size: 18; color: AppTheme.brand
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: retryButton.text
                        textFormat: Text.PlainText
                        color: AppTheme.brand
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(15)
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    radius: AppTheme.buttonRadius
                    color: retryButton.down ? AppTheme.alpha(AppTheme.brand, 0.08) : "transparent"
                    border.width: 1
                    border.color: AppTheme.border
                }
            }
        }
    }
}
