import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One row of the local agent card: icon, title, a second line and a control at the end (given as the
// row's child).
Item {
    id: row

    property string icon
    property string title
    property string subtitle
    property int subtitleLines: 3
    default property Item trailing: null

    implicitHeight: Math.max(texts.implicitHeight, trailing ? trailing.height : 0) + 16

    onTrailingChanged: if (trailing) trailing.parent = end

    AppIcon { id: glyph; x: 0; y: 10; name: row.icon; size: 22; color: AppTheme.textSecondary }
    Column {
        id: texts
        anchors.left: glyph.right
        anchors.leftMargin: 12
        anchors.right: end.left
        anchors.rightMargin: 12
        y: 8
        spacing: 2
        AppText {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        AppText {
            objectName: "agentRowSubtitle"
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            wrapMode: Text.Wrap
            maximumLineCount: row.subtitleLines
            elide: Text.ElideRight
        }
    }
    Item {
        id: end
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: row.trailing ? row.trailing.width : 0
        height: row.trailing ? row.trailing.height : 0
    }
}
