import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// One shared document: its type emoji, its name and, when it has an address, the open icon. Only a
// row with an address reacts (pointer and keyboard) and opens it outside the program.
Rectangle {
    id: docRow

    property WorkflowCard card
    property string emoji
    property string name
    property string url
    readonly property bool openable: url !== ""

    objectName: "cardDocRow"
    height: Math.max(nameText.implicitHeight, 22) + 22
    radius: 12
    color: card ? AppTheme.alpha(card.accent, card.tintAlpha) : AppTheme.surface
    border.width: activeFocus ? 2 : 1
    border.color: card ? AppTheme.alpha(card.accent, activeFocus ? 1 : (AppTheme.dark ? 0.25 : 0.15)) : AppTheme.border
    activeFocusOnTab: openable
    Accessible.role: Accessible.Link
    Accessible.name: name
    Keys.onReturnPressed: open()
    Keys.onSpacePressed: open()

    function open() {
        if (openable && card)
            card.openDocument(url)
    }

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        EmojiGlyph {
            anchors.verticalCenter: parent.verticalCenter
            emoji: docRow.emoji
            size: 18
        }
        Text {
            id: nameText
            objectName: "cardDocName"
            anchors.verticalCenter: parent.verticalCenter
            width: docRow.width - 24 - 28 - (docRow.openable ? 24 : 0)
            text: docRow.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            lineHeight: 1.3
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(14)
            font.weight: Font.Bold
            color: docRow.card ? docRow.card.headlineColor : AppTheme.textPrimary
        }
        CardGlyph {
            objectName: "cardDocOpenIcon"
            visible: docRow.openable
            anchors.verticalCenter: parent.verticalCenter
            glyph: docRow.card ? docRow.card.openGlyph : ""
            size: 14
            color: docRow.card ? docRow.card.accent : AppTheme.textPrimary
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: docRow.openable
        cursorShape: Qt.PointingHandCursor
        onClicked: docRow.open()
    }
}
