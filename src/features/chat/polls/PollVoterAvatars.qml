pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The first three voters as small overlapping avatars, each with a ring in the card's colour, then
// "+K" for the rest. Taps go through.
Item {
    id: stack

    property var voters: []          // [{name, avatarUrl}]
    property int more: 0
    property color ringColor: AppTheme.surface
    readonly property int shown: Math.min(3, voters.length)

    implicitWidth: shown === 0 ? 0 : 22 + 15 * (shown - 1 + (more > 0 ? 1 : 0))
    implicitHeight: 22
    visible: shown > 0

    Repeater {
        model: stack.shown
        delegate: Rectangle {
            id: dot
            required property int index
            x: index * 15
            width: 22
            height: 22
            radius: 11
            color: stack.ringColor
            UserAvatar {
                anchors.centerIn: parent
                radius: 9.5
                imageUrl: stack.voters[dot.index].avatarUrl
                displayName: stack.voters[dot.index].name
                enabled: false
            }
        }
    }
    Rectangle {
        objectName: "moreVoters"
        visible: stack.more > 0
        x: stack.shown * 15
        width: 22
        height: 22
        radius: 11
        color: stack.ringColor
        Rectangle {
            anchors.centerIn: parent
            width: 19
            height: 19
            radius: 9.5
            color: AppTheme.surfaceContainerHigh
            AppText {
                anchors.centerIn: parent
                text: "+" + stack.more
                role: AppTheme.labelSmall
                font.pixelSize: 9 // fixed: avatar count, sized with its 19 px circle
            }
        }
    }
}
