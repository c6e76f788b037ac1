import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The quote of the answered comment above a reply: its author and first line; a tap jumps to it. When
// it is gone: "Bình luận gốc đã bị xoá", and no jump.
Item {
    id: quote
    property var summary: ({ found: false })
    readonly property bool found: summary.found === true
    signal jumpRequested()

    objectName: "commentQuote"
    implicitHeight: column.implicitHeight + 8

    Rectangle { width: 3; height: parent.height; color: AppTheme.alpha(TaskColors.accent, 0.55) }
    Column {
        id: column
        x: 10
        y: 4
        width: parent.width - 10
        spacing: 2
        Item {
            visible: quote.found
            width: parent.width
            height: 16
            AppIcon { name: "reply"; size: 14; color: TaskColors.accent; anchors.verticalCenter: parent.verticalCenter }
            AppText {
                objectName: "quoteAuthor"
                x: 18
                width: parent.width - 18
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                font.pixelSize: AppTheme.labelMedium.size
                font.weight: Font.DemiBold
                color: TaskColors.accent
                text: quote.found ? quote.summary.author : ""
            }
        }
        AppText {
            objectName: "quoteText"
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: AppTheme.bodySmall.size
            font.italic: !quote.found
            color: AppTheme.textSecondary
            text: !quote.found ? "Bình luận gốc đã bị xoá"
                 : (quote.summary.content !== "" ? quote.summary.content.split("\n")[0] : "📷 Ảnh")
        }
    }
    MouseArea { anchors.fill: parent; enabled: quote.found; cursorShape: Qt.PointingHandCursor; onClicked: quote.jumpRequested() }
    FocusableArea { anchors.fill: parent; enabled: quote.found; name: "Đến bình luận gốc"; onActivated: quote.jumpRequested() }
}
