pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The action sheet of a message: the six reactions (not for a recalled message), then the actions,
// the two danger ones under a divider. Closes its sheet with "react:<key>" or the action id.
Column {
    id: content

    property AdaptiveSheet sheet
    property var entries: []
    property var reactions: []
    property bool reactionsShown: true

    function choose(value) {
        if (sheet)
            sheet.closeWith(value)
    }

    objectName: "messageActionSheet"
    topPadding: 8
    bottomPadding: 8

    Row {
        visible: content.reactionsShown
        width: content.width
        height: 52
        Repeater {
            model: content.reactions
            delegate: AbstractButton {
                id: glyph
                required property var modelData
                width: content.width / 6
                height: 52
                Accessible.name: modelData.key
                onClicked: content.choose("react:" + modelData.key)
                background: Rectangle {
                    radius: 10
                    color: glyph.hovered || glyph.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
                }
                contentItem: EmojiGlyph { emoji: glyph.modelData.glyph; size: 26 }
            }
        }
    }
    Rectangle { visible: content.reactionsShown; width: content.width; height: 1; color: AppTheme.divider }

    Repeater {
        model: content.entries
        delegate: AbstractButton {
            id: item
            required property var modelData
            required property int index
            readonly property bool firstDanger: modelData.danger && (index === 0 || !content.entries[index - 1].danger)
            objectName: "sheetAction_" + modelData.id
            width: content.width
            height: 48 + (firstDanger ? 9 : 0)
            Accessible.name: modelData.label
            onClicked: content.choose(modelData.id)
            background: Item {
                Rectangle { visible: item.firstDanger; y: 4; width: parent.width; height: 1; color: AppTheme.divider }
                Rectangle {
                    y: item.firstDanger ? 9 : 0
                    width: parent.width
                    height: 48
                    color: item.hovered || item.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
                }
            }
            contentItem: Item {
                Row {
                    y: (item.firstDanger ? 9 : 0) + 12
                    x: 20
                    spacing: 16
                    AppIcon {
                        name: item.modelData.icon
                        size: 22
                        color: item.modelData.danger ? ChatColors.danger : AppTheme.onSurfaceVariant
                    }
                    Text {
                        text: item.modelData.label
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodyLarge.size
                        color: item.modelData.danger ? ChatColors.danger : AppTheme.textPrimary
                    }
                }
            }
        }
    }
}
