pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The reaction chips of a thread message in first-seen order: glyph (or the key's own text) and count,
// the user's own chips in the stronger colour.
Flow {
    id: chips

    property var reactions: []
    signal tapped(string key)

    objectName: "topicReactionChips"
    spacing: 6
    visible: reactions.length > 0

    Repeater {
        model: chips.reactions
        delegate: Rectangle {
            id: chip
            required property var modelData
            objectName: "topicReactionChip"
            readonly property bool mine: modelData.mine
            width: inner.implicitWidth + 16
            height: 26
            radius: height / 2
            color: mine ? AppTheme.alpha(AppTheme.brand, AppTheme.dark ? 0.25 : 0.12)
                        : AppTheme.alpha(AppTheme.brand, AppTheme.dark ? 0.15 : 0.07)
            border.width: 1
            border.color: AppTheme.alpha(AppTheme.brand, mine ? 0.4 : 0.25)
            Row {
                id: inner
                anchors.centerIn: parent
                spacing: 4
                EmojiGlyph { emoji: chip.modelData.glyph; size: 14; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: chip.modelData.count
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.labelMedium.size
                    font.weight: Font.DemiBold
                    color: AppTheme.brand
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: chips.tapped(chip.modelData.key)
            }
            FocusableArea {
                anchors.fill: parent
                radius: chip.radius
                name: chip.modelData.glyph + " " + chip.modelData.count
                onActivated: chips.tapped(chip.modelData.key)
            }
        }
    }
}
