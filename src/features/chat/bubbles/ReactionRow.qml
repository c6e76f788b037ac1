pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The reaction chips of a message: glyph and count per key, green when the user is among them.
Row {
    id: chips

    property var reactions: []
    property bool onMedia: false
    readonly property int count: reactions.length

    signal tapped(string key)

    objectName: "reactionRow"
    spacing: 4

    Repeater {
        model: chips.reactions
        delegate: Item {
            id: chip
            required property var modelData
            implicitWidth: inner.implicitWidth + 12
            implicitHeight: inner.implicitHeight + 4
            width: implicitWidth
            height: implicitHeight
            Row {
                id: inner
                x: 6
                y: 2
                spacing: 3
                EmojiGlyph { emoji: chip.modelData.glyph; size: 13; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "reactionCount"
                    text: chip.modelData.count
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.scaled(11)
                    font.weight: Font.DemiBold
                    color: chips.onMedia ? ChatColors.onPill : chip.modelData.mine ? ChatColors.accent : AppTheme.onSurfaceVariant
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            HoverHandler { id: hover }
            TapHandler { onTapped: chips.tapped(chip.modelData.key) }
            AppToolTip {
                visible: hover.hovered
                text: chip.modelData.tooltip
                delay: 400
            }
        }
    }
}
