pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Topics

// "Cảm xúc" under a comment: a popup above it with the six reactions in a row.
Item {
    id: button

    property TopicThread thread
    property string messageId

    implicitWidth: action.implicitWidth
    implicitHeight: action.implicitHeight

    TopicCommentAction {
        id: action
        icon: "emoticon-outline"
        label: "Cảm xúc"
        onActivated: picker.open()
    }

    Popup {
        id: picker
        objectName: "topicReactionPicker"
        y: -48
        padding: 6
        focus: true
        background: Rectangle { radius: 20; color: AppTheme.menuSurface; border.width: 1; border.color: AppTheme.divider }
        Row {
            spacing: 2
            Repeater {
                model: ["thumbs_up", "heart", "laugh", "wow", "sad", "angry"]
                delegate: Item {
                    id: entry
                    required property string modelData
                    width: 40
                    height: 40
                    EmojiGlyph { anchors.centerIn: parent; emoji: button.thread ? button.thread.glyphOf(entry.modelData) : ""; size: 24 }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: entry.choose()
                    }
                    FocusableArea { anchors.fill: parent; name: entry.modelData; onActivated: entry.choose() }
                    function choose() {
                        picker.close()
                        if (button.thread)
                            button.thread.react(button.messageId, entry.modelData)
                    }
                }
            }
        }
    }
}
