import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Pictures, videos, files and voice clips until their views exist: the message's one-line preview.
Row {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader

    objectName: "pendingKindBody"
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 2
    spacing: 6
    AppIcon { name: "folder"; size: 16; color: body.host ? body.host.textColor : AppTheme.textPrimary; anchors.verticalCenter: parent.verticalCenter }
    Text {
        text: body.host && body.host.row ? body.host.row.previewText : ""
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyLarge.size
        color: body.host ? body.host.textColor : AppTheme.textPrimary
    }
}
