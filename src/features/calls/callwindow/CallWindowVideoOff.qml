import QtQuick
import Kestrovane.Widgets
import Kestrovane.Calls

// A tile whose person shows no video: a dark slate area with the person's avatar in the middle.
Rectangle {
    id: placeholder

    property string avatarUrl
    property string name

    color: CallColors.slate

    UserAvatar {
        anchors.centerIn: parent
        imageUrl: placeholder.avatarUrl
        displayName: placeholder.name
        radius: 36
    }
}
