import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A "task_action" line: a check in a circle and the text.
Item {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader

    implicitWidth: label.implicitWidth + 14 + 18 + 8 + 14
    width: host ? host.width : 0
    implicitHeight: Math.max(label.height, 18) + 20
    height: implicitHeight

    AppIcon {
        id: icon
        x: 14
        y: 10
        name: "task-done"
        size: 18
        color: body.host ? body.host.textColor : AppTheme.textPrimary
    }
    Text {
        id: label
        x: 14 + 18 + 8
        y: 10
        width: Math.min(implicitWidth, body.width - x - 14)
        text: body.host && body.host.row ? body.host.row.message.content : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyLarge.size
        color: body.host ? body.host.textColor : AppTheme.textPrimary
    }
}
