import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The bar above the field that names what the next send does: replying to a message, or editing one.
Rectangle {
    id: bar

    property string title
    property string preview
    property color accent: AppTheme.brand

    signal closeRequested()

    implicitHeight: 52
    color: AppTheme.surface

    Rectangle {
        id: strip
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: 36
        radius: 1.5
        color: bar.accent
    }
    Column {
        anchors.left: strip.right
        anchors.leftMargin: 10
        anchors.right: close.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: bar.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.labelMedium.size
            font.weight: Font.DemiBold
            color: bar.accent
        }
        EmojiText {
            width: parent.width
            plainText: bar.preview
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: AppTheme.scaled(13)
            color: AppTheme.textSecondary
        }
    }
    ComposerIconButton {
        id: close
        objectName: "targetBarClose"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        icon: "close"
        iconSize: 18
        tip: "Đóng"
        action: () => bar.closeRequested()
    }
}
