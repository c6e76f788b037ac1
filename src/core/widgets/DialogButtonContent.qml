import QtQuick
import Kestrovane.Theme

// A dialog button's label: bold 15 px text, centred, with an optional icon of the shared set before it.
Item {
    id: content

    property string text
    property string iconName
    property color color

    implicitWidth: (icon.visible ? icon.width + 8 : 0) + label.implicitWidth
    implicitHeight: label.implicitHeight

    AppIcon {
        id: icon
        x: Math.max(0, (content.width - content.implicitWidth) / 2)
        anchors.verticalCenter: parent.verticalCenter
        visible: content.iconName !== ""
        name: content.iconName
        size: AppTheme.scaled(18)
        color: content.color
    }
    Text {
        id: label
        x: icon.visible ? icon.x + icon.width + 8 : 0
        width: content.width - x - (icon.visible ? icon.x : 0)
        height: content.height
        text: content.text
        textFormat: Text.PlainText
        horizontalAlignment: icon.visible ? Text.AlignLeft : Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: content.color
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(15)
        font.weight: Font.Bold
    }
}
