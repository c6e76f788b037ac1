import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Shown over the list while files are dragged over it.
Rectangle {
    objectName: "dropOverlay"
    radius: 16
    color: AppTheme.alpha(ChatColors.accent, 0.08)
    border.width: 2
    border.color: ChatColors.accent

    Column {
        anchors.centerIn: parent
        spacing: 10
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "upload"
            size: 40
            color: ChatColors.accent
        }
        Text {
            text: "Thả để gửi tệp"
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.titleMedium.size
            font.weight: Font.DemiBold
            color: ChatColors.accent
        }
    }
}
