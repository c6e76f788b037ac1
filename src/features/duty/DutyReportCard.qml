import QtQuick
import Kestrovane.Theme

// A section card of the duty report: a rounded surface with an optional bold title over its content.
Rectangle {
    id: card

    property string title
    default property alias body: bodyColumn.data

    implicitHeight: bodyColumn.implicitHeight + 32
    radius: 14
    color: AppTheme.surface
    border.color: AppTheme.divider

    Column {
        id: bodyColumn
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10
        AppText {
            visible: card.title !== ""
            width: parent.width
            text: card.title
            role: AppTheme.titleSmall
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
    }
}
