pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// Overlapping avatars (radius 11 in a 2 px ring), 17 apart: `people` is a list of {name, avatar}.
Item {
    id: stack
    property var people: []
    readonly property int count: people.length
    implicitWidth: count > 0 ? 17 * (count - 1) + 26 : 0
    implicitHeight: 26
    Repeater {
        model: stack.people
        delegate: Rectangle {
            id: ring
            required property var modelData
            required property int index
            x: 17 * index
            width: 26; height: 26; radius: 13
            color: AppTheme.dark ? AppTheme.surface : "white"
            UserAvatar {
                anchors.centerIn: parent
                radius: 11
                imageUrl: ring.modelData.avatar
                displayName: ring.modelData.name
            }
        }
    }
}
